// The page frame driven alone, on a recording surface: its header with the heading it was
// given, its rows, its breaks and its columns, with no print form around it.
#include <gtest/gtest.h>

#include "printing/PageFrame.h"
#include "records/ClsAlarm.h"
#include "runtime/Format.h"
#include "tests/printing/PrintRig.h"

namespace {

using printing::PageFrame;
using testsupport::RecordingSurface;
using Call = RecordingSurface::Call;

// A printer page of 11 000 x 15 000 twips (100 twips a character, 200 a line) and a frame
// that counts its breaths.
struct FrameRig {
    rt::FixedClock clock{*rt::OleDate::fromCivil(2026, 7, 1, 9, 30, 15)};
    RecordingSurface page;
    int breaths = 0;
    PageFrame frame{{[this] { ++breaths; }}};

    FrameRig() {
        testsupport::printerPage(page);
        frame.setHeading({QStringLiteral(" (Power Event)"), QStringLiteral("Mono")});
        frame.setColumns(page, {0, 0.5});
    }
    // A table of `rows` rows from `top` down, each row followed by its break; the rows after
    // which the frame broke.
    std::vector<int> table(int rows, double top) {
        page.CurrentY = top;
        std::vector<int> brokeAfter;
        for (int i = 1; i <= rows; ++i) {
            frame.printRow(page, {QString::number(i), QStringLiteral("x")});
            if (frame.breakPage(page, i == rows)) brokeAfter.push_back(i);
        }
        return brokeAfter;
    }
    const Call* textOn(const std::vector<Call>& calls, const QString& text) const {
        for (const Call& c : calls)
            if (c.kind == Call::Text && c.text == text) return &c;
        return nullptr;
    }
};

TEST(PageFrameAlone, ATableBreaksOntoSheetsThatEachStartWithItsHeading) {
    FrameRig rig;
    // From 1000 down a row is 220: past 0.95 * 15 000 after row 61; from a tenth of the width
    // (1100) after 60 rows more. Row 181 reaches past the bottom too, but it is the last.
    EXPECT_EQ(rig.table(181, 1000), (std::vector<int>{61, 121}));
    EXPECT_EQ(rig.breaths, 181);  // one after every row
    const auto pages = rig.page.pages();
    ASSERT_EQ(pages.size(), 3u);
    const QString time = rt::GeneralDate(*rt::OleDate::fromCivil(2026, 7, 1, 9, 30, 15));
    for (size_t p = 1; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        ASSERT_GE(pages[p].size(), 4u);
        EXPECT_EQ(pages[p][0].text, "QM-73 Data Logger");
        EXPECT_EQ(pages[p][0].fontName, "Mono");
        EXPECT_EQ(pages[p][1].text, " (Power Event)");
        EXPECT_EQ(pages[p][2].text, time);
        // The continued table starts a tenth of the width down, in its columns.
        const Call* first = rig.textOn(pages[p], QString::number(p == 1 ? 62 : 122));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->from, QPointF(0, 1100));
        EXPECT_EQ(rig.textOn(pages[p], QStringLiteral("x"))->from.x(), 5500);
    }
}

TEST(PageFrameAlone, APreviewNeverBreaksAndKeepsItsFace) {
    FrameRig rig;
    rig.page.printer = false;
    rig.page.setFontName(QStringLiteral("Serif"));
    rig.frame.printHeader(rig.page);
    EXPECT_EQ(rig.page.FontName(), "Serif");  // the printer's face is the printer's only
    EXPECT_TRUE(rig.table(181, 1000).empty());
    EXPECT_TRUE(rig.page.of(Call::NewPage).empty());
    EXPECT_EQ(rig.breaths, 181);  // the window's events go through all the same
    EXPECT_DOUBLE_EQ(rig.page.CurrentY, 1000 + 181 * 220.0);
}

TEST(PageFrameAlone, NarrowColumnsWidenAndPushTheOthersRightUpToTheEdge) {
    const struct {
        const char* name;
        QStringList row;
        std::array<float, 4> columns;  // after fitting, from 0, 1000, 2000, 3000
    } cases[] = {
        // 14 characters and a gap of two are 1600: the columns after the first move 600.
        {"one narrow", {"aaaaaaaaaaaaaa", "b", "c"}, {0, 1600, 2600, 3600}},
        {"all wide enough", {"a", "b", "c"}, {0, 1000, 2000, 3000}},
        // Never past the printable width.
        {"past the edge", {QString(120, 'a'), "b", "c"}, {0, 11000, 11000, 11000}},
        // An empty cell takes no room; the last column's right edge moves with it.
        {"the second", {"", "bbbbbbbbbb", "c"}, {0, 1000, 2200, 3200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRig rig;
        rig.frame.setColumns(rig.page, {0, 1000 / 11000.0, 2000 / 11000.0, 3000 / 11000.0});
        rig.frame.fitColumns(rig.page, {{"No", "", ""}, c.row});
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_NEAR(rig.frame.ColumnX[i], c.columns[i], 0.01) << i;
        EXPECT_EQ(rig.breaths, 2);  // one for each row measured
    }
}

TEST(PageFrameAlone, TheKindsWordsInTheHeader) {
    records::clsAlarm kept;
    kept.setGasBaseInfo(7, 2);  // an alarm trend kept at an interval
    records::clsAlarm alarm;
    EXPECT_EQ(PageFrame::kindTitle(core::LogKind::AlarmTrend, &kept), " (Interval Trend)");
    EXPECT_EQ(PageFrame::kindTitle(core::LogKind::AlarmTrend, &alarm), " (Alarm Trend)");
    EXPECT_EQ(PageFrame::kindTitle(core::LogKind::AlarmTrend, nullptr), " (Alarm Trend)");
    EXPECT_EQ(PageFrame::kindTitle(core::LogKindOf(0), nullptr), "");
}

}  // namespace
