// The interval trend's rows in the database, as IntervalStore.h tells.

#include "records/IntervalStore.h"

#include <QFileInfo>

#include "core/ClsInstrument.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/SerialLog.h"
#include "platform/database/Database.h"

namespace records {

namespace {

using platform::DbParam;

// Both header writers append these after the per-gas fields, in the same order as their values:
// maximum, average, minimum, the two dates, then the instrument's warning, alarm, STEL, TWA and
// mode change.
const QStringList LevelColumns = {"Max",  "Avr",   "Min",  "MaxDate", "MinDate",
                                  "Warn", "Alarm", "Stel", "Twa",     "Mode"};

// The SeqNo of the instrument's sensor-history header, read on a connection of its own; -1 when
// it has none, 0 without a database.
int32_t findSensorHead(const StoreKeys& keys) {
    // Without a database file this gives 0, which SensorHistoryHead takes as a found header and
    // returns without inserting one.
    if (!QFileInfo::exists(core::DatabasePath())) return 0;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    const platform::ResultSet r =
        db.query(QStringLiteral("Select SeqNo, Names From Log_Head Where UserID=? And SerialNo=? "
                                "And Types=? Order By SeqNo;"),
                 {keys.user, keys.serial, core::TypesNumber(core::LogKind::SensorHistory)});
    return HeadToAddTo(r, keys.serial, keys.user);
}

}  // namespace

int32_t StoreIntervalHeader(const platform::Database& db, const core::clsInstrument& inst,
                            const IntervalHeading& heading, int32_t count) {
    // The SeqNo is read before the insert and returned, so the caller can pass it to
    // StoreIntervalRows as each row's RelNo.
    const int32_t headerSeq = db.MaxSeq(QStringLiteral("Log_Head"));
    const StoreKeys& keys = heading.keys;

    QStringList columns = {"SeqNo", "Names",  "Dates",    "UserID",   "StationID", "SerialNo",
                           "Types", "RomNum", "Interval", "Sampling", "FolderID",  "Dcount"};
    // Columns and values pair up by position, so adding a column needs a value at the same place.
    std::vector<DbParam> values = {headerSeq,
                                   OrBlank(heading.name),
                                   heading.date,
                                   keys.user,
                                   keys.station,
                                   keys.serial,
                                   core::TypesNumber(core::LogKind::IntervalTrend),
                                   inst.RomNumber(),
                                   heading.interval,
                                   heading.sampling,
                                   OrBlank(heading.folderID),
                                   count};
    // Each of the five gases adds 16 columns and 16 values, 6 from the gas and 10 from
    // LevelColumns, giving 92 columns in all. The unit comes from the instrument, not from the
    // heading.
    for (int g = 0; g < 5; ++g) {
        const TrendGas& gas = heading.gas[g];
        columns << GasColumns(g + 1, {"Name", "Full", "Desit", "Enable", "Point", "Unit"})
                << GasColumns(g + 1, LevelColumns);
        values.insert(values.end(), {OrBlank(gas.name), gas.fullScale, gas.desit, gas.enabled,
                                     gas.point, OrBlank(inst.GasUnit(g)), gas.maximum, gas.average,
                                     gas.minimum, gas.maxDate, gas.minDate, inst.Warning(g),
                                     inst.Alarm(g), inst.Stel(g), inst.Twa(g), inst.ModeChange(g)});
    }
    db.exec(InsertStatement(QStringLiteral("Log_Head"), columns), values);
    return headerSeq;
}

void StoreIntervalRows(const platform::Database& db, int32_t headerSeq, const IntervalRows& rows) {
    const QString dataInsert =
        InsertStatement(QStringLiteral("Interval_Data"),
                        {"SeqNo", "RelNo", "Datetimes", "EvtTime", "Gas1Value", "Gas1NowCl",
                         "Gas2Value", "Gas2NowCl", "Gas3Value", "Gas3NowCl", "Gas4Value",
                         "Gas4NowCl", "Gas5Value", "Gas5NowCl"});
    // NewKeys supplies each inserted row's SeqNo through next(), one per row.
    platform::NewKeys dataKeys(db, QStringLiteral("Interval_Data"));
    // Only rows 0..dataCount-1 are written, so rows grown past the count are never stored. Each
    // insert has 14 parameters: key, RelNo, date, event time, then a value and a calibration flag
    // for gases 0..4; gas 5 is not stored.
    for (int32_t i = 0; i < rows.dataCount(); ++i) {
        const IntervalRows::ValueRow& row = rows.value(i);
        std::vector<DbParam> rowValues = {dataKeys.next(), headerSeq, row.date, row.evtTime};
        for (int g = 0; g < 5; ++g) {
            rowValues.push_back(row.values[g]);
            // Any nonzero flag, such as the -1 set by a reload, is stored as true.
            rowValues.push_back(row.nowCalib[g] != 0);
        }
        db.exec(dataInsert, rowValues);
    }

    const QString eventInsert = InsertStatement(
        QStringLiteral("Interval_Event"), {"SeqNo", "RelNo", "Datetimes", "BaseDate", "Gas1Event",
                                           "Gas2Event", "Gas3Event", "Gas4Event", "Gas5Event"});
    platform::NewKeys eventKeys(db, QStringLiteral("Interval_Event"));
    for (int32_t i = 0; i < rows.eventCount(); ++i) {
        const IntervalRows::EventRow& row = rows.event(i);
        // Each event row writes the codes of gases 0..4, one insert per row.
        db.exec(eventInsert, {eventKeys.next(), headerSeq, row.date, row.baseDate, row.codes[0],
                              row.codes[1], row.codes[2], row.codes[3], row.codes[4]});
    }
}

int32_t SensorHistoryHead(const platform::Database& db, const core::clsInstrument& inst,
                          const IntervalHeading& heading) {
    const StoreKeys& keys = heading.keys;
    // An existing header is reused, so repeated stores add no second sensor-history header.
    const int32_t found = findSensorHead(keys);
    if (found >= 0) return found;
    // The new header holds four gases only, 10 fixed and 15 per gas, 70 columns in all, with no
    // Unit or Sampling column. Enable is taken from the instrument rather than from the heading's
    // gas.
    const int32_t sensorHead = db.MaxSeq(QStringLiteral("Log_Head"));
    QStringList columns = {"SeqNo",    "Names", "Dates",  "UserID",   "StationID",
                           "SerialNo", "Types", "RomNum", "Interval", "FolderID"};
    std::vector<DbParam> values = {sensorHead,
                                   core::LogKindHeaderName(core::LogKind::SensorHistory),
                                   heading.date,
                                   keys.user,
                                   keys.station,
                                   keys.serial,
                                   core::TypesNumber(core::LogKind::SensorHistory),
                                   inst.RomNumber(),
                                   heading.interval,
                                   QStringLiteral("-----")};
    for (int g = 0; g < 4; ++g) {
        const TrendGas& gas = heading.gas[g];
        columns << GasColumns(g + 1, {"Name", "Full", "Desit", "Enable", "Point"})
                << GasColumns(g + 1, LevelColumns);
        values.insert(values.end(), {OrBlank(gas.name), gas.fullScale, gas.desit,
                                     inst.GasEnabled(g), gas.point, gas.maximum, gas.average,
                                     gas.minimum, gas.maxDate, gas.minDate, inst.Warning(g),
                                     inst.Alarm(g), inst.Stel(g), inst.Twa(g), inst.ModeChange(g)});
    }
    db.exec(InsertStatement(QStringLiteral("Log_Head"), columns), values);
    return sensorHead;
}

void StoreSensorChange(const platform::Database& db, int32_t sensorHead,
                       const IntervalHeading& heading) {
    const StoreKeys& keys = heading.keys;
    // Ordered newest first, so row 0 is the latest history entry at or before the heading's date.
    const platform::ResultSet last = db.query(
        QStringLiteral("Select SensorNo, GasName, FullScale From SensorHistory Where UserID=? And "
                       "SerialNo=? And Dates<=? ORDER BY DATES DESC;"),
        {keys.user, keys.serial, heading.date});
    const QString lastSensor = last.text(0, QStringLiteral("SensorNo"));
    const QString lastGas = last.text(0, QStringLiteral("GasName"));
    // Compared as the Single it was stored from, so 20.9 equals 20.9.
    const float lastScale = last.single(0, QStringLiteral("FullScale"));
    const TrendGas& gas4 = heading.gas[3];
    // A change in any one of the three compared fields adds a history row tied to sensorHead. When
    // all three match nothing is written, so storing the same heading twice adds one row.
    if (heading.stationID != lastSensor || gas4.name != lastGas || gas4.fullScale != lastScale) {
        db.exec(InsertStatement(QStringLiteral("SensorHistory"),
                                {"SeqNo", "RelNo", "UserID", "SerialNo", "Dates", "SensorNo",
                                 "GasName", "FullScale"}),
                {db.MaxSeq(QStringLiteral("SensorHistory")), sensorHead, keys.user, keys.serial,
                 heading.date, keys.station, gas4.name, gas4.fullScale});
    }
}

}  // namespace records
