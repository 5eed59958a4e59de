/*
 * Checks the two grid helpers. ReadingCodeColor must give each listed reading code its colour,
 * with and without the shade flag. FillGridRow must write values into one row from a start column
 * and either leave the later cells alone or repeat the last value up to the last column, blanking
 * them when there are no values. It must drop values past the last column and raise a runtime
 * error for a row out of range, a null value, or a start column of 32767 with two values.
 */
#include <gtest/gtest.h>

#include "runtime/Color.h"
#include "runtime/RuntimeError.h"
#include "trendview/GridHelpers.h"

using rt::RGB;
using trendview::FillGridRow;
using trendview::ReadingCodeColor;

// Each code is tried with the shade flag 0, 1 and -1. Most codes give the same colour either way.
// -101 and 0 are coloured only when shaded, and -121, -119, -118, -100, -1 and 5 give 0 either
// way.
TEST(GridHelpers, ReadingCodeColours) {
    const int32_t grey = RGB(128, 128, 128), shadeGrey = RGB(192, 192, 192);
    const struct {
        int32_t code;
        int32_t plain, shaded;
    } cases[] = {
        {-121, 0, 0},
        {-120, grey, grey},
        {-119, 0, 0},
        {-118, 0, 0},
        {-117, RGB(64, 192, 64), RGB(64, 192, 64)},
        {-116, RGB(128, 255, 192), RGB(128, 255, 192)},
        {-115, RGB(255, 64, 64), RGB(255, 64, 64)},
        {-114, RGB(192, 128, 128), RGB(192, 128, 128)},
        {-113, grey, grey},
        {-112, grey, grey},
        {-111, grey, grey},
        {-110, grey, grey},
        {-109, grey, grey},
        {-108, RGB(128, 192, 128), RGB(128, 192, 128)},
        {-107, RGB(255, 64, 64), RGB(255, 64, 64)},
        {-106, RGB(192, 128, 192), RGB(192, 128, 192)},
        {-105, RGB(255, 192, 192), RGB(255, 192, 192)},
        {-104, RGB(255, 0, 0), RGB(255, 0, 0)},
        {-103, RGB(255, 128, 0), RGB(255, 128, 0)},
        {-102, RGB(64, 192, 128), RGB(64, 192, 128)},
        {-101, 0, shadeGrey},
        {-100, 0, 0},
        {-1, 0, 0},
        {0, 0, shadeGrey},
        {5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadingCodeColor(c.code, 0), c.plain) << c.code;
        EXPECT_EQ(ReadingCodeColor(c.code, 1), c.shaded) << c.code;
        EXPECT_EQ(ReadingCodeColor(c.code, -1), c.shaded) << c.code;  // any non-zero is set
    }
}

// Each case starts from a 3-by-10 grid full of "keep" and writes row 1. With fillRest, the values
// a, 2 and 3.5 from column 1 fill columns 1 to 3, then 3.5 repeats through column 9. Twelve values
// from column 1 keep only their first nine.
TEST(GridHelpers, FillGridRowWritesFromItsColumnAndDropsOrRepeats) {
    struct Case {
        const char* name;
        std::vector<rt::Variant> values;
        int startCol;
        bool fillRest;
        QStringList row;  // the row after, columns 0 to 9
    };
    const QString k = "keep";
    const std::vector<Case> cases = {
        {"three values", {"a", 2, 3.5}, 1, false, {k, "a", "2", "3.5", k, k, k, k, k, k}},
        {"the rest takes the last",
         {"a", 2, 3.5},
         1,
         true,
         {k, "a", "2", "3.5", "3.5", "3.5", "3.5", "3.5", "3.5", "3.5"}},
        {"nothing to write, rest blanked", {}, 1, true, {k, "", "", "", "", "", "", "", "", ""}},
        {"nothing to write, nothing changed", {}, 1, false, {k, k, k, k, k, k, k, k, k, k}},
        {"values beyond the last column are dropped",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         1,
         true,
         {k, "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"a start at the column count", {"x"}, 10, true, {k, k, k, k, k, k, k, k, k, k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FlexGrid grid;
        grid.setRows(3);
        grid.setCols(10);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 10; ++col)
                grid.setTextMatrix(row, col, k);
        // Row 1 is the only row written, so rows 0 and 2 must come out unchanged.
        FillGridRow(grid, 1, c.startCol, c.fillRest, c.values);
        QStringList row;
        for (int col = 0; col < 10; ++col)
            row << grid.TextMatrix(1, col);
        EXPECT_EQ(row, c.row);
        // The other rows and the counts stay.
        EXPECT_EQ(grid.TextMatrix(0, 5), k);
        EXPECT_EQ(grid.TextMatrix(2, 5), k);
        EXPECT_EQ(grid.Rows(), 3);
        EXPECT_EQ(grid.Cols(), 10);
    }
}

// The grid has two rows and four columns, so row 5 lies outside it.
TEST(GridHelpers, FillGridRowRefusesWhatCannotBeWritten) {
    platform::FlexGrid grid;
    grid.setRows(2);
    grid.setCols(4);
    // Runs the call and returns the number of the rt::RuntimeError it raised, or 0 when nothing
    // was thrown, so every case compares one number.
    const auto error = [&](const std::function<void()>& call) {
        try {
            call();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(error([&] { FillGridRow(grid, 5, 0, false, {"a"}); }), rt::ErrSubscript);
    EXPECT_EQ(error([&] { FillGridRow(grid, 1, 0, false, {rt::Variant::null()}); }),
              rt::ErrInvalidNull);
    EXPECT_EQ(error([&] { FillGridRow(grid, 1, 32767, false, {"a", "b"}); }), rt::ErrOverflow);
}
