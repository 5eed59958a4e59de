/*
 * Prints the two calibration reports through the shared page frame. Each method first builds every
 * row of its table as text and hands them all to fitColumns, so the column widths are settled
 * before anything is drawn. It then prints from a twentieth of the page's height down. Alignment
 * is set on the frame's ColumnAlign between rows and switched back after each repeated heading.
 * breakPage is asked after each row or pair, with whether it was the last, and a true answer makes
 * the method print the heading again.
 */
#include "printing/CalibrationReports.h"

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "records/ClsHistory.h"
#include "records/GasInfo.h"
#include "records/HeaderField.h"
#include "runtime/Format.h"

namespace printing {

namespace {

using enum core::LogText;

QString res(int id) {
    return platform::LoadResText(id);
}

}  // namespace

void CalibrationReports::printHistory(graph::GraphSurface& target) {
    records::clsHistory r;
    r.setSeqNo(print_.SeqNo);
    r.ReLoad();
    // Eight boundaries as fractions of the page width give seven columns, which fitColumns below
    // may widen.
    frame_.setColumns(target, {0, 0.05, 0.25, 0.40, 0.55, 0.70, 0.85, 1.0});
    // The table's rows, pair by pair, and its headings: the columns are widened first where a
    // cell would not fit.
    const int32_t count = r.DataCount();
    const QStringList heading = {res(TextNo), res(TextDate), QString(), QString()};
    const QStringList continued = {res(TextNo), res(TextDate), QString(),
                                   core::GasCaption(&r, 3, true)};
    // Both headings are measured, so the continued heading's gas caption fits too; calibration i's
    // pair sits at 2 + 2i, the first at rows[2] and rows[3].
    std::vector<QStringList> rows = {heading, continued};
    // A negative DataCount reserves only the two headings, and both loops then run no time.
    rows.reserve(2 + 2 * static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        frame_.letEventsThrough();
        const int index = static_cast<int>(i);
        const int16_t points = r.Points(3, index);
        // A row whose date cannot be read gets an empty date cell; the pair's values share that
        // row's Points.
        rows.push_back({QString::number(i + 1),
                        r.RowDateRead(index) ? rt::GeneralDate(r.Dates(index)) : QString(),
                        res(TextBefore), core::ValueText(r.Before(3, index), points)});
        rows.push_back({QString(), r.GasName(3, index), res(TextAfter),
                        core::ValueText(r.After(3, index), points)});
    }
    frame_.fitColumns(target, rows);
    frame_.alignAll(0);
    target.ForeColor = 0;
    target.CurrentY = target.ScaleHeight() / 20;
    frame_.printRow(target, {res(TextProperty), QString(), res(TextValue)});
    PageFrame::rule(target, 1);
    frame_.blankRow(target);
    frame_.printRow(target, {res(TextSerial), QString(),
                             r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
    frame_.printRow(
        target, {res(TextUser), QString(), r.GasBaseInfo(records::HeaderField::UserID).toText()});
    frame_.printRow(target,
                    {res(TextLastDownload), QString(),
                     records::headerDateText(r, [](rt::OleDate d) { return rt::GeneralDate(d); })});
    frame_.blankRow(target);
    frame_.blankRow(target);
    frame_.alignFirst(4, 1);
    frame_.printRow(target, heading);
    PageFrame::rule(target, 1);
    frame_.blankRow(target);
    // Columns 1 and 2 take alignment 0 for the rows after the heading took alignFirst's.
    frame_.ColumnAlign[1] = frame_.ColumnAlign[2] = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t pair = 2 + 2 * static_cast<size_t>(i);
        frame_.printRow(target, rows[pair]);
        frame_.printRow(target, rows[pair + 1]);
        // On a true answer the continued heading is printed with alignment 1 in columns 1 and 2,
        // then the rows' alignment is put back before the next pair.
        if (frame_.breakPage(target, i == count - 1)) {
            frame_.ColumnAlign[1] = frame_.ColumnAlign[2] = 1;
            frame_.printRow(target, continued);
            frame_.ColumnAlign[1] = frame_.ColumnAlign[2] = 0;
            PageFrame::rule(target, 1);
        }
    }
    PageFrame::rule(target, 4);
    // The surface is left drawing with a width of 1 after the closing rule.
    target.DrawWidth = 1;
}

void CalibrationReports::printLastCalibration(graph::GraphSurface& target) {
    frame_.setColumns(target, {0, 0.05, 0.15, 0.25, 1.0});
    const auto rowAlign = [this] {
        frame_.alignAll(0);
        frame_.ColumnAlign[0] = 1;
    };
    rowAlign();
    target.ForeColor = 0;
    target.CurrentY = target.ScaleHeight() / 20;
    PageFrame::rule(target, 1);
    frame_.blankRow(target);
    const platform::CellTable* table = print_.Table;
    // Without a table, or with one of no rows, a single row of empty cells is built, so cells[0]
    // always exists for the title row.
    const int rows = table ? table->Rows() : 1;
    // The list's first four columns, its title row first; the columns are widened first where
    // a cell would not fit (a long serial number or user ID).
    std::vector<QStringList> cells;
    cells.reserve(static_cast<size_t>(std::max(rows, 1)));
    for (int r = 0; r < std::max(rows, 1); ++r) {
        frame_.letEventsThrough();
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << (table && r < rows && c < table->Cols() ? table->TextMatrix(r, c) : QString());
        cells.push_back(texts);
    }
    frame_.fitColumns(target, cells);
    frame_.alignAll(1);
    frame_.printRow(target, cells[0]);
    rowAlign();
    // Row 0 is the title, so with one row or none this loop prints nothing more.
    for (int r = 1; r < rows; ++r) {
        frame_.printRow(target, cells[static_cast<size_t>(r)]);
        if (frame_.breakPage(target, r == rows - 1)) {
            frame_.alignAll(1);
            frame_.printRow(target, cells[0]);
            PageFrame::rule(target, 1);
            rowAlign();
        }
    }
    PageFrame::rule(target, 4);
    target.DrawWidth = 1;
}

}  // namespace printing
