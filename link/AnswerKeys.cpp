// The table of answer keys, and the look-up of a received answer's key in it: see AnswerKeys.h.
#include "link/AnswerKeys.h"

namespace comm {

namespace {

const AnswerKey Table[] = {
    keys::Connect,
    keys::SerialNo,
    keys::Unchecked,
    keys::Intervals,
    keys::Alarms,
    keys::AlarmEvents,
    keys::TroubleEvents,
    keys::PowerEvents,
    keys::History,
    keys::LatestCalibration,
    keys::LiveReadings,
    // The areas of a memory dump.
    {"EP", AnswerKind::Dump},
    {"EF", AnswerKind::Dump},
    {"ES", AnswerKind::Dump},
};

// The reads YA to YV are taken as they come.
constexpr AnswerKey PlainReads{"Y", AnswerKind::Taken};

}  // namespace

const AnswerKey* FindAnswerKey(QStringView key) {
    if (key.size() != 4 || key.at(2) != QLatin1Char(',')) return nullptr;
    const QChar way = key.at(3);
    const bool read = way == QLatin1Char('R');
    const QStringView command = key.left(2);
    if (read && command.at(0) == QLatin1Char('Y') && command.at(1) >= QLatin1Char('A') &&
        command.at(1) <= QLatin1Char('V'))
        return &PlainReads;
    for (const AnswerKey& row : Table)
        if (command == QLatin1String(row.command) &&
            (read || (row.writesToo && way == QLatin1Char('W'))))
            return &row;
    return nullptr;
}

}  // namespace comm
