#pragma once

// The alarm trend's rows in the database and its samples brought back: its header row (kind 2,
// the fifth channel holding the temperatures) and its held rows, each written within the
// record's transaction with the columns, order and values it always had; and the 721 sample
// rows read back from its trend file, what is no sample of the trend left out and told.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "records/TrendLines.h"
#include "runtime/OleDate.h"

namespace core {
class clsInstrument;
}
namespace platform {
class Database;
}

namespace records {

// One sample row of an alarm trend: its time and the readings of the five gas channels.
struct AlarmRow {
    int32_t rowNo = 0;
    rt::OleDate date;
    std::array<float, 5> values{};
};

// What the header row takes of the record, borrowed for its store.
struct AlarmHeading {
    const QString& name;
    rt::OleDate date;
    const QString& userID;
    const QString& serialNo;
    int32_t interval = 0;
    int16_t sampling = 0;
    const QString& folderID;
    const std::array<TrendGas, 6>& gas;
};

// The Log_Head row of the record (its Dcount the window it covers); its SeqNo.
int32_t StoreAlarmHeader(const platform::Database& db, const core::clsInstrument& inst,
                         const AlarmHeading& heading);
// The held rows under the header `headerSeq`, the fifth channel less its full scale `offset`.
void StoreAlarmRows(const platform::Database& db, int32_t headerSeq, std::span<const AlarmRow> rows,
                    float offset);

// The rows from the trend file at `path` of the download `name`, at most rows.size(), the
// records far from `around` (the stored alarm time, when read) left out; the rows filled.
int32_t ReloadAlarmRows(const QString& name, const QString& path, std::optional<rt::OleDate> around,
                        std::span<AlarmRow> rows);

}  // namespace records
