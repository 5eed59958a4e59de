// The alarm trend's rows in the database and its samples brought back, as AlarmStore.h tells.

#include "records/AlarmStore.h"

#include <optional>

#include "core/ClsInstrument.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "core/trendstore/TrendRecords.h"
#include "platform/database/Database.h"

namespace records {

// Takes the next free SeqNo of Log_Head and writes one header row under it. It returns that SeqNo
// so the caller can tie the Alarm_Data rows and the trend file to it; the insert runs inside
// whatever transaction the caller holds open.
int32_t StoreAlarmHeader(const platform::Database& db, const core::clsInstrument& inst,
                         const AlarmHeading& heading) {
    const int32_t headerSeq = db.MaxSeq(QStringLiteral("Log_Head"));
    QStringList columns = {"SeqNo",  "Names",    "Dates",    "UserID",   "SerialNo", "Types",
                           "RomNum", "Interval", "Sampling", "FolderID", "Dcount"};
    // Values line up one to one with the column names, so a column added here needs its value at
    // the same position. Dcount is 180 when sampling is 2 and 720 otherwise.
    std::vector<platform::DbParam> values = {headerSeq,
                                             OrBlank(heading.name),
                                             heading.date,
                                             core::EmptyToAsterisk(heading.userID),
                                             core::EmptyToAsterisk(heading.serialNo),
                                             core::TypesNumber(core::LogKind::AlarmTrend),
                                             inst.RomNumber(),
                                             heading.interval,
                                             heading.sampling,
                                             heading.folderID,
                                             int32_t(heading.sampling == 2 ? 180 : 720)};
    // Each of the five gases adds sixteen columns under its own number: gas index 0 gives the Gas1
    // group. Enable flag, unit and limits come from the instrument, while name, scale and
    // statistics come from the heading.
    for (int g = 0; g < 5; ++g) {
        const TrendGas& gas = heading.gas[g];
        columns << GasColumns(
            g + 1, {"Name", "Full", "Desit", "Enable", "Point", "Unit", "Max", "Avr", "Min",
                    "MaxDate", "MinDate", "Warn", "Alarm", "Stel", "Twa", "Mode"});
        values.insert(values.end(),
                      {OrBlank(gas.name), gas.fullScale, gas.desit, inst.GasEnabled(g), gas.point,
                       OrBlank(inst.GasUnit(g)), gas.maximum, gas.average, gas.minimum, gas.maxDate,
                       gas.minDate, inst.Warning(g), inst.Alarm(g), inst.Stel(g), inst.Twa(g),
                       inst.ModeChange(g)});
    }
    db.exec(InsertStatement(QStringLiteral("Log_Head"), columns), values);
    return headerSeq;
}

// Writes one insert per row, with keys handed out in turn by NewKeys and RelNo pointing at the
// header; an empty span writes nothing.
void StoreAlarmRows(const platform::Database& db, int32_t headerSeq, std::span<const AlarmRow> rows,
                    float offset) {
    const QString rowInsert = InsertStatement(
        QStringLiteral("Alarm_Data"), {"SeqNo", "RelNo", "Datetimes", "Gas1Value", "Gas2Value",
                                       "Gas3Value", "Gas4Value", "Gas5Value"});
    platform::NewKeys rowKeys(db, QStringLiteral("Alarm_Data"));
    // Only the fifth channel is shifted: with an offset of 100, a reading of 130 is stored as 30,
    // while the other four channels go in unchanged.
    for (const AlarmRow& row : rows)
        db.exec(rowInsert, {rowKeys.next(), headerSeq, row.date, row.values[0], row.values[1],
                            row.values[2], row.values[3], row.values[4] - offset});
}

// Returns how many rows were filled, 0 when no sound records came back.
int32_t ReloadAlarmRows(const QString& name, const QString& path, std::optional<rt::OleDate> around,
                        std::span<AlarmRow> rows) {
    // Records that are no samples (a damaged file) are left out, and the file is told.
    TrendScreen screen;
    screen.around = around;
    // The sound records, read off the window thread; a missing trend file fills no row. The
    // rows are filled from them here.
    const std::optional<SoundRecords> sound =
        ReadSoundRecords(name, path, static_cast<int32_t>(rows.size()), screen);
    if (!sound) return 0;
    int32_t kept = 0;
    for (const core::TrendRecord& record : sound->records) {
        // Rows fill from index 0 in record order, so each rowNo equals its position and kept ends
        // as the count filled.
        AlarmRow& row = rows[kept];
        row.rowNo = kept++;
        row.date = record.time;
        for (int g = 0; g < 5; ++g)
            row.values[g] = record.values[g];
    }
    // Both notes come after the rows are filled, so a damaged or cut-short file still yields every
    // row it held.
    if (screen.damaged) core::NoteDamagedDownload(name, path);
    if (sound->cutShort) core::NoteLackingTrendFile(name, path);
    return kept;
}

}  // namespace records
