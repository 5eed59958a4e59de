#pragma once

// The kind of a stored download: one enum for the whole program (the downloads, the library,
// the data view, the tables, the exports and the printed reports). Its numbers are those kept
// in Log_Head.Types of every database and passed between the windows as the kind's number, so
// they never change; a number goes to a kind and back only through the two conversions below,
// where it is read from or written to a row, a property or another window.

#include <cstdint>

namespace core {

enum class LogKind : int32_t {
    None = 0,  // no download chosen; no row keeps it
    IntervalTrend = 1,
    AlarmTrend = 2,
    CalibrationHistory = 3,
    LastCalibrationReport = 4,  // the report of the last-calibration list; no row keeps it
    AlarmEvents = 5,
    TroubleEvents = 6,
    PowerEvents = 7,
    SensorHistory = 8,
};

// The number of a kind, as Log_Head.Types keeps it.
constexpr int32_t TypesNumber(LogKind kind) {
    return static_cast<int32_t>(kind);
}

// The kind a Log_Head.Types number names; a number of no kind stays itself, matching no member.
constexpr LogKind LogKindOf(int32_t types) {
    return static_cast<LogKind>(types);
}

}  // namespace core
