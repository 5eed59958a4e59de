#pragma once

// The interval trend's rows in the database, each written within the record's transaction with
// the columns, order and values it always had: its header row (the fifth channel holding the
// temperatures), its value and event rows, and the instrument's sensor history (one header per
// instrument, one row per change of the sensor of the fourth gas channel).

#include <QString>
#include <array>
#include <cstdint>

#include "records/IntervalRows.h"
#include "records/TrendLines.h"
#include "runtime/OleDate.h"

namespace core {
class clsInstrument;
}
namespace platform {
class Database;
}

namespace records {

// The keys of a record's rows: its user, station and serial, an empty one as "*".
struct StoreKeys {
    QString user, station, serial;
};

// What the header rows take of the record, borrowed for its store.
struct IntervalHeading {
    const QString& name;
    rt::OleDate date;
    const QString& stationID;  // as decoded: the sensor of the fourth gas channel
    StoreKeys keys;
    int32_t interval = 0;
    int16_t sampling = 0;
    const QString& folderID;
    const std::array<TrendGas, 6>& gas;
};

// The Log_Head row of the record, counting `count` samples and events (Dcount); its SeqNo.
int32_t StoreIntervalHeader(const platform::Database& db, const core::clsInstrument& inst,
                            const IntervalHeading& heading, int32_t count);
// The held value and event rows under the header `headerSeq`.
void StoreIntervalRows(const platform::Database& db, int32_t headerSeq, const IntervalRows& rows);
// The SeqNo of the instrument's sensor-history header, made when it has none.
int32_t SensorHistoryHead(const platform::Database& db, const core::clsInstrument& inst,
                          const IntervalHeading& heading);
// A SensorHistory row when the fourth channel's sensor differs from the last one stored.
void StoreSensorChange(const platform::Database& db, int32_t sensorHead,
                       const IntervalHeading& heading);

}  // namespace records
