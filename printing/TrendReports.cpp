/*
 * Prints a trend's two reports on a graph surface through the shared page frame. printSummary
 * writes property and value rows from the interval or alarm record, and printDataList writes the
 * sample table below it. Each method sets the frame's columns and alignment itself, so the frame
 * is laid out for whichever one runs. printSummary starts a twentieth of the way down the page,
 * while printDataList continues from the current position. The list builds every row first so the
 * frame can widen its columns, then prints the rows with page breaks that repeat the heading.
 */
#include "printing/TrendReports.h"

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "records/ClsAlarm.h"
#include "records/ClsInterval.h"
#include "records/GasInfo.h"
#include "records/HeaderField.h"
#include "runtime/Format.h"

namespace printing {

namespace {

using records::decimalsOf;
using records::gas3Text;
using records::gasInfo;

using enum core::LogText;

QString res(int id) {
    return platform::LoadResText(id);
}

// The sample of an alarm trend at its alarm: a rule under its row.
constexpr int AlarmSample = 360;
// The rows the preview shows of a sample list.
constexpr int PreviewRows = 30;

}  // namespace

void TrendReports::printSummary(graph::GraphSurface& target) {
    frame_.setColumns(target, {0, 0.25, 0.40, 0.55, 0.70, 0.85, 1.0});
    frame_.alignAll(0);
    target.ForeColor = 0;
    // A twentieth of the height: on a scale height of 16000 the first row is at 800.
    target.CurrentY = target.ScaleHeight() / 20;
    frame_.printRow(target, {res(TextProperty), res(TextValue)});
    PageFrame::rule(target, 1);
    frame_.blankRow(target);
    // Interval figures print only for an interval trend whose record is present; any other kind
    // falls to the alarm record, and with neither record only the heading row and the rules print.
    if (print_.Kind() == core::LogKind::IntervalTrend && print_.IntervalData) {
        const records::clsInterval& r = *print_.IntervalData;
        frame_.printRow(target,
                        {res(TextName), r.GasBaseInfo(records::HeaderField::Name).toText()});
        frame_.printRow(target, {res(TextStart), records::headerDateText(r, [](rt::OleDate d) {
                                     return rt::GeneralDate(d);
                                 })});
        frame_.printRow(target,
                        {res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
        frame_.printRow(target,
                        {res(TextUser), r.GasBaseInfo(records::HeaderField::UserID).toText()});
        frame_.printRow(target,
                        {res(TextCount), QString::number(qint64(r.DataCount()) + r.EventCount())});
        frame_.printRow(
            target, {res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval).toText()});
        PageFrame::rule(target, 1);
        frame_.alignAll(1);
        frame_.ColumnAlign[0] = 0;
        const int16_t places = decimalsOf(r, 3);
        // A negative decimal count from the record is taken as 0 places.
        const int16_t d = places >= 0 ? places : int16_t(0);
        // Entry 13 of gas 3's list tells whether statistics exist; when it is false the average,
        // the maximum and its date all show dashes.
        const bool enabled = r.GasListInfo(3, 13).toBool();
        const auto statistic = [&](float raw) {
            if (!enabled) return QStringLiteral("-----");
            return gas3Text(r, core::ScaleRawValue(raw, d));
        };
        frame_.blankRow(target);
        frame_.printRow(target, {res(TextGasFullScale), core::GasCaption(&r, 3, true)});
        frame_.printRow(target, {res(TextAverage), statistic(gasInfo(r, 3, 10))});
        frame_.printRow(target, {res(TextMaximum), statistic(gasInfo(r, 3, 8))});
        frame_.printRow(target, {res(TextMaximumDate),
                                 enabled ? rt::FormatDate(r.GasListInfo(3, 11).toDate(),
                                                          QStringLiteral("mm/dd hh:nn:ss"))
                                         : QStringLiteral("-----")});
    } else if (print_.AlarmData) {
        const records::clsAlarm& r = *print_.AlarmData;
        // An alarm record kept as an interval labels its date as the start, otherwise as the alarm
        // date; the alarm branch prints no statistics block.
        const bool asInterval = r.KeptAsInterval();
        frame_.printRow(target,
                        {res(TextName), r.GasBaseInfo(records::HeaderField::Name).toText()});
        frame_.printRow(
            target, {res(asInterval ? TextStart : TextAlarmDate),
                     records::headerDateText(r, [](rt::OleDate d) { return rt::GeneralDate(d); })});
        frame_.printRow(target,
                        {res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
        frame_.printRow(target,
                        {res(TextUser), r.GasBaseInfo(records::HeaderField::UserID).toText()});
        frame_.printRow(target, {res(TextCount), QString::number(r.DataCount())});
        frame_.printRow(
            target, {res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval).toText()});
    }
    // The thicker rule closes the summary, and the draw width is set back to 1 for what is drawn
    // next.
    PageFrame::rule(target, 4);
    target.DrawWidth = 1;
}

void TrendReports::printDataList(graph::GraphSurface& target) {
    frame_.setColumns(target, {0.05, 0.25, 0.40, 0.55, 0.70, 0.85, 1.0}, 1);
    frame_.alignAll(1);
    target.ForeColor = 0;
    frame_.blankRow(target);
    frame_.blankRow(target);
    const bool interval = print_.Kind() == core::LogKind::IntervalTrend;
    const core::GasListSource* record =
        interval ? static_cast<const core::GasListSource*>(print_.IntervalData)
                 : static_cast<const core::GasListSource*>(print_.AlarmData);
    QStringList heading = {res(TextNo), res(TextDate), core::GasCaption(record, 3, true)};
    if (core::DebugMode) heading << core::GasCaption(record, 4, true);
    // The number of cells taken per row: a fourth column for gas 4 in debug mode.
    const int columns = core::DebugMode ? 4 : 3;

    // The heading and the rows first: the columns are widened where a cell would not fit.
    std::vector<QStringList> rows = {heading};
    // Row 0 of the caller's table is its own heading, so data row r is table row r+1 and there are
    // Rows()-1 data rows; a missing table gives none.
    if (interval) {
        const platform::CellTable* table = print_.Table;
        int32_t n = table ? table->Rows() - 1 : 0;
        // The preview cap applies only when the record holds more than 30 samples: a table of 45
        // data rows gives 30, and one of 20 keeps 20.
        if (!target.isPrinter() && print_.IntervalData &&
            print_.IntervalData->DataCount() > PreviewRows)
            n = std::min(n, PreviewRows);
        rows.reserve(static_cast<size_t>(std::max(n, 0)) + 1);
        for (int32_t r = 0; r < n; ++r) {
            // Called on every row, since a printed list can run to hundreds of rows.
            frame_.letEventsThrough();
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << (c < table->Cols() ? table->TextMatrix(r + 1, c) : QString());
            rows.push_back(cells);
        }
        // Widths are fitted only after every row is built, so each column fits its widest cell,
        // heading included.
        frame_.fitColumns(target, rows);
        const auto head = [&] {
            frame_.printRow(target, heading);
            frame_.alignAll(4);
            PageFrame::rule(target, 1);
        };
        head();
        // Each row's alignment follows the table: a cell with any back colour gets 0, others 1,
        // over only as many columns as both the table and the frame have.
        for (int32_t r = 0; r < n; ++r) {
            for (int c = 0; c < table->Cols() && c < static_cast<int>(frame_.ColumnAlign.size());
                 ++c)
                frame_.ColumnAlign[static_cast<size_t>(c)] =
                    table->CellBackColor(r + 1, c) != 0 ? 0 : 1;
            frame_.printRow(target, rows[static_cast<size_t>(r) + 1]);
            // When a new sheet is begun, alignment returns to 1 for the repeated heading.
            if (frame_.breakPage(target, r == n - 1)) {
                frame_.alignAll(1);
                head();
            }
        }
        return;
    }

    const records::clsAlarm* alarm = print_.AlarmData;
    int32_t n = alarm ? alarm->DataCount() : 0;
    // Unlike the interval list, the preview cap here depends only on the sample count.
    if (!target.isPrinter() && n > PreviewRows) n = PreviewRows;
    rows.reserve(static_cast<size_t>(std::max(n, 0)) + 1);
    for (int32_t i = 0; i < n; ++i) {
        frame_.letEventsThrough();
        // Samples are numbered from 1; in debug mode gas 4 uses its own decimal count.
        QStringList cells = {QString::number(i + 1),
                             rt::GeneralDate(alarm->DateTimes(static_cast<int>(i))),
                             gas3Text(*alarm, alarm->Value(3, static_cast<int>(i)))};
        if (core::DebugMode)
            cells << core::ValueText(alarm->Value(4, static_cast<int>(i)), decimalsOf(*alarm, 4));
        rows.push_back(cells);
    }
    frame_.fitColumns(target, rows);
    const auto head = [&] {
        frame_.printRow(target, heading);
        PageFrame::rule(target, 1);
        // The heading prints with column 1 aligned 1, and the date cells after it are aligned 0;
        // after a break it is set back to 1 before the heading.
        frame_.ColumnAlign[1] = 0;
    };
    frame_.alignAll(1);
    head();
    for (int32_t i = 0; i < n; ++i) {
        frame_.printRow(target, rows[static_cast<size_t>(i) + 1]);
        // Index 360 is the 361st sample, the alarm moment; the rule only appears on the printer,
        // since a preview stops at 30 rows.
        if (i == AlarmSample) {
            target.CurrentX = 0;
            target.Line(0, target.CurrentY, target.ScaleWidth(), target.CurrentY, 0);
        }
        if (frame_.breakPage(target, i == n - 1)) {
            frame_.ColumnAlign[1] = 1;
            head();
        }
    }
}

}  // namespace printing
