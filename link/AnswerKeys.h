#pragma once

#include <QString>
#include <QStringView>

#include "core/Schema.h"

// The commands whose answers the link routes by their key, each named once: the request an
// operation sends is built from the same row that routes its answer. A read's answer whose key
// the table does not name is a setting; any other key is the answer of a write.
namespace comm {

// How the link takes in the answer to a request.
enum class AnswerKind {
    Connect,   // the connect answer: a QM-73 is there
    Identity,  // the serial number while one is asked for; a setting otherwise
    Taken,     // taken as it comes
    Block,     // a block of record lines of a log's download
    Dump,      // a block of a memory dump
    Setting,   // a setting of the instrument being read
};

// One command: its two letters, how its read's answer ("DR,R") is taken in, and, for a log's
// download, the log and the field of its first record line.
struct AnswerKey {
    const char* command;
    AnswerKind kind;
    core::LogKind log = core::LogKind::IntervalTrend;
    int firstField = 0;
    bool writesToo = false;  // its write's answer ("UG,W") is taken the same way

    // The body of its read request ("DR,R,").
    QString request() const { return QLatin1String(command) + QStringLiteral(",R,"); }
};

namespace keys {

inline constexpr AnswerKey Connect{"RC", AnswerKind::Connect};
inline constexpr AnswerKey SerialNo{"IN", AnswerKind::Identity};
inline constexpr AnswerKey Unchecked{"UG", AnswerKind::Taken, {}, 0, true};
inline constexpr AnswerKey Intervals{"DR", AnswerKind::Block, core::LogKind::IntervalTrend, 2};
inline constexpr AnswerKey Alarms{"DJ", AnswerKind::Block, core::LogKind::AlarmTrend, 2};
inline constexpr AnswerKey AlarmEvents{"VE", AnswerKind::Block, core::LogKind::AlarmEvents, 3};
inline constexpr AnswerKey TroubleEvents{"TV", AnswerKind::Block, core::LogKind::TroubleEvents, 3};
inline constexpr AnswerKey PowerEvents{"DO", AnswerKind::Block, core::LogKind::PowerEvents, 3};
inline constexpr AnswerKey History{"IH", AnswerKind::Block, core::LogKind::CalibrationHistory, 3};
inline constexpr AnswerKey LatestCalibration{"SO", AnswerKind::Setting};
inline constexpr AnswerKey LiveReadings{"DN", AnswerKind::Setting};

}  // namespace keys

// The row of an answer's key ("DR,R"), or nullptr when the table does not name it.
const AnswerKey* FindAnswerKey(QStringView key);

}  // namespace comm
