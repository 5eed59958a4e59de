#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/LogKind.h"
#include "graph/GraphSurface.h"

namespace records {
class clsAlarm;
}  // namespace records

namespace printing {

// The frame every report is printed in: the page header (the title, the report's kind and the
// print time), the columns a table's rows are placed in, and the page breaks. It owns the
// columns, which stay as the last report set them, and the heading its breaks print again at
// the top of each new sheet. The place on the page is the drawing surface's own (its current
// position), as on the printer: a row goes down from there, a break starts the next sheet's
// table a tenth of the width down. Only a printer breaks pages, and never after a table's last
// row; a preview goes on below its bottom. A long table is painted in one go on the window
// thread: after each row, and while a table's cells are measured, the frame tells its owner,
// which lets the window's events through when it is time to.
class PageFrame {
  public:
    // What the frame tells its owner.
    struct Events {
        std::function<void()> letEventsThrough;  // a row done, or a cell measured: a breath
    };
    // What the page header says besides the title, and the face a printer prints it in (the
    // form's own; the preview keeps the face of its surface).
    struct Heading {
        QString kind;
        QString printerFont;
    };
    // The columns of a row: their left edges in twips, and how each column aligns its cells
    // (0 left, 1 centred, 2 right at 80 % of the column, 3 a number right and a word centred,
    // 4 a number or "---" centred and a word left).
    static constexpr size_t Columns = 11;
    std::array<float, Columns> ColumnX{};
    std::array<int32_t, Columns> ColumnAlign{};

    explicit PageFrame(Events events);

    // The kind's words in the page header: " (Interval Trend)"..., or none for a kind without
    // a report. An alarm trend kept at an interval is printed as an interval trend.
    static QString kindTitle(core::LogKind kind, const records::clsAlarm* alarm);

    void setHeading(Heading heading) { heading_ = std::move(heading); }
    // The header at the top of the page; below it, the target's position is at the start of
    // the next line, its font the header's time's (not bold).
    void printHeader(graph::GraphSurface& target) const;
    // One row at the target's position: cell i in column first + i; the position goes down one
    // row (1.1 times a line).
    void printRow(graph::GraphSurface& target, const QStringList& cells, int first = 0) const;
    void blankRow(graph::GraphSurface& target) const;
    // After a data row: on the printer, unless it was the table's last row, a new sheet with
    // the page header when the row reached past 0.95 of the height. Whether it broke.
    bool breakPage(graph::GraphSurface& target, bool lastRow);
    // A rule across the page 30 twips below the position, `width` pixels thick.
    static void rule(graph::GraphSurface& target, int width);

    // Columns first, first + 1... at those fractions of the target's width.
    void setColumns(const graph::GraphSurface& target, std::initializer_list<double> at,
                    size_t first = 0);
    void alignAll(int32_t mode) { ColumnAlign.fill(mode); }
    // The first n columns aligned by mode.
    void alignFirst(size_t n, int32_t mode);
    // Where a column of a table is narrower than its widest cell (and a gap), the columns after
    // it move right by what is missing (never past the printable width), so that no cell
    // reaches the next; columns wide enough stay where they are. `rows` are the cells the
    // table prints, headings included, cell i in column i.
    void fitColumns(const graph::GraphSurface& target, const std::vector<QStringList>& rows);

    // A report building a long table lets the window's events through now and then.
    void letEventsThrough() const;

  private:
    Events events_;
    Heading heading_;
};

}  // namespace printing
