// A received frame's answer: its envelope opened by the frame receiver (an answer to another
// request is ignored), then its fields routed to the parser of its key. Nothing a parser raises
// leaves the receive path: the answer is refused and asked for again, or, when the dump list
// cannot be written, the exchange ends. A block of record lines is checked whole before any of
// its lines is applied.

#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/uclVyif.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace comm {

QString uclVyif::token(int i) const {
    // A short answer never picks up a field of an earlier, longer one.
    return answer_.fields.value(i);
}

// Opens one received frame's envelope and hands the data to the branch of its answer key.
uclVyif::Verdict uclVyif::ParseResponse(const QString& frame) {
    answer_ = receiver_.open(frame, exchange_.lastFrame(), connect_.asking());
    if (answer_.verdict != Verdict::Accepted) return answer_.verdict;
    try {
        return parseAnswer(answer_.key, answer_.frame, answer_.resultChar) ? Verdict::Accepted
                                                                           : Verdict::Refused;
    } catch (const RomDumpList::FileError& e) {
        romDump_.fail(e);
        AddLog(QStringLiteral("<<< %1 >>>").arg(e.description()));
        return Verdict::Fatal;
    } catch (const rt::RuntimeError& e) {
        // Nothing thrown while an answer is taken in leaves the receive path: the answer is
        // refused and asked for again.
        AddLog(QStringLiteral("<<< %1 >>>").arg(e.description()));
        return Verdict::Refused;
    }
}

bool uclVyif::parseAnswer(const QString& key, const QString& frame, QChar resultChar) {
    if (const AnswerKey* row = FindAnswerKey(key)) {
        switch (row->kind) {
            case AnswerKind::Connect:
                return connect_.connectAnswered(frame);
            case AnswerKind::Identity:
                if (connect_.asking()) {
                    connect_.identityAnswered(rt::Trim(token(0)));
                    return true;
                }
                break;
            case AnswerKind::Taken:
                return true;
            case AnswerKind::Block:
                return parseBlock(logBinding(row->log), row->firstField,
                                  row->log == core::LogKind::CalibrationHistory);
            case AnswerKind::Dump:
                return parseDump();
            case AnswerKind::Setting:
                break;
        }
    }
    if (key.endsWith(QLatin1String(",R"))) return parseSetting(key);
    return parseWrite(key, frame, resultChar);
}

core::RecordLines*& uclVyif::logBinding(core::LogKind log) {
    switch (log) {
        case core::LogKind::AlarmTrend:
            return alarms_;
        case core::LogKind::AlarmEvents:
            return alarmEvents_;
        case core::LogKind::TroubleEvents:
            return troubleEvents_;
        case core::LogKind::PowerEvents:
            return powerEvents_;
        case core::LogKind::CalibrationHistory:
            return history_;
        default:
            return intervals_;
    }
}

// A block of record lines: checked whole first, applied only when every line passed; the
// collection's routing state is put back before the apply pass and before the block is asked
// for again.
bool uclVyif::parseBlock(core::RecordLines* lines, int firstToken, bool historyBlock) {
    if (!lines) return false;
    const int16_t requestNo = historyBlock ? historyRequestNo_ : int16_t(0);
    lines->SaveRoutingState();
    // However the block ends short of being applied whole (a refused line, an error raised by
    // a decoder), the routing state goes back, so the block asked for again starts where this
    // one did.
    bool applied = false;
    const auto restore = qScopeGuard([lines, &applied] {
        if (!applied) lines->RestoreRoutingState();
    });
    bool ok = true;
    for (int i = firstToken; i < fieldCount(); ++i)
        ok = lines->SetRecordLine(requestNo, token(i), true) && ok;
    lines->RestoreRoutingState();
    if (!ok) return false;
    for (int i = firstToken; i < fieldCount(); ++i)
        ok = lines->SetRecordLine(requestNo, token(i), false) && ok;
    applied = ok;
    return ok;
}

}  // namespace comm
