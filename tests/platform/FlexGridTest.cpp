/*
 * Checks the FlexGrid widget through its own properties and through the QTableView and item model
 * it wraps. The model uses the same row and column indices as the grid, fixed cells included.
 * Sizes go in as twips and come out of the view as pixels, and the fixed column is read back from
 * the view's vertical header. With Redraw off, changes send no model signals until Redraw is
 * turned on again; that sends one reset and works out the merged spans. Texts and back colours can
 * come from per-row functions over a block, WordsGiveWay decides what a too-narrow cell shows, and
 * failures are read as rt::RuntimeError numbers through errorNumberOf.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>

#include "platform/gui/FitText.h"
#include "platform/gui/FlexGrid.h"
#include "runtime/Color.h"
#include "runtime/RuntimeError.h"

using namespace platform;

namespace {

// Colours are compared as the packed integers rt::RGB builds. A cell colour of 0 reads as no
// colour of its own, so these are the non-zero values the tests set and expect back.
constexpr int32_t Red = rt::RGB(255, 0, 0);
constexpr int32_t Yellow = rt::RGB(255, 255, 0);
constexpr int32_t White = rt::RGB(255, 255, 255);

// The grid's view is found as a child QTableView. The tests read pixel sizes, spans, hidden rows
// and headers from it, while the grid itself speaks in twips and its own indices.
QTableView* tableOf(FlexGrid& grid) {
    return grid.findChild<QTableView*>();
}

// Reads what the view would be told for a cell, through the model index the view uses. Row and
// column are grid indices with the fixed ones included, since the model has the grid's shape.
QVariant roleData(const FlexGrid& grid, int row, int col, int role) {
    return grid.model()->index(row, col).data(role);
}

Qt::Alignment alignmentOf(const FlexGrid& grid, int row, int col) {
    return roleData(grid, row, col, Qt::TextAlignmentRole).value<Qt::Alignment>();
}

// A grid of the given shape whose every cell holds "r<row>c<col>".
void fill(FlexGrid& grid, int rows, int cols) {
    // Rows and columns are set before any text, since setTextMatrix raises for indices outside the
    // current shape. The loops start at 0, so fixed cells get texts too.
    grid.setRows(rows);
    grid.setCols(cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

// Shown on the offscreen screen at a known size.
void show(FlexGrid& grid, int width, int height) {
    // Processing pending events lets the resize and show take effect, so viewport geometry, header
    // sizes and painted pixels are settled before a test measures them.
    grid.resize(width, height);
    grid.show();
    QApplication::processEvents();
}

// Returns the number of the rt::RuntimeError the action raises, or 0 when it raises none. A case
// that should fail but does not therefore shows up as a mismatch against 0. Other exceptions pass
// through to the test.
int errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const rt::RuntimeError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace

// A new grid has two rows and two columns with one of each fixed, so the current cell starts at
// the only scrolling cell, (1, 1). Column alignment 9 is the default, under which numbers go right
// and other text left.
TEST(FlexGrid, StartsWithOneFixedRowAndColumn) {
    FlexGrid grid;
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_EQ(grid.BackColor(), White);
    EXPECT_EQ(grid.ForeColor(), rt::RGB(0, 0, 0));
    EXPECT_EQ(grid.BackColorFixed(), rt::RGB(224, 224, 224));
    EXPECT_EQ(grid.ColAlignment(1), 9);
    EXPECT_EQ(grid.MergeCells(), 0);
}

// Row 0 and column 0 are the fixed ones here, and the model reports the same 4 by 3 shape, so grid
// and model indices need no offset between them.
TEST(FlexGrid, IndicesCountTheFixedRowsAndColumns) {
    FlexGrid grid;
    fill(grid, 4, 3);
    struct Case {
        int row, col;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "r0c0"},  // the corner
        {0, 2, "r0c2"},  // title row
        {3, 0, "r3c0"},  // row title column
        {3, 2, "r3c2"},  // last scrolling cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(grid.TextMatrix(c.row, c.col), c.text);
        EXPECT_EQ(roleData(grid, c.row, c.col, Qt::DisplayRole).toString(), c.text);
    }
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->columnCount(), 3);

    // The current cell may be a fixed one. Text and setText read and write whichever cell Row and
    // Col name.
    grid.setRow(0);
    grid.setCol(2);
    EXPECT_EQ(grid.Text(), "r0c2");
    grid.setText("Heading");
    EXPECT_EQ(grid.TextMatrix(0, 2), "Heading");
}

// Growing keeps both texts and cell colours at their indices and leaves the new cells empty.
TEST(FlexGrid, GrowingKeepsCellsAndShrinkingDropsThem) {
    FlexGrid grid;
    fill(grid, 3, 3);
    grid.setCell(FlexProperty::BackColor, 2, 2, 2, 2, Red);
    grid.setRows(5);
    grid.setCols(4);
    EXPECT_EQ(grid.TextMatrix(2, 2), "r2c2");
    EXPECT_EQ(grid.TextMatrix(4, 3), "");
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 2, 2), Red);

    // Going down to 2 by 2 drops row 2 and column 2 with their text and colour. Growing back to 3
    // by 3 brings them back empty with colour 0, while (1, 1) inside the kept area is untouched.
    grid.setRows(2);
    grid.setCols(2);
    grid.setRows(3);
    grid.setCols(3);
    EXPECT_EQ(grid.TextMatrix(1, 1), "r1c1");
    EXPECT_EQ(grid.TextMatrix(2, 2), "");
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 2, 2), 0);
}

// Zero rows and columns lower the fixed counts to zero with them. Growing again does not raise
// them back, so they must be set again, here to 2 of 3.
TEST(FlexGrid, FewerRowsThanFixedOnesLowerTheFixedCount) {
    FlexGrid grid;
    grid.setRows(0);
    grid.setCols(0);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.setRows(3);
    grid.setCols(3);
    grid.setFixedRows(2);
    grid.setFixedCols(2);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.FixedCols(), 2);
}

// Indices outside 0..Rows-1 or 0..Cols-1 raise rt::ErrSubscript for reads and writes alike. Column
// -1 means every column for setColWidth and setColAlignment, but -2 still raises. Bad values
// rather than bad indices raise rt::ErrInvalidCall: an unknown property number, alignment 10, a
// negative row count, and more fixed rows than rows.
TEST(FlexGrid, BadIndicesAndValuesRaise) {
    FlexGrid grid;
    fill(grid, 3, 3);
    struct Case {
        const char* what;
        std::function<void()> action;
        int error;
    };
    const Case cases[] = {
        {"TextMatrix row -1", [&] { grid.TextMatrix(-1, 0); }, rt::ErrSubscript},
        {"TextMatrix row Rows", [&] { grid.TextMatrix(3, 0); }, rt::ErrSubscript},
        {"TextMatrix col Cols", [&] { grid.TextMatrix(0, 3); }, rt::ErrSubscript},
        {"set TextMatrix", [&] { grid.setTextMatrix(3, 3, "x"); }, rt::ErrSubscript},
        {"Cell", [&] { grid.Cell(FlexProperty::BackColor, 0, 5); }, rt::ErrSubscript},
        {"setCell", [&] { grid.setCell(FlexProperty::BackColor, 0, 0, 3, 0, Red); },
         rt::ErrSubscript},
        {"ColWidth", [&] { grid.ColWidth(3); }, rt::ErrSubscript},
        {"setColWidth", [&] { grid.setColWidth(-2, 100); }, rt::ErrSubscript},
        {"ColAlignment", [&] { grid.setColAlignment(7, 1); }, rt::ErrSubscript},
        {"RowHeight", [&] { grid.RowHeight(3); }, rt::ErrSubscript},
        {"Row", [&] { grid.setRow(3); }, rt::ErrSubscript},
        {"Col", [&] { grid.setCol(-1); }, rt::ErrSubscript},
        {"RowDate", [&] { grid.RowDate(-1); }, rt::ErrSubscript},
        {"MergeRow", [&] { grid.setMergeRow(3, true); }, rt::ErrSubscript},
        {"ColHidden", [&] { grid.setColHidden(3, true); }, rt::ErrSubscript},
        {"unknown property", [&] { grid.Cell(99, 0, 0); }, rt::ErrInvalidCall},
        {"alignment 10", [&] { grid.setColAlignment(1, 10); }, rt::ErrInvalidCall},
        {"negative Rows", [&] { grid.setRows(-1); }, rt::ErrInvalidCall},
        {"FixedRows above Rows", [&] { grid.setFixedRows(4); }, rt::ErrInvalidCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorNumberOf(c.action), c.error);
    }
}

// Widths are given in twips and turned into pixels at 15 per pixel, rounded to the nearest. So
// 1507 is 100.47 px and becomes 100, and 1508 is 100.53 and becomes 101. Reading back gives pixels
// times 15, so 1508 reads 1515, and 7 twips becomes 0 px and reads 0.
TEST(FlexGrid, ColumnWidthsAreTwipsAtFifteenPerPixel) {
    FlexGrid grid;
    grid.setCols(3);
    QTableView* table = tableOf(grid);
    struct Case {
        int twips, pixels, readBack;
    };
    const Case cases[] = {
        {1500, 100, 1500}, {1507, 100, 1500}, {1508, 101, 1515}, {7, 0, 0}, {8, 1, 15}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        grid.setColWidth(2, c.twips);
        EXPECT_EQ(table->columnWidth(2), c.pixels);
        EXPECT_EQ(grid.ColWidth(2), c.readBack);
    }
    // Column -1 sets every column, the fixed one included. 900 twips is 60 px, and fixed column 0
    // gives that width to the vertical header that forms the frozen area.
    grid.setColWidth(-1, 900);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.ColWidth(col), 900);
    EXPECT_EQ(table->columnWidth(1), 60);
    // The fixed column's width is the width of the frozen area on its left.
    EXPECT_EQ(table->verticalHeader()->width(), 60);

    // Row heights follow the same rule. Fixed row 0 sets the horizontal header's height, so 450
    // twips gives 30 px. 301 twips rounds to 20 px and reads back as 300.
    grid.setRowHeight(0, 450);
    EXPECT_EQ(grid.RowHeight(0), 450);
    EXPECT_EQ(table->horizontalHeader()->height(), 30);
    grid.setRowHeight(1, 301);
    EXPECT_EQ(table->rowHeight(1), 20);
    EXPECT_EQ(grid.RowHeight(1), 300);
}

// With no columns, -1 names an empty set: nothing raises and no column is made.
TEST(FlexGrid, WidthOfEveryColumnOnAGridWithoutColumns) {
    FlexGrid grid;
    grid.setCols(0);
    EXPECT_NO_THROW(grid.setColWidth(-1, 1500));
    EXPECT_EQ(grid.Cols(), 0);
}

// FormatString splits at '|' and writes each part into row 0. It adds columns when there are more
// parts than columns (2 becomes 3) but does not remove any (5 stays 5), and leaves cells outside
// row 0, such as (1, 0), as they were.
TEST(FlexGrid, FormatStringSetsTheHeadings) {
    struct Case {
        int colsBefore;
        const char* format;
        int colsAfter;
    };
    const Case cases[] = {{2, "a|b|c", 3}, {5, "a|b|c", 5}, {1, "Only", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        FlexGrid grid;
        grid.setCols(c.colsBefore);
        grid.setTextMatrix(1, 0, "kept");
        grid.FormatString(c.format);
        EXPECT_EQ(grid.Cols(), c.colsAfter);
        const QStringList parts = QString::fromUtf8(c.format).split('|');
        for (int col = 0; col < parts.size(); ++col)
            EXPECT_EQ(grid.TextMatrix(0, col), parts[col]);
        EXPECT_EQ(grid.TextMatrix(1, 0), "kept");
    }
}

// Clear empties every text, fixed cells too, but keeps the shape, the cell colours and the row
// dates.
TEST(FlexGrid, ClearEmptiesTheTextsAndKeepsTheRest) {
    FlexGrid grid;
    fill(grid, 4, 3);
    grid.setCell(FlexProperty::BackColor, 1, 1, 1, 1, Red);
    grid.setRowDate(2, rt::OleDate(45000.5));
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 3);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid.TextMatrix(r, c), "");
    }
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 1, 1), Red);
    EXPECT_EQ(grid.RowDate(2), rt::OleDate(45000.5));
}

TEST(FlexGrid, CellColoursWithZeroForNone) {
    FlexGrid grid;
    fill(grid, 5, 4);
    // Corners (3, 3) and (1, 2) cover rows 1 to 3 and columns 2 to 3, and every cell outside them
    // reads 0.
    grid.setCell(6, 3, 3, 1, 2, Red);  // corners in any order
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool inRange = r >= 1 && r <= 3 && c >= 2 && c <= 3;
            EXPECT_EQ(grid.Cell(FlexProperty::BackColor, r, c), inRange ? Red : 0) << r << "," << c;
        }
    }
    // What the view paints: the cell's own colour, else the grid's or the fixed cells' colour.
    EXPECT_EQ(roleData(grid, 2, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(roleData(grid, 4, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(roleData(grid, 0, 2, Qt::BackgroundRole).value<QColor>(), QColor(224, 224, 224));

    // Setting 0 removes a cell's own colour, so the view falls back to the grid's white again.
    grid.setCell(FlexProperty::BackColor, 2, 2, 2, 2, 0);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 2, 2), 0);
    EXPECT_EQ(roleData(grid, 2, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // setCellBackColor and CellBackColor act on the current cell named by Row and Col, here (4,
    // 1). They hold the same value Cell reads for that index.
    grid.setRow(4);
    grid.setCol(1);
    grid.setCellBackColor(Yellow);
    EXPECT_EQ(grid.CellBackColor(), Yellow);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 4, 1), Yellow);
    EXPECT_EQ(roleData(grid, 4, 1, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));

    // New grid colours change at once what the view paints for cells without a colour of their
    // own. Scrolling cell (4, 2) takes BackColor, fixed cell (0, 2) takes BackColorFixed, and
    // ForeColor becomes the foreground role.
    grid.setBackColor(rt::RGB(0, 0, 255));
    grid.setBackColorFixed(rt::RGB(0, 128, 0));
    grid.setForeColor(rt::RGB(10, 20, 30));
    EXPECT_EQ(roleData(grid, 4, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(roleData(grid, 0, 2, Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(roleData(grid, 4, 2, Qt::ForegroundRole).value<QColor>(), QColor(10, 20, 30));
}

// Alignment numbers go in threes: 0-2 are left, 3-5 centred and 6-8 right, and within each three
// come top, middle and bottom. So 7 is 2*3+1, right and vertically centred. Cell reports the
// column's alignment for a cell that has none of its own.
TEST(FlexGrid, AlignmentValuesAsTheProgramNumbersThem) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    struct Case {
        int alignment;
        Qt::Alignment expected;
    };
    const Case cases[] = {
        {0, Qt::AlignLeft | Qt::AlignTop},        {1, Qt::AlignLeft | Qt::AlignVCenter},
        {2, Qt::AlignLeft | Qt::AlignBottom},     {3, Qt::AlignHCenter | Qt::AlignTop},
        {4, Qt::AlignHCenter | Qt::AlignVCenter}, {5, Qt::AlignHCenter | Qt::AlignBottom},
        {6, Qt::AlignRight | Qt::AlignTop},       {7, Qt::AlignRight | Qt::AlignVCenter},
        {8, Qt::AlignRight | Qt::AlignBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        grid.setColAlignment(1, c.alignment);
        EXPECT_EQ(grid.ColAlignment(1), c.alignment);
        EXPECT_EQ(alignmentOf(grid, 1, 1), c.expected);
        EXPECT_EQ(grid.Cell(FlexProperty::Alignment, 1, 1), c.alignment);
    }
}

// With the default alignment, text that reads as a number goes right and other text left, both
// vertically centred. The grid keeps its default two columns here, so column 1 is the only
// scrolling one.
TEST(FlexGrid, GeneralAlignmentPutsNumbersRight) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setTextMatrix(1, 1, "12.5");
    grid.setTextMatrix(2, 1, "CO");
    EXPECT_EQ(alignmentOf(grid, 1, 1), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(alignmentOf(grid, 2, 1), Qt::AlignLeft | Qt::AlignVCenter);
}

// A cell's own alignment wins over its column's whatever the order of setting. The block (1..2,
// 1..2) set to 4 keeps it after column 2 is set to 1 later. (3, 2) has no value of its own and
// takes the column's 1, and (4, 1) keeps the 7 that -1 gave every column.
TEST(FlexGrid, ACellsOwnAlignmentWinsOverItsColumns) {
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    grid.setColAlignment(-1, 7);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid.ColAlignment(col), 7);
    grid.setCell(FlexProperty::Alignment, 1, 1, 2, 2, 4);
    grid.setRow(3);
    grid.setCol(3);
    grid.setCellAlignment(0);
    grid.setColAlignment(2, 1);

    EXPECT_EQ(grid.Cell(FlexProperty::Alignment, 1, 2), 4);  // own, set before its column's
    EXPECT_EQ(grid.Cell(FlexProperty::Alignment, 3, 2), 1);  // column
    EXPECT_EQ(grid.Cell(FlexProperty::Alignment, 4, 1), 7);  // every column
    EXPECT_EQ(grid.CellAlignment(), 0);
    EXPECT_EQ(alignmentOf(grid, 2, 2), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(alignmentOf(grid, 3, 2), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(alignmentOf(grid, 3, 3), Qt::AlignLeft | Qt::AlignTop);
}

// Every row holds the same texts, so columns 1-3 hold CO and columns 4-5 hold O2. MergeCells 1
// with rows 0 and 2 marked lets equal neighbours join in those rows only.
TEST(FlexGrid, EqualNeighboursOfAMarkedRowMerge) {
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(6);
    const QStringList texts{"Gas", "CO", "CO", "CO", "O2", "O2"};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col)
            grid.setTextMatrix(row, col, texts[col]);
    }
    grid.setMergeCells(1);
    grid.setMergeRow(0, true);
    grid.setMergeRow(2, true);

    struct Case {
        int row, col, span;
    };
    const Case cases[] = {
        {2, 1, 3}, {2, 2, 3}, {2, 3, 3}, {2, 4, 2},  // a marked scrolling row
        {0, 1, 3}, {0, 5, 2},                        // the marked title row
        {0, 0, 1},                                   // fixed and scrolling never together
        {1, 1, 1}, {3, 2, 1},                        // rows not marked
    };
    // mergedSpan gives the length of the whole run that holds a cell, not just the part to its
    // right, so (2, 2) and (2, 3) report 3 like (2, 1). The view's span is then checked at the
    // run's first column and at an unmarked row.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(grid.mergedSpan(c.row, c.col), c.span);
    }
    QTableView* table = tableOf(grid);
    EXPECT_EQ(table->columnSpan(2, 1), 3);
    EXPECT_EQ(table->columnSpan(1, 1), 1);

    // A changed text merges anew; empty cells never merge.
    grid.setTextMatrix(2, 2, "H2S");
    // H2S at (2, 2) splits the CO run into single cells. Writing CO again makes the run whole at
    // once, and the view reports 3 even at column 3 inside it.
    EXPECT_EQ(grid.mergedSpan(2, 1), 1);
    EXPECT_EQ(grid.mergedSpan(2, 2), 1);
    grid.setTextMatrix(2, 2, "CO");
    EXPECT_EQ(table->columnSpan(2, 3), 3);
    // With both O2 cells emptied, columns 4 and 5 hold equal empty texts, yet they do not join.
    grid.setTextMatrix(2, 4, "");
    grid.setTextMatrix(2, 5, "");
    EXPECT_EQ(grid.mergedSpan(2, 5), 1);

    // Unmarking and remarking the row removes and restores its view span. MergeCells 0 then
    // removes every span, in the title row too.
    grid.setMergeRow(2, false);
    EXPECT_EQ(table->columnSpan(2, 1), 1);
    grid.setMergeRow(2, true);
    EXPECT_EQ(table->columnSpan(2, 1), 3);
    grid.setMergeCells(0);
    EXPECT_EQ(table->columnSpan(2, 1), 1);
    EXPECT_EQ(grid.mergedSpan(0, 1), 1);
}

// With Redraw off, texts and marks make no spans yet. Turning Redraw on works the merges out from
// the final texts, so the three Calibration cells in row 1 join.
TEST(FlexGrid, MergesAppearWhenRedrawIsTurnedOn) {
    FlexGrid grid;
    grid.setMergeCells(1);
    grid.setRedraw(false);
    grid.setRows(3);
    grid.setCols(4);
    grid.setMergeRow(1, true);
    for (int col = 1; col < 4; ++col)
        grid.setTextMatrix(1, col, "Calibration");
    grid.setRedraw(true);
    EXPECT_EQ(tableOf(grid)->columnSpan(1, 1), 3);
}

// A hidden column keeps its width in twips, so showing it again gives the same 100 px. Hiding
// fixed column 0 hides the vertical header that stands for it, and showing it gives that header
// the column's width back.
TEST(FlexGrid, HiddenColumns) {
    FlexGrid grid;
    grid.setCols(4);
    grid.setColWidth(-1, 1500);
    QTableView* table = tableOf(grid);
    grid.setColHidden(2, true);
    EXPECT_TRUE(grid.ColHidden(2));
    EXPECT_TRUE(table->isColumnHidden(2));
    EXPECT_FALSE(table->isColumnHidden(3));
    EXPECT_EQ(grid.ColWidth(2), 1500);  // keeps its width for when it shows again
    grid.setColHidden(2, false);
    EXPECT_FALSE(table->isColumnHidden(2));
    EXPECT_EQ(table->columnWidth(2), 100);

    // A hidden fixed column leaves the frozen area.
    grid.setColHidden(0, true);
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    grid.setColHidden(0, false);
    EXPECT_EQ(table->verticalHeader()->width(), 100);
}

// With Redraw off, no model signal of any kind is sent, whatever the changes. Turning it on sends
// one modelReset and no dataChanged. The view then has the final 150 rows, 1200 twips as 80 px,
// and row 0 hidden in the body, since the title row is shown in the horizontal header.
TEST(FlexGrid, RedrawOffBatchesIntoOneReset) {
    FlexGrid grid;
    const QAbstractItemModel* model = grid.model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QSignalSpy rowInserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy colInserts(model, &QAbstractItemModel::columnsInserted);
    QSignalSpy rowRemovals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

    grid.setRedraw(false);
    EXPECT_FALSE(grid.Redraw());
    fill(grid, 200, 8);
    grid.setRows(150);
    grid.setCell(FlexProperty::BackColor, 1, 1, 5, 5, Red);
    grid.setColAlignment(-1, 4);
    grid.setColWidth(-1, 1200);
    grid.setMergeCells(1);
    grid.setMergeRow(3, true);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rowInserts.count(), 0);
    EXPECT_EQ(colInserts.count(), 0);
    EXPECT_EQ(rowRemovals.count(), 0);
    EXPECT_EQ(layouts.count(), 0);

    grid.setRedraw(true);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    QTableView* table = tableOf(grid);
    EXPECT_EQ(table->verticalHeader()->count(), 150);
    EXPECT_EQ(table->columnWidth(3), 80);
    EXPECT_TRUE(table->isRowHidden(0));

    // Setting Redraw on again sends nothing. From then on each change sends its own dataChanged
    // for just the changed cell, here (4, 4).
    grid.setRedraw(true);  // already on: nothing more
    grid.setTextMatrix(4, 4, "one");
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model->index(4, 4));
}

// 56051 scrolling rows below one fixed row, filled with Redraw off. All texts and row dates land,
// and the view gets every row once Redraw is on.
TEST(FlexGrid, FillsAFullDataTableWithRedrawOff) {
    FlexGrid grid;
    show(grid, 640, 480);
    grid.setRedraw(false);
    grid.setRows(56051 + 1);
    grid.setCols(8);
    for (int row = 1; row <= 56051; ++row) {
        for (int col = 0; col < 8; ++col)
            grid.setTextMatrix(row, col, QString::number(row * 8 + col));
        grid.setRowDate(row, rt::OleDate(40000 + row / 1440.0));
    }
    grid.setRedraw(true);
    EXPECT_EQ(grid.TextMatrix(56051, 7), QString::number(56051 * 8 + 7));
    EXPECT_EQ(tableOf(grid)->verticalHeader()->count(), 56052);
    // TopRow is held back so the last row ends the view, and BottomRow then reports row 56051
    // itself.
    grid.setTopRow(56051);
    EXPECT_EQ(grid.BottomRow(), 56051);
}

// Each column is 100 px and each row 20 px, so cellAt can be worked by hand from the top-left of
// the scrolling area.
TEST(FlexGrid, MouseRowAndColFromAPoint) {
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(4);
    grid.setColWidth(-1, 1500);  // 100 px
    for (int row = 0; row < 4; ++row)
        grid.setRowHeight(row, 300);  // 20 px
    show(grid, 600, 200);
    QTableView* table = tableOf(grid);
    // The scrolling cells start where the frozen title row and row title column end.
    const QPoint body = table->viewport()->mapTo(&grid, QPoint(0, 0));
    const QPoint frozen = body - QPoint(100, 20);
    struct Case {
        QPoint point;
        int row, col;
    };
    // Worked example: body + (150, 45) lies 1 column and 2 rows into the scrolling cells, which is
    // column 2 and row 3. Points left of the body fall in fixed column 0. y 65 is past row 3, the
    // last, and x 350 past column 3, so each gives -1. A point outside the grid gives -1 for both.
    const Case cases[] = {
        {frozen + QPoint(5, 5), 0, 0},  {frozen + QPoint(250, 10), 0, 2},
        {body + QPoint(5, 5), 1, 1},    {body + QPoint(150, 45), 3, 2},
        {body + QPoint(-50, 25), 2, 0}, {body + QPoint(50, 65), -1, 1},
        {body + QPoint(350, 5), 1, -1}, {QPoint(-5, -5), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(grid.cellAt(c.point), std::make_pair(c.row, c.col));
    }

    QSignalSpy presses(&grid, &FlexGrid::mousePressed);
    QSignalSpy clicks(&grid, &FlexGrid::clicked);
    // The click at (150, 45) in the viewport lands on the same cell (3, 2). mousePressed is
    // emitted once with 3 as its second argument, and the current cell moves there.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(150, 45));
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), 2);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0).at(1).toInt(), 3);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid.Row(), 3);  // a click moves the current cell
    EXPECT_EQ(grid.Col(), 2);

    // Moving over the horizontal header, which shows the fixed row, reports row 0. x 150 in the
    // header's viewport is still column 2.
    QTest::mouseMove(table->horizontalHeader()->viewport(), QPoint(150, 10));
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 2);
}

// Rows are 20 px. whole counts the rows fully visible in the viewport and partly those at least
// partly visible; the fixed row sits in the header outside it. BottomRow is the last row at least
// partly shown, so with TopRow 1 it equals partly.
TEST(FlexGrid, TopRowAndBottomRow) {
    FlexGrid grid;
    grid.setRows(101);
    for (int row = 0; row < 101; ++row)
        grid.setRowHeight(row, 300);  // 20 px
    show(grid, 300, 200);
    QTableView* table = tableOf(grid);
    const int viewport = table->viewport()->height();
    const int whole = viewport / 20;
    const int partly = (viewport + 19) / 20;

    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.BottomRow(), partly);
    grid.setTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    EXPECT_EQ(grid.BottomRow(), 10 + partly - 1);
    // A TopRow past the end is held to 101 - whole, the first row that still lets row 100 end the
    // view fully shown. A TopRow of 0, the fixed row, is raised to 1.
    grid.setTopRow(1000);
    EXPECT_EQ(grid.TopRow(), 101 - whole);
    EXPECT_EQ(grid.BottomRow(), 100);
    grid.setTopRow(0);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST(FlexGrid, ProgramMovesOfTheCurrentCellDoNotScroll) {
    FlexGrid grid;
    grid.setRows(101);
    show(grid, 300, 200);
    // setRow moves the view's current index to row 90 but leaves the view where it is, so TopRow
    // stays 1.
    grid.setRow(90);
    grid.setCol(1);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(tableOf(grid)->currentIndex(), grid.model()->index(90, 1));
}

TEST(FlexGrid, OneDatePerRow) {
    FlexGrid grid;
    grid.setRows(4);
    const rt::OleDate date = *rt::OleDate::fromCivil(2024, 3, 1, 12, 30, 0);
    // Rows have no date until one is set and read as rt::OleDate(). Shrinking and regrowing drops
    // the dates of the removed rows.
    grid.setRowDate(2, date);
    EXPECT_EQ(grid.RowDate(2), date);
    EXPECT_EQ(grid.RowDate(1), rt::OleDate());
    grid.setRows(2);
    grid.setRows(4);
    EXPECT_EQ(grid.RowDate(2), rt::OleDate());
}

TEST(FlexGrid, MousePointerZeroIsTheDefaultAndNinetyNineTheIcon) {
    FlexGrid grid;
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    grid.setMouseIcon(icon);
    // MousePointer 99 puts the icon from setMouseIcon on the viewport as a bitmap cursor, and 0
    // returns to the arrow.
    grid.setMousePointer(99);
    EXPECT_EQ(grid.MousePointer(), 99);
    EXPECT_EQ(tableOf(grid)->viewport()->cursor().shape(), Qt::BitmapCursor);
    grid.setMousePointer(0);
    EXPECT_EQ(tableOf(grid)->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(FlexGrid, PictureOfAFilledGrid) {
    FlexGrid grid;
    grid.setRedraw(false);
    grid.setRows(12);
    grid.setCols(7);
    // There are two fixed rows. Row 0 holds group titles that merge where equal, such as Time over
    // columns 1-2 and Gas over 3-5, and row 1 holds the column names. Row 6 is marked, so its six
    // Calibration cells join into one.
    grid.setFixedRows(2);
    grid.setMergeCells(1);
    grid.setMergeRow(0, true);
    grid.setMergeRow(6, true);
    const QStringList groups{"", "Time", "Time", "Gas", "Gas", "Gas", "Alarm"};
    const QStringList names{"No.", "Date", "Time", "CO", "H2S", "O2", "Alarm"};
    for (int col = 0; col < 7; ++col) {
        grid.setTextMatrix(0, col, groups[col]);
        grid.setTextMatrix(1, col, names[col]);
    }
    for (int row = 2; row < 12; ++row) {
        grid.setTextMatrix(row, 0, QString::number(row - 1));
        grid.setTextMatrix(row, 1, "2024/03/01");
        // Zero-padded to two digits, so row 2 shows 12:02:00.
        grid.setTextMatrix(row, 2, QStringLiteral("12:%1:00").arg(row, 2, 10, QLatin1Char('0')));
        grid.setTextMatrix(row, 3, QString::number(row * 3));
        grid.setTextMatrix(row, 4, QStringLiteral("0.%1").arg(row));
        grid.setTextMatrix(row, 5, "20.9");
        grid.setTextMatrix(row, 6, row == 4 ? "High" : "");
    }
    for (int col = 1; col < 7; ++col)
        grid.setTextMatrix(6, col, "Calibration");
    // Column -1 first, then column 0, so every column is 80 px and the fixed column 40 px.
    // Alignment 4 centres the texts, which keeps the left margins of the cells free of text pixels
    // for the checks below.
    grid.setColWidth(-1, 1200);
    grid.setColWidth(0, 600);
    grid.setColAlignment(-1, 4);
    grid.setCell(FlexProperty::BackColor, 4, 3, 4, 6, Red);
    grid.setCell(FlexProperty::BackColor, 8, 5, 8, 5, Yellow);
    grid.setRedraw(true);
    show(grid, 560, 300);

    const QImage picture = grid.grab().toImage();
    const QString folder = QCoreApplication::applicationDirPath() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The picture is written next to the test program, in a pictures folder made on demand.
    EXPECT_TRUE(picture.save(folder + "/flexgrid.png"));

    QTableView* table = tableOf(grid);
    EXPECT_EQ(table->columnSpan(6, 1), 6);
    EXPECT_EQ(grid.mergedSpan(0, 3), 3);
    // body is the top-left of row 2, column 1 in the picture. Red: 2 columns of 80 px right and 2
    // rows down gives (4, 3), inside the block set on row 4. Yellow: 4 columns and 6 rows gives
    // (8, 5).
    const QPoint body = table->viewport()->mapTo(&grid, QPoint(0, 0));
    const int rowHeight = table->rowHeight(2);
    // Left margin of a red cell of row 4 (the third scrolling row), of the yellow cell, and
    // of a fixed cell.
    const QPoint red = body + QPoint(80 * 2 + 3, rowHeight * 2 + rowHeight / 2);
    const QPoint yellow = body + QPoint(80 * 4 + 3, rowHeight * 6 + rowHeight / 2);
    EXPECT_EQ(picture.pixelColor(red), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(yellow), QColor(Qt::yellow));
    // 37 px left of the body lies in the 40 px fixed column at row 2, and 3 px above it lies in
    // fixed row 1 at column 1. Both show BackColorFixed.
    EXPECT_EQ(picture.pixelColor(body + QPoint(-37, 3)), QColor(224, 224, 224));
    EXPECT_EQ(picture.pixelColor(body + QPoint(3, -3)), QColor(224, 224, 224));
}

// Texts given by a function of the row are made once, when first read, and read as any text.
TEST(FlexGrid, TextsFromASourceAreMadeWhenFirstRead) {
    FlexGrid grid;
    fill(grid, 6, 3);
    show(grid, 300, 200);
    std::vector<int> made;
    grid.setRedraw(false);
    // The source covers column 1 from row 1 to row 4, and setting it calls nothing yet. Reading
    // (2, 1) twice calls it once, for row 2 only.
    grid.setTextSource(1, 1, 4, [&made](int row) {
        made.push_back(row);
        return QStringLiteral("made%1").arg(row);
    });
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(grid.TextMatrix(2, 1), "made2");
    EXPECT_EQ(grid.TextMatrix(2, 1), "made2");
    EXPECT_EQ(made, std::vector<int>{2});
    // Rows outside the source keep their own texts; the view reads the same texts.
    EXPECT_EQ(grid.TextMatrix(0, 1), "r0c1");
    EXPECT_EQ(grid.TextMatrix(5, 1), "r5c1");
    EXPECT_EQ(roleData(grid, 3, 1, Qt::DisplayRole).toString(), "made3");
    grid.setRedraw(true);
    QApplication::processEvents();

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<QString> column;  // rows 0..rows-1 of column 1 afterwards
    };
    // Setting a cell replaces only that row's text from the source. Dropping rows 3-5 takes their
    // part of the source with them, so they come back empty. Clear empties the source rows too. A
    // second source on rows 3-5 takes those rows over, while rows 1-2 keep the first.
    const std::vector<Case> cases = {
        {"a cell set",
         [&] { grid.setTextMatrix(4, 1, "own"); },
         {"r0c1", "made1", "made2", "made3", "own", "r5c1"}},
        {"rows dropped and added",
         [&] {
             grid.setRows(3);
             grid.setRows(6);
         },
         {"r0c1", "made1", "made2", "", "", ""}},
        {"cleared", [&] { grid.Clear(); }, {"", "", "", "", "", ""}},
        {"another source",
         [&] { grid.setTextSource(1, 3, 5, [](int row) { return QString::number(-row); }); },
         {"r0c1", "made1", "made2", "-3", "-4", "-5"}},
    };
    // Each case starts again from a filled 6 by 3 grid with the source set afterwards on column 1,
    // rows 1-4. fill comes first because setting a text replaces the source's text for that cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(grid, 6, 3);
        grid.setTextSource(1, 1, 4, [](int row) { return QStringLiteral("made%1").arg(row); });
        EXPECT_EQ(grid.TextMatrix(2, 1), "made2");
        c.change();
        std::vector<QString> column;
        for (int r = 0; r < grid.Rows(); ++r)
            column.push_back(grid.TextMatrix(r, 1));
        EXPECT_EQ(column, c.column);
    }
    // A range ending at row 9, beyond the grid's six rows, is refused with error number 9.
    EXPECT_EQ(errorNumberOf([&] { grid.setTextSource(1, 1, 9, {}); }), 9);
}

// Colours and alignments of dropped rows are gone, also when the grid grows again, and setting
// a block keeps the cells around it.
TEST(FlexGrid, CellPropertiesGoWithTheirRows) {
    FlexGrid grid;
    fill(grid, 8, 4);
    // Red fills rows 1-7 in every column and alignment 7 covers rows 2-6, columns 1-2. Then a
    // block of 0 clears the colour of rows 3-4, columns 1-2, while the cells around it stay red.
    grid.setCell(FlexProperty::BackColor, 1, 0, 7, 3, Red);
    grid.setCell(FlexProperty::Alignment, 2, 1, 6, 2, 7);
    grid.setCell(FlexProperty::BackColor, 3, 1, 4, 2, 0);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 3, 0), Red);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 3, 1), 0);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 4, 2), 0);
    EXPECT_EQ(grid.Cell(FlexProperty::BackColor, 4, 3), Red);
    // Shrinking to 4 by 3 and growing back keeps rows 1-3 and columns 0-2. Of those, red stays
    // except where the block cleared it in row 3, and alignment 7 stays in rows 2-3, columns 1-2.
    // Every other cell returns to no colour and the default alignment 9.
    grid.setRows(4);
    grid.setCols(3);
    grid.setRows(8);
    grid.setCols(4);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool kept = r >= 1 && r <= 3 && c <= 2 && !(r == 3 && c >= 1);
            EXPECT_EQ(grid.Cell(FlexProperty::BackColor, r, c), kept ? Red : 0) << r << "," << c;
            const bool aligned = r >= 2 && r <= 3 && c >= 1 && c <= 2;
            EXPECT_EQ(grid.Cell(FlexProperty::Alignment, r, c), aligned ? 7 : 9) << r << "," << c;
        }
}

// Colours given by a function of the row are read as any cell's colour, where a cell has none
// of its own; whatever changes the block afterwards leaves every other cell as it was.
TEST(FlexGrid, ColoursFromASourceReadAsTheCellsOwn) {
    FlexGrid grid;
    // byRow gives red to even rows and 0, no colour, to odd ones. setBackColorSource takes the
    // first row, first column, last row and last column, so below it covers rows 1-4, columns 1-2.
    const auto byRow = [](int row) { return row % 2 == 0 ? Red : 0; };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::vector<int32_t>> colours;  // rows 0..5, columns 0..3 afterwards
    };
    const int32_t R = Red, Y = Yellow;
    // As given, rows 2 and 4 are red in columns 1-2, and the yellow at (2, 1) has given way. Cells
    // set afterwards override the source for themselves alone. Setting the whole grid to 0 removes
    // colours and source. Dropped rows or columns lose their part. A second source takes over only
    // its own block, so (4, 1) stays red.
    const std::vector<Case> cases = {
        {"as given",
         [] {},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, R, R, 0}, {0, 0, 0, 0}, {0, R, R, 0}, {Y, 0, 0, 0}}},
        {"a cell of the block set, another cleared",
         [&] {
             grid.setCell(FlexProperty::BackColor, 3, 1, 3, 1, Y);
             grid.setCell(FlexProperty::BackColor, 2, 2, 2, 2, 0);
         },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, R, 0, 0}, {0, Y, 0, 0}, {0, R, R, 0}, {Y, 0, 0, 0}}},
        {"the whole grid set",
         [&] { grid.setCell(FlexProperty::BackColor, 0, 0, 5, 3, 0); },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"rows dropped and added",
         [&] {
             grid.setRows(3);
             grid.setRows(6);
         },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, R, R, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"columns dropped and added",
         [&] {
             grid.setCols(2);
             grid.setCols(4);
         },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, R, 0, 0}, {0, 0, 0, 0}, {0, R, 0, 0}, {Y, 0, 0, 0}}},
        {"another source",
         [&] { grid.setBackColorSource(3, 2, 5, 3, [](int) { return Yellow; }); },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, R, R, 0}, {0, 0, Y, Y}, {0, R, Y, Y}, {Y, 0, Y, Y}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Going down to one row drops every row that carries colours or a source from the case
        // before. fill then sets the shape and texts again.
        grid.setRows(1);
        fill(grid, 6, 4);
        grid.setCell(FlexProperty::BackColor, 2, 1, 2, 1, Yellow);  // gives way to the source
        grid.setCell(FlexProperty::BackColor, 5, 0, 5, 0, Yellow);  // outside it
        grid.setBackColorSource(1, 1, 4, 2, byRow);
        c.change();
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(grid.Cell(FlexProperty::BackColor, r, col),
                          c.colours[static_cast<size_t>(r)][static_cast<size_t>(col)])
                    << r << "," << col;
    }
    // What the view paints.
    grid.setRows(1);
    fill(grid, 6, 4);
    grid.setBackColorSource(1, 1, 4, 2, byRow);
    // Where the source gives 0, the view paints the grid's white, as for a cell with no colour.
    EXPECT_EQ(roleData(grid, 2, 1, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(roleData(grid, 3, 1, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(errorNumberOf([&] { grid.setBackColorSource(1, 1, 9, 2, byRow); }), 9);
}

// A text too wide for its room gives way by its words: those before its first number, then
// those after its last; the digits, and words between numbers, always stay.
TEST(WordsGiveWay, TheNumbersStayWhole) {
    // Each character counts as 10 px, so a text of n characters needs 10n. Remaining 140 Days is
    // 18 characters, so 180 px.
    const auto tenPerCharacter = [](const QString& text) { return 10 * int(text.size()); };
    const struct {
        QString text;
        int room;
        QString shown;
    } cases[] = {
        {"Remaining 140 Days", 180, "Remaining 140 Days"},
        {"Remaining 140 Days", 179, "140 Days"},
        {"Remaining 140 Days", 79, "140"},
        {"Remaining 140 Days", 20, "140"},  // too narrow even so: left to the usual eliding
        {"残り 140 日", 60, "140 日"},
        {"QM-73 Interval Trend", 100, "QM-73"},
        {"5 Jan 2026 21:36:00", 100, "5 Jan 2026 21:36:00"},
        {"Now", 10, "Now"},
        {"Remaining 140 Days", 0, "Remaining 140 Days"},
    };
    // At 179 px, the word before 140 gives way, leaving 140 Days at 80 px; at 79 px, the word
    // after goes too, leaving 140 at 30 px. In the Japanese text, 8 characters need 80 px, and
    // dropping the first word gives 60. A word holding digits, such as QM-73, counts as a number.
    // In the date every word is a number or sits between numbers, so all of it stays. Now has no
    // number and stays, and a room of 0 leaves any text unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.text).arg(c.room).toStdString());
        EXPECT_EQ(WordsGiveWay(c.text, c.room, tenPerCharacter), c.shown);
    }
}

// In a grid, the cell that is too narrow shows the number whole; the grid paints what it says
// it shows.
TEST(FlexGrid, ACellTooNarrowForItsTextShowsItsNumberWhole) {
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(2);
    for (int row : {2, 3})
        grid.setTextMatrix(row, 1, "Remaining 140 Days");
    const QFontMetrics metrics(grid.font());
    const int whole = metrics.horizontalAdvance("Remaining 140 Days");
    show(grid, 400, 120);
    // The width goes in twips, at 15 per pixel. 40 px more than the text needs shows it whole.
    // Taking away half the width of Remaining and its space leaves too little room, so ShownText
    // drops the leading word.
    grid.setColWidth(1, (whole + 40) * 15);
    EXPECT_EQ(grid.ShownText(2, 1), "Remaining 140 Days");
    grid.setColWidth(1, (whole - metrics.horizontalAdvance("Remaining ") / 2) * 15);
    EXPECT_EQ(grid.ShownText(2, 1), "140 Days");
    // What is painted is the text shown: the same pixels as a cell holding just that.
    grid.setTextMatrix(3, 1, "140 Days");
    QApplication::processEvents();
    const QImage picture = grid.grab().toImage();
    QTableView* table = tableOf(grid);
    const QRect cell = table->visualRect(grid.model()->index(2, 1))
                           .translated(table->viewport()->mapTo(&grid, QPoint(0, 0)));
    // Row 2's cell must match row 3's, which holds the shorter text itself, pixel for pixel. It
    // must also differ from the empty row 1 above, which shows that the comparison can fail.
    EXPECT_TRUE(picture.copy(cell) == picture.copy(cell.translated(0, table->rowHeight(2))));
    EXPECT_FALSE(picture.copy(cell) == picture.copy(cell.translated(0, -table->rowHeight(2))));
}
