// The interval trend's samples and events brought back, as IntervalReload.h tells.

#include "records/IntervalReload.h"

#include <algorithm>
#include <optional>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "core/StoredDamage.h"
#include "core/trendstore/TrendRecords.h"
#include "platform/database/Database.h"
#include "records/TrendLines.h"

namespace records {

void ReloadIntervalSamples(const ReloadedTrend& trend, const QString& path, IntervalRows& rows) {
    rows.holdValues(0);
    const int32_t MaxValueRow = IntervalRows::MaxValueRow;
    // Records that are no samples (a damaged file) are left out, and the file is told.
    TrendScreen screen;
    if (trend.startRead && trend.start.value() != 0) screen.around = trend.start;
    // The sound records, read off the window thread: the file is looked at, opened and read
    // while the window goes on, however slow the disk. The rows are made from them here. Whole
    // records, a half record rounding to the even count; a last record cut short reads as zeros
    // where it ends. A longer file than the rows can take is read only that far: the last
    // record read ends the recording, in outline mode too.
    const std::optional<SoundRecords> read =
        ReadSoundRecords(trend.name, path, MaxValueRow + 1, screen);
    // A missing trend file loads the recording without value rows.
    if (!read) return;
    const std::vector<core::TrendRecord>& sound = read->records;
    // Room for every row at once: grown a row at a time, the rows would be moved at each of
    // the vector's growths.
    rows.reserveValues(static_cast<int32_t>(sound.size()));
    int32_t placed = 0;
    core::TrendRecord previous;
    bool previousChanged = false;
    const auto append = [&](const core::TrendRecord& record) {
        if (placed > MaxValueRow) return;
        IntervalRows::ValueRow& row = rows.valueRow(placed);
        row.rowNo = placed;
        row.date = record.time;
        const int16_t flag = record.status[1] != 0 ? -1 : 0;
        for (int g = 0; g < 5; ++g) {
            row.values[g] = record.values[g];
            row.nowCalib[g] = flag;
        }
        ++placed;
    };
    // The first and the last sound sample always count as changed: the outline begins and
    // ends with them, whatever records of a damaged file follow the last one.
    const auto place = [&](const core::TrendRecord& record, bool last) {
        bool changed;
        if (placed == 0 || last) {
            changed = true;
            previousChanged = true;
        } else {
            changed = false;
            for (int g = 0; g < 4; ++g)
                changed = changed || record.values[g] != previous.values[g];
            if (core::DebugMode) changed = changed || record.values[4] != previous.values[4];
        }
        if (core::OutlineMode && !previousChanged && changed) append(previous);
        if (changed || !core::OutlineMode) append(record);
        previous = record;
        previousChanged = changed;
    };
    // Each sound record is placed once the next one is known: only then is it known to be the
    // last.
    for (size_t k = 0; k < sound.size(); ++k)
        place(sound[k], k + 1 == sound.size());
    rows.holdValues(placed);
    if (screen.damaged) core::NoteDamagedDownload(trend.name, path);
    if (read->cutShort) core::NoteLackingTrendFile(trend.name, path);
}

void ReloadIntervalEvents(const ReloadedTrend& trend, IntervalRows& rows) {
    const platform::Database db = platform::Database::open(core::DatabasePath());
    // The events of a start that cannot be read are found by their download alone.
    const platform::ResultSet r =
        (trend.startRead
             ? db.query(QStringLiteral("Select * From Interval_Event Where RelNo=? AND "
                                       "BaseDate=? Order by SeqNo;"),
                        {trend.seqNo, trend.start})
             : db.query(QStringLiteral("Select * From Interval_Event Where RelNo=? Order by "
                                       "SeqNo;"),
                        {trend.seqNo}))
            .lenient();
    if (r.rowCount() == 0) return;
    // An event whose time cannot be read, or cannot be one of the trend's, is left out: it has
    // no place among the trend's times. What else cannot be read is none.
    TrendScreen screen;
    if (trend.startRead && trend.start.value() != 0) screen.around = trend.start;
    const QString gasColumns[5] = {QStringLiteral("Gas1Event"), QStringLiteral("Gas2Event"),
                                   QStringLiteral("Gas3Event"), QStringLiteral("Gas4Event"),
                                   QStringLiteral("Gas5Event")};
    int32_t count = 0;
    for (int32_t i = 0; i < r.rowCount() && count <= IntervalRows::MaxEventRow; ++i) {
        const rt::OleDate date = r.requiredDate(i, QStringLiteral("Datetimes"));
        if (r.unreadable(i, QStringLiteral("Datetimes")) || !screen.acceptTime(date)) continue;
        IntervalRows::EventRow& row = rows.eventRow(count++);
        row.seqNo = r.longValue(i, QStringLiteral("SeqNo"));
        row.date = date;
        for (int g = 0; g < 5; ++g)
            row.codes[g] = r.single(i, gasColumns[g], core::CodeNoValue);
    }
    rows.holdEvents(count);
    if (r.anyUnreadable() || screen.damaged) core::NoteDamagedDownload(trend.name);
}

}  // namespace records
