/*
 * Fills a browse panel's two grids, a property-and-value summary and a data table, from a loaded
 * log record or from the log database. ShowBrowseTable picks both by log kind. Trend and
 * calibration-history kinds build from their records, while the event and sensor-history kinds
 * query their rows by the download's sequence number, and sensor history writes its summary from
 * that same query. Trend tables keep their row data in one shared vector behind per-column text
 * sources, so cell texts are made only when read. The data grid's redraw is switched off while it
 * is built and back on once afterwards, also when building throws.
 */
#include "trendview/BrowseTable.h"

#include <memory>

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "records/GasInfo.h"
#include "records/HeaderField.h"
#include "runtime/Color.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "trendview/GridHelpers.h"
#include "trendview/TrendRows.h"

namespace trendview {

using records::decimalsOf;
using records::gas3Text;
using records::gasInfo;
using records::screenedGas4;

namespace {

using platform::FlexGrid;
using rt::Variant;

// Cell alignments of the grid.
constexpr int AlignLeft = 1;    // left, centred vertically
constexpr int AlignCentre = 4;  // centred
// 0 stands for no background colour here, and is also the fallback passed to ReadingCodeColor.
constexpr int32_t NoColour = 0;

using enum core::LogText;

QString res(int id) {
    return platform::LoadResText(id);
}

QString generalDate(rt::OleDate date) {
    return rt::FormatDate(date, QStringLiteral("General Date"));
}

// Covers every column of the one row, so call it after the grid has its final column count.
void alignRow(FlexGrid& grid, int row, int alignment) {
    grid.setCell(platform::FlexProperty::Alignment, row, 0, row, grid.Cols() - 1, alignment);
}

// A grid emptied to its title row: no text, colour or alignment of an earlier table stays.
void emptyGrid(FlexGrid& grid, int cols) {
    // Clear comes first and the title row's background is reset last, so colours from an earlier
    // table do not carry over.
    grid.Clear();
    grid.setRows(1);
    grid.setCols(cols);
    grid.setCell(platform::FlexProperty::BackColor, 0, 0, 0, cols - 1, NoColour);
}

// ---- summaries ------------------------------------------------------------------------------

void startSummary(FlexGrid& summary, int rows) {
    // Summaries are two columns, property and value, with merging turned on; endSummary marks the
    // rows as mergeable once they are filled.
    emptyGrid(summary, 2);
    summary.setRows(rows);
    summary.setMergeCells(2);
    summary.setColAlignment(-1, AlignLeft);
}

void endSummary(FlexGrid& summary) {
    // This runs after the rows are filled and sized, since it walks Rows() as it then stands.
    alignRow(summary, 0, AlignCentre);
    for (int row = 0; row < summary.Rows(); ++row)
        summary.setMergeRow(row, true);
}

void intervalSummary(const records::clsInterval& r, bool trendWindow, FlexGrid& summary) {
    // The trend window adds two minimum rows, giving 13 rows against the data page's 11.
    startSummary(summary, trendWindow ? 13 : 11);
    const int16_t decimals = decimalsOf(r, 3);
    // A negative decimal count scales by 0.
    const int16_t scale = decimals < 0 ? int16_t(0) : decimals;
    const auto statistic = [&](float raw) { return gas3Text(r, core::ScaleRawValue(raw, scale)); };
    // A gas-3 maximum of -101 marks the statistics as absent, so the average, the maximum and its
    // date all show "-----". The count row adds samples and events together.
    const bool noStatistics = gasInfo(r, 3, 8) == -101;
    const QString none = QStringLiteral("-----");
    std::vector<std::vector<Variant>> rows = {
        {res(TextProperty), res(TextValue)},
        {res(TextName), r.GasBaseInfo(records::HeaderField::Name)},
        {res(TextStart), records::headerDateText(r, generalDate)},
        {res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo)},
        {res(TextUser), r.GasBaseInfo(records::HeaderField::UserID)},
        {res(TextCount), r.DataCount() + r.EventCount()},
        {res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval)},
        {res(TextGasFullScale), core::GasCaption(&r, 3, true)},
        {res(TextAverage), noStatistics ? none : statistic(gasInfo(r, 3, 10))},
        {res(TextMaximum), noStatistics ? none : statistic(gasInfo(r, 3, 8))},
        {res(TextMaximumDate), noStatistics ? none : generalDate(r.GasListInfo(3, 11).toDate())},
    };
    // The device keeps no minimum.
    if (trendWindow) {
        rows.push_back({res(TextMinimum), none});
        rows.push_back({res(TextMinimumDate), none});
    }
    for (size_t i = 0; i < rows.size(); ++i)
        FillGridRow(summary, static_cast<int>(i), 0, trendWindow && i <= 6, rows[i]);
    const int last = summary.Rows() - 1;
    // Row 7, the full scale, gets a light grey value cell, and every value from row 7 down is
    // centred before the exceptions below.
    summary.setCell(platform::FlexProperty::BackColor, 7, 1, 7, 1, rt::RGB(224, 224, 224));
    summary.setCell(platform::FlexProperty::Alignment, 7, 1, last, 1, AlignCentre);
    if (trendWindow) {
        // Words stand left, numbers and "-----" centred; the dates left.
        for (int row = 8; row <= last; ++row) {
            // The check reads the trimmed text already written, so it has to run after every row
            // is filled.
            const QString text = summary.TextMatrix(row, 1).trimmed();
            if (!rt::IsNumeric(text) && text != none)
                summary.setCell(platform::FlexProperty::Alignment, row, 1, row, 1, AlignLeft);
        }
        // Rows 12 and 10 hold the minimum and maximum dates and are left-aligned across both
        // columns; row 10 is handled on both pages.
        alignRow(summary, 12, AlignLeft);
    }
    alignRow(summary, 10, AlignLeft);
    endSummary(summary);
}

void alarmSummary(const records::clsAlarm& r, bool trendWindow, FlexGrid& summary) {
    // Seven rows, whose count is samples alone; alarm trends have no statistics rows.
    startSummary(summary, 7);
    // The window names a trend kept as an interval trend by its start.
    const bool started = trendWindow && r.KeptAsInterval();
    const std::vector<std::vector<Variant>> rows = {
        {res(TextProperty), res(TextValue)},
        {res(TextName), r.GasBaseInfo(records::HeaderField::Name)},
        {res(started ? TextStart : TextAlarmDate), records::headerDateText(r, generalDate)},
        {res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo)},
        {res(TextUser), r.GasBaseInfo(records::HeaderField::UserID)},
        {res(TextCount), r.DataCount()},
        {res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval)},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        FillGridRow(summary, static_cast<int>(i), 0, trendWindow, rows[i]);
    // A started summary skips endSummary, so its title row stays left-aligned.
    if (started) {
        // Left throughout, its title row included (which an earlier summary may have centred).
        alignRow(summary, 0, AlignLeft);
        for (int row = 0; row < summary.Rows(); ++row)
            summary.setMergeRow(row, true);
        return;
    }
    endSummary(summary);
}

// The summary of the logs that keep only their download: serial number, user and date.
void downloadSummary(const Variant& serial, const Variant& user, const QString& date,
                     FlexGrid& summary) {
    // Four rows, each written with just its two cells.
    startSummary(summary, 4);
    FillGridRow(summary, 0, 0, false, {res(TextProperty), res(TextValue)});
    FillGridRow(summary, 1, 0, false, {res(TextSerial), serial});
    FillGridRow(summary, 2, 0, false, {res(TextUser), user});
    FillGridRow(summary, 3, 0, false, {res(TextLastDownload), date});
    endSummary(summary);
}

// Any record with the serial, user and header date fields gives the download-only summary.
template <class Record>
void recordSummary(const Record& r, FlexGrid& summary) {
    downloadSummary(r.GasBaseInfo(records::HeaderField::SerialNo),
                    r.GasBaseInfo(records::HeaderField::UserID),
                    records::headerDateText(r, generalDate), summary);
}

// ---- data grids ------------------------------------------------------------------------------

void trendLook(FlexGrid& grid, bool debug) {
    // Every column is centred except the left-aligned dates, and the title row is centred. Column
    // 3, the fifth gas, shows only in debug mode.
    grid.setColAlignment(-1, AlignCentre);
    grid.setColAlignment(1, AlignLeft);
    alignRow(grid, 0, AlignCentre);
    grid.setColHidden(3, !debug);
}

// The gas cell of an event row: the event's word (on its colour) with the reading of the
// sample of its second, or the reading alone when the gas had no event.
QString eventText(float code, int16_t decimals, const QString& reading, bool hasSample) {
    // Codes below -101 are event words. With a sample, the word is followed by that sample's
    // reading in brackets, as in word(12.5). Codes from -101 up show the sample's reading alone,
    // or the code's own value text when there is no sample.
    if (code < -101) {
        const QString word = core::ValueText(code, decimals);
        return hasSample ? word + QLatin1Char('(') + reading + QLatin1Char(')') : word;
    }
    return hasSample ? reading : core::ValueText(code, decimals);
}

int32_t eventColour(float code) {
    // Only codes below -101 get a colour; every other code gives NoColour.
    return code < -101 ? ReadingCodeColor(static_cast<int32_t>(code), NoColour) : NoColour;
}

// What a trend table's row shows, kept so that its texts are made only when they are read:
// a sample's readings, or an event's codes with the readings of the sample of its second.
struct TrendCells {
    rt::OleDate date;
    float value3 = 0, value4 = 0;  // the fifth gas already held to its range
    float code3 = 0, code4 = 0;
    // event chooses the codes over the plain readings. hasSample says whether value3 and value4
    // were loaded from the sample of the event's second; when it is false they stay 0 and are
    // never shown.
    bool event = false;
    bool hasSample = false;
};

// The texts of the readings of a trend's third and fifth gas, as the tables show them.
struct ReadingTexts {
    // Holds only numbers, so the text sources can copy it and need nothing from the record once
    // they are set.
    int16_t decimals3 = 0, decimals4 = 0;
    float fullScale3 = 0;

    template <class Record>
    explicit ReadingTexts(const Record& r)
        : decimals3(decimalsOf(r, 3)),
          decimals4(decimalsOf(r, 4)),
          fullScale3(records::gasInfo(r, 3, 1)) {}
    QString gas3(float value) const {
        // Gas 3's text is checked against the full scale from its info field 1; gas 4's value
        // arrives already screened and only takes its decimals.
        return core::OverIfOutOfRange(core::ValueText(value, decimals3), fullScale3);
    }
    QString gas4(float screened) const { return core::ValueText(screened, decimals4); }
};

// Columns 0 to 3 of rows 1.. of a trend table made from `rows` as they are read.
void setTrendTexts(FlexGrid& grid, std::vector<TrendCells> rows, const ReadingTexts& texts) {
    // An empty table sets no sources and keeps just its title row.
    if (rows.empty()) return;
    const int last = static_cast<int>(rows.size());
    // The rows move into one shared vector held by every column's source, so it lives as long as
    // the grid keeps any of them. Grid row r reads element r-1, so row 1 is the first trend row.
    const auto cells = std::make_shared<const std::vector<TrendCells>>(std::move(rows));
    const auto cell = [cells](int row) -> const TrendCells& {
        return (*cells)[static_cast<size_t>(row - 1)];
    };
    grid.setTextSource(0, 1, last, [](int row) { return QString::number(row); });
    grid.setTextSource(1, 1, last, [cell](int row) { return generalDate(cell(row).date); });
    grid.setTextSource(2, 1, last, [cell, texts](int row) {
        const TrendCells& c = cell(row);
        if (!c.event) return texts.gas3(c.value3);
        return eventText(c.code3, texts.decimals3, c.hasSample ? texts.gas3(c.value3) : QString(),
                         c.hasSample);
    });
    grid.setTextSource(3, 1, last, [cell, texts](int row) {
        const TrendCells& c = cell(row);
        if (!c.event) return texts.gas4(c.value4);
        return eventText(c.code4, texts.decimals4, c.hasSample ? texts.gas4(c.value4) : QString(),
                         c.hasSample);
    });
}

// Rows come in MergeTrendRows' order. Each row's date and readings are stored for the text
// sources, an event cell with a coloured code gets its background now, and those cells are
// remembered for the alignment at the end.
void intervalTable(const records::clsInterval& r, const TableOptions& options, FlexGrid& grid) {
    emptyGrid(grid, 4);
    FillGridRow(
        grid, 0, 0, false,
        {res(TextNo), res(TextDate), core::GasCaption(&r, 3, true), core::GasCaption(&r, 4, true)});
    const std::vector<TrendRow> rows = MergeTrendRows(r, options.eventOnly);
    // The grid is sized before the loop writes colours and row dates into it.
    grid.setRows(static_cast<int>(rows.size()) + 1);
    const ReadingTexts texts(r);
    const auto sample = [&](TrendCells& c, int32_t i) {
        c.value3 = r.GasSingle(3, i);
        // The fifth gas's raw value goes through screenedGas4 before it is stored.
        c.value4 = screenedGas4(r, r.GasSingle(4, i));
    };
    std::vector<TrendCells> cells(rows.size());
    std::vector<std::pair<int, int>> coloured;
    int n = 0;
    for (const TrendRow& row : rows) {
        const int gridRow = n + 1;
        TrendCells& c = cells[static_cast<size_t>(n)];
        if (!row.event) {
            c.date = r.DateTimes(row.index);
            sample(c, row.index);
        } else {
            c.date = r.EventDateTimes(row.index);
            c.event = true;
            // An event row without a sample keeps its values at 0 and shows only its codes.
            c.hasSample = row.sample >= 0;
            c.code3 = r.GasEvent(3, row.index).toSingle();
            c.code4 = r.GasEvent(4, row.index).toSingle();
            if (c.hasSample) sample(c, row.sample);
            // Gas 3's code colours column 2 and gas 4's colours column 3.
            for (const auto& [col, code] : {std::pair{2, c.code3}, std::pair{3, c.code4}}) {
                const int32_t colour = eventColour(code);
                if (colour != NoColour) {
                    grid.setCell(platform::FlexProperty::BackColor, gridRow, col, gridRow, col,
                                 colour);
                    coloured.emplace_back(gridRow, col);
                }
            }
        }
        grid.setRowDate(gridRow, c.date);
        ++n;
    }
    // The text sources are set after the loop, because the cells vector moves into them.
    setTrendTexts(grid, std::move(cells), texts);
    trendLook(grid, options.debug);
    // The trend window aligns each cell by its text and returns, skipping the colour alignment
    // that follows. The data page left-aligns coloured cells only up to AlignedRowsLimit rows
    // unless it is condensed.
    if (options.trendWindow) {
        // Words stand left, numbers and "-----" centred.
        for (int row = 1; row < grid.Rows(); ++row)
            for (int col : {0, 2, 3}) {
                // Reading TextMatrix makes each cell's text from its source, once per checked
                // column and row.
                const QString text = grid.TextMatrix(row, col).trimmed();
                if (!rt::IsNumeric(text) && text != QLatin1String("-----"))
                    grid.setCell(platform::FlexProperty::Alignment, row, col, row, col, AlignLeft);
            }
        return;
    }
    // The coloured event cells stand left, in a table small enough (or condensed).
    if (grid.Rows() <= AlignedRowsLimit || options.condensed)
        for (const auto& [row, col] : coloured)
            grid.setCell(platform::FlexProperty::Alignment, row, col, row, col, AlignLeft);
}

// The row of sample 360: the moment of the alarm.
constexpr int AlarmRow = 361;

// One row per sample in the record's order, with readings from Value and no event rows.
void alarmTable(const records::clsAlarm& r, const TableOptions& options, FlexGrid& grid) {
    emptyGrid(grid, 4);
    grid.setRows(r.DataCount() + 1);
    FillGridRow(
        grid, 0, 0, false,
        {res(TextNo), res(TextDate), core::GasCaption(&r, 3, true), core::GasCaption(&r, 4, true)});
    // The size is clamped so that a negative count gives an empty vector and no texts.
    std::vector<TrendCells> cells(static_cast<size_t>(std::max<int>(r.DataCount(), 0)));
    for (int i = 0; i < r.DataCount(); ++i) {
        TrendCells& c = cells[static_cast<size_t>(i)];
        c.date = r.DateTimes(i);
        c.value3 = r.Value(3, i);
        c.value4 = screenedGas4(r, r.Value(4, i));
        grid.setRowDate(i + 1, c.date);
    }
    // The alarm row, 361, is coloured red only when the table reaches that row.
    setTrendTexts(grid, std::move(cells), ReadingTexts(r));
    // The sample of the alarm, red.
    if (grid.Rows() > AlarmRow)
        grid.setCell(platform::FlexProperty::BackColor, AlarmRow, 1, AlarmRow, 3,
                     rt::RGB(255, 0, 0));
    trendLook(grid, options.debug);
}

}  // namespace

// Centres the alarm row in the view. Visible rows 1 to 20 give a BottomRow of 20, so the top row
// becomes CInt(361 - 10 + 1) = 352, then clamped between 1 and the last row.
void ScrollToAlarm(const records::clsAlarm& r, FlexGrid& grid) {
    // A grid holding only its title row has nothing to scroll.
    if (grid.Rows() < 2) return;
    // Setting the top row first makes BottomRow below measure how many rows fit from row 1.
    grid.setTopRow(1);
    // A trend kept as an interval trend stays at its first row.
    if (r.KeptAsInterval()) return;
    // Beyond the last top row the grid stops at it: a trend without the alarm's row opens at
    // its last rows.
    const int bottom = grid.BottomRow();
    grid.setTopRow(std::clamp<int>(rt::CInt(AlarmRow - bottom / 2.0 + 1), 1, grid.Rows() - 1));
}

namespace {

// Each history entry takes two grid rows, so entry i fills rows 2i+1 and 2i+2; entry 4 fills rows
// 9 and 10. The first row holds the number, the date (empty when it was not read), "Before" and
// the before reading, on light grey. The second holds the gas name, "After" and the after reading,
// with no colour.
void historyTable(const records::clsHistory& r, FlexGrid& grid) {
    emptyGrid(grid, 4);
    // A trend table built earlier in this grid may have hidden column 3.
    grid.setColHidden(3, false);
    grid.setRows(2 * r.DataCount() + 1);
    FillGridRow(grid, 0, 0, false, {res(TextNo), res(TextDate), QString()});
    for (int i = 0; i < r.DataCount(); ++i) {
        FillGridRow(grid, 2 * i + 1, 0, false,
                    {i + 1, r.RowDateRead(i) ? generalDate(r.Dates(i)) : QString(), res(TextBefore),
                     core::ValueText(r.Before(3, i), r.Points(3, i))});
        FillGridRow(grid, 2 * i + 2, 0, false,
                    {QString(), r.GasName(3, i), res(TextAfter),
                     core::ValueText(r.After(3, i), r.Points(3, i))});
        // The row date is set on each pair's first row, even when the date was not read and shows
        // empty.
        grid.setRowDate(2 * i + 1, r.Dates(i));
        grid.setCell(platform::FlexProperty::BackColor, 2 * i + 1, 1, 2 * i + 1, 3,
                     rt::RGB(240, 240, 240));
        grid.setCell(platform::FlexProperty::BackColor, 2 * i + 2, 1, 2 * i + 2, 3, NoColour);
    }
    grid.setColAlignment(0, AlignCentre);
    grid.setColAlignment(1, AlignLeft);
    grid.setColAlignment(2, AlignLeft);
    alignRow(grid, 0, AlignCentre);
    // Column 3 is centred from row 1 down only when there is at least one data row.
    if (grid.Rows() > 1)
        grid.setCell(platform::FlexProperty::Alignment, 1, 3, grid.Rows() - 1, 3, AlignCentre);
}

// The download's relation number: its Log_Head row's SeqNo, 0 when the row is missing.
platform::ResultSet headRow(const platform::Database& db, int32_t seqNo) {
    return db.query(QStringLiteral("Select * From Log_Head Where SeqNo = ?;"), {seqNo}).lenient();
}

// The rows of a download read to be shown: a value that cannot be read shows empty, and the
// download is told damaged.
platform::ResultSet detailRows(const platform::Database& db, const QString& sql, int32_t relation) {
    return db.query(sql, {relation}).lenient();
}

// Power events get three columns and the other kinds four, with the third titled "Gas" for alarm
// events and "Gas/Body" otherwise. Rows are read from the kind's table by the relation, newest
// first.
void eventTable(core::LogKind type, int32_t seqNo, const QString& database, FlexGrid& grid) {
    grid.setRows(1);
    grid.setMergeCells(2);
    const bool power = type == core::LogKind::PowerEvents;
    grid.setCols(power ? 3 : 4);
    // A trend table built earlier in this grid may have hidden column 3.
    if (!power) grid.setColHidden(3, false);
    const QString gas =
        type == core::LogKind::AlarmEvents ? QStringLiteral("Gas") : QStringLiteral("Gas/Body");
    if (power)
        FillGridRow(grid, 0, 0, false, {res(TextNo), res(TextDate), QStringLiteral("Power")});
    else
        FillGridRow(grid, 0, 0, false, {res(TextNo), res(TextDate), gas, QStringLiteral("Event")});

    const platform::Database db = platform::Database::open(database);
    const platform::ResultSet head = headRow(db, seqNo);
    // With no header row the relation is 0, and the detail query runs with it anyway.
    const int32_t relation = head.rowCount() > 0 ? head.longValue(0, QStringLiteral("SeqNo")) : 0;
    // Alarm and trouble events each have their own table; any other kind that reaches here reads
    // Power_Event.
    const QString table = type == core::LogKind::AlarmEvents     ? QStringLiteral("Alarm_Event")
                          : type == core::LogKind::TroubleEvents ? QStringLiteral("Trouble_Event")
                                                                 : QStringLiteral("Power_Event");
    const platform::ResultSet rows = detailRows(
        db, QStringLiteral("Select * From %1 Where RelNo = ? Order By Dates DESC;").arg(table),
        relation);
    // With no rows the grid keeps only its title row.
    if (rows.rowCount() > 0) {
        grid.setRows(rows.rowCount() + 1);
        for (int k = 0; k < rows.rowCount(); ++k) {
            // The date is read for every row to set its row date, while the cell shows it only
            // when the Dates column was readable.
            const rt::OleDate date = rows.requiredDate(k, QStringLiteral("Dates"));
            const Variant dateText = rows.shownIfReadable<Variant>(k, "Dates", generalDate(date));
            if (power) {
                // Any non-zero Power_Type shows as ON.
                const bool on = rows.longValue(k, QStringLiteral("Power_Type")) != 0;
                FillGridRow(
                    grid, k + 1, 0, false,
                    {k + 1, dateText,
                     rows.shownIfReadable<Variant>(
                         k, "Power_Type", on ? QStringLiteral("ON") : QStringLiteral("OFF"))});
            } else {
                const int32_t code = rows.longValue(k, QStringLiteral("Alarm_type"));
                FillGridRow(
                    grid, k + 1, 0, false,
                    {k + 1, dateText, rows.text(k, QStringLiteral("GasName")),
                     rows.shownIfReadable<Variant>(k, "Alarm_type", core::EventCodeText(code))});
            }
            grid.setRowDate(k + 1, date);
        }
    }
    // Both results are passed on once all their rows have been read, the header's included.
    core::NoteUnreadable(head, rows);
    grid.setColAlignment(-1, AlignLeft);
    grid.setColAlignment(0, AlignCentre);
    alignRow(grid, 0, AlignCentre);
}

// Five columns. The summary comes from the header row rather than a record: serial and user are
// empty when the row is missing, and the date is empty when the row is missing or its date
// unreadable.
void sensorHistoryTable(int32_t seqNo, const QString& database, FlexGrid& summary, FlexGrid& grid) {
    grid.setCols(5);
    grid.setColHidden(3, false);
    grid.setRows(1);
    grid.setMergeCells(2);
    FillGridRow(grid, 0, 0, false,
                {res(TextNo), res(TextDate), QStringLiteral("SensorNO"), QStringLiteral("Gas"),
                 QStringLiteral("FullScale")});
    const platform::Database db = platform::Database::open(database);
    const platform::ResultSet head = headRow(db, seqNo);
    const bool found = head.rowCount() > 0;
    const int32_t relation = found ? head.longValue(0, QStringLiteral("SeqNo")) : 0;
    // A download whose header row is gone shows empty values.
    const rt::OleDate date = head.requiredDate(0, QStringLiteral("Dates"));
    // The date is shown only when the row exists and its Dates column was readable.
    const bool dateRead = found && !head.unreadable(0, QStringLiteral("Dates"));
    downloadSummary(found ? Variant(head.text(0, QStringLiteral("SerialNo"))) : Variant(),
                    found ? Variant(head.text(0, QStringLiteral("UserID"))) : Variant(),
                    dateRead ? generalDate(date) : QString(), summary);
    const platform::ResultSet rows = detailRows(
        db, QStringLiteral("Select * From SensorHistory Where RelNo = ? Order By Dates DESC;"),
        relation);
    if (rows.rowCount() > 0) {
        grid.setRows(rows.rowCount() + 1);
        for (int k = 0; k < rows.rowCount(); ++k) {
            const rt::OleDate date = rows.requiredDate(k, QStringLiteral("Dates"));
            const double fullScale = rows.doubleValue(k, QStringLiteral("FullScale"));
            FillGridRow(
                grid, k + 1, 0, false,
                {k + 1, rows.shownIfReadable<Variant>(k, "Dates", generalDate(date)),
                 rows.text(k, QStringLiteral("SensorNo")), rows.text(k, QStringLiteral("GasName")),
                 rows.shownIfReadable<Variant>(k, "FullScale", Variant(fullScale))});
            grid.setRowDate(k + 1, date);
        }
    }
    core::NoteUnreadable(head, rows);
    grid.setColAlignment(-1, AlignLeft);
    grid.setColAlignment(0, AlignCentre);
    // The full-scale column is centred like the numbers; the other data columns stay left.
    grid.setColAlignment(4, AlignCentre);
    alignRow(grid, 0, AlignCentre);
}

}  // namespace

// Each kind needs its own record pointer set in the source, since it is used without a check. The
// summary comes first; sensor history builds its summary with its table, and any unknown kind
// shrinks the summary to one cell and hides it. The table is built only when shown.
void ShowBrowseTable(const BrowseSource& source, const TableOptions& options,
                     platform::FlexGrid& summary, platform::FlexGrid& data) {
    const core::LogKind type = core::LogKindOf(source.type);
    // The summary.
    switch (type) {
        case core::LogKind::IntervalTrend:
            intervalSummary(*source.interval, options.trendWindow, summary);
            break;
        case core::LogKind::AlarmTrend:
            alarmSummary(*source.alarm, options.trendWindow, summary);
            break;
        case core::LogKind::CalibrationHistory:
            recordSummary(*source.history, summary);
            break;
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
        case core::LogKind::PowerEvents:
            recordSummary(*source.events, summary);
            break;
        case core::LogKind::SensorHistory:
            break;  // with its table
        default:
            summary.Clear();
            summary.setRows(1);
            summary.setCols(1);
            summary.hide();
            break;
    }
    // The table, drawn once when it is whole.
    const auto drawn = [&data] {
        data.setRedraw(true);
        data.Refresh();
    };
    if (options.tableShown) {
        data.setRedraw(false);
        try {
            switch (type) {
                case core::LogKind::IntervalTrend:
                    intervalTable(*source.interval, options, data);
                    break;
                case core::LogKind::AlarmTrend:
                    alarmTable(*source.alarm, options, data);
                    break;
                case core::LogKind::CalibrationHistory:
                    historyTable(*source.history, data);
                    break;
                case core::LogKind::AlarmEvents:
                case core::LogKind::TroubleEvents:
                case core::LogKind::PowerEvents:
                    eventTable(type, source.seqNo, source.database, data);
                    break;
                case core::LogKind::SensorHistory:
                    sensorHistoryTable(source.seqNo, source.database, summary, data);
                    break;
                default:
                    break;
            }
        } catch (...) {
            drawn();
            throw;
        }
    }
    drawn();
    // The alarm-trend window scrolls its table once it is on screen.
    if (options.tableShown && type == core::LogKind::AlarmTrend && !options.trendWindow)
        ScrollToAlarm(*source.alarm, data);
}

}  // namespace trendview
