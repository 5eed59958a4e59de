/*
 * Tests the data page's browse graph: how the trendview handlers fill a graph::uclZvdGraph from
 * interval and alarm records. GraphPage builds the graph on a recording surface, with seven check
 * boxes and a zoom list wired to chkBrowse_Click and cmbBrowse_Click. makeTrend fills an interval
 * record whose gas 3 follows the given values a minute apart. The tests check rounding and
 * clipping of values, the shrinking of unchanged runs, the cap on kept samples and its caption,
 * event marks, titles, the zoom list, box visibility under debug mode, and when the handlers
 * redraw.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <bit>
#include <limits>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "graph/TrendFill.h"
#include "mainwindow/common/Controls.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "tests/support/GlobalsSnapshot.h"
#include "tests/support/RecordingSurface.h"
#include "trendview/BrowseGraph.h"

using graph::FifthGasValue;
using graph::FullScaleValue;
using graph::GapValue;
using trendview::GraphSource;
using trendview::GraphView;
using trendview::ValidSampleCount;

namespace {

// Sample times a minute apart from one fixed start at 10:00:00, so minute(30) falls at 10:30:00 as
// the captions expect.
rt::OleDate minute(int i) {
    return rt::OleDate::fromCivil(2024, 5, 31, 10, 0, 0)->addSeconds(qint64(i) * 60);
}

// The graph of the data page with its boxes and zoom list, wired as the page wires them: a
// change of a value runs its handler.
struct GraphPage {
    // Declared first, so it is constructed before and destroyed after every other member.
    testsupport::GlobalsSnapshot globals;
    QWidget page;
    mainwindow::ControlRegistry registry;
    // Built from registry, which is declared above it and so is constructed first.
    mainwindow::ControlFactory factory{registry};
    // Handed to the graph as its surface on the next line; the raw pointer is kept only to read
    // what was drawn.
    testsupport::RecordingSurface* picture = new testsupport::RecordingSurface;
    // Parented to page, so the graph, and the surface it owns, are destroyed with the page.
    graph::uclZvdGraph* graph =
        new graph::uclZvdGraph(std::unique_ptr<graph::GraphSurface>(picture), &page);
    mainwindow::ControlArray<QCheckBox> chkBrowse;
    QComboBox* cmbBrowse = new QComboBox(&page);
    int zoomClicks = 0;
    // Whether the handlers draw the graph (false: its owner draws it once later).
    bool drawn = true;

    GraphPage() {
        // Seven boxes: 0 to 4 switch the gases' series, 5 the event marks and 6 the cursor, as the
        // tests below use them.
        chkBrowse.make(factory, &page, "chkBrowse", 7);
        graph->resize(600, 400);
        // Each box's toggled signal runs the handler with its own index; page as context drops the
        // connections when the page goes.
        for (int i = 0; i < 7; ++i)
            QObject::connect(chkBrowse[i], &QCheckBox::toggled, &page,
                             [this, i] { trendview::chkBrowse_Click(view(), i, drawn); });
        // Connected before any show, so the handler also runs when ShowBrowseGraph fills and
        // selects the list; zoomClicks counts these runs, one after a show.
        QObject::connect(cmbBrowse, &QComboBox::currentIndexChanged, &page, [this] {
            ++zoomClicks;
            trendview::cmbBrowse_Click(view(), drawn);
        });
    }
    // A fresh GraphView on each call, built from the current boxes and list, so the handlers
    // always see the page's present widgets.
    GraphView view() {
        std::array<QCheckBox*, 7> boxes{};
        for (int i = 0; i < 7; ++i)
            boxes[static_cast<size_t>(i)] = chkBrowse[i];
        return {*graph, boxes, cmbBrowse};
    }
    // The first number picks the kind of trend: 1 with the interval record here, 2 with the alarm
    // record below; the other record is null.
    void show(const records::clsInterval& r) {
        trendview::ShowBrowseGraph({1, &r, nullptr}, view());
    }
    void show(const records::clsAlarm& r) { trendview::ShowBrowseGraph({2, nullptr, &r}, view()); }
    QStringList zoomList() const {
        QStringList items;
        for (int i = 0; i < cmbBrowse->count(); ++i)
            items << cmbBrowse->itemText(i);
        return items;
    }
};

// An interval trend: gases 3 and 4 enabled, full scale 100 with one decimal place; `values`
// of gas 3 a minute apart; the other gases constant.
void makeTrend(records::clsInterval& r, const std::vector<float>& gas3, int gas0Changes = 0) {
    r.setGasBaseInfo(0, "Station 1");
    // Every gas gets a name, full scale 100 and one decimal place; field 13, the flag the tests
    // toggle to enable a gas, is set only for gases 3 and 4.
    for (int gas = 0; gas < 5; ++gas) {
        r.setGasListInfo(gas, 0, QStringLiteral("G%1").arg(gas));
        r.setGasListInfo(gas, 1, 100);
        r.setGasListInfo(gas, 3, 1);
        r.setGasListInfo(gas, 13, gas >= 3);
    }
    r.setGasListInfo(4, 8, 50);
    r.setGasListInfo(4, 9, 5);
    r.setDataCount(static_cast<int32_t>(gas3.size()));
    for (size_t i = 0; i < gas3.size(); ++i) {
        r.setDateTimes(static_cast<int32_t>(i), minute(static_cast<int>(i)));
        r.setGasValue(3, static_cast<int32_t>(i), gas3[i]);
        r.setGasValue(4, static_cast<int32_t>(i), 20.0f);
        // With gas0Changes 2, integer division gives 0, 0, 1, 1, 2, 2, so gas 0 changes every
        // second sample; with 0, gas 0 stays at zero and nothing is divided by zero.
        r.setGasValue(0, static_cast<int32_t>(i),
                      gas0Changes ? float(static_cast<int>(i) / gas0Changes) : 0.0f);
    }
}

}  // namespace

TEST(BrowseGraph, ValueRules) {
    const float gap = GapValue;
    // Rounded to the decimals: 25.04 gives 25.0 and 25.06 gives 25.1 at one place, 3.456 gives
    // 3.46 at two, 7.5 gives 8 at none; 150 is clipped to full scale 100; -101 and -104 plot as a
    // gap.
    const struct {
        float value, fullScale;
        int16_t decimals;
        float plotted;
    } fullScale[] = {
        {25.04f, 100, 1, 25.0f},   {25.06f, 100, 1, 25.1f}, {150, 100, 1, 100},
        {100.04f, 100, 1, 100.0f}, {-104, 100, 1, gap},     {-101, 100, 1, gap},
        {3.456f, 100, 2, 3.46f},   {7.5f, 100, 0, 8},
    };
    for (const auto& c : fullScale)
        EXPECT_EQ(FullScaleValue(c.value, c.fullScale, c.decimals), c.plotted) << c.value;
    // Clipped to the recorded range: with maximum 50 and minimum 5, 60 becomes 50 and 2 becomes 5.
    const struct {
        float value, maximum, minimum;
        float plotted;
    } fifth[] = {
        {30, 50, 5, 30},       {60, 50, 5, 50},
        {2, 50, 5, 5},         {-104, 50, 5, 5},         // a code: the minimum
        {30, -101, -101, 30},  {-104, -101, -101, gap},  // no recorded range: a code is a gap
        {-104, 50, -101, gap},                           // a code as the minimum is no number
    };
    for (const auto& c : fifth)
        EXPECT_EQ(FifthGasValue(c.value, c.maximum, c.minimum, 1), c.plotted) << c.value;
}

// What the graph plots is the number the table shows, read back from its text: every kind of
// value, at every number of decimal places, gives the same Single to the bit.
TEST(BrowseGraph, PlottedValueIsTheShownTextReadBack) {
    // Formats the value as the table does and parses the text back; where the text does not parse
    // as a number, the value itself is the expected result.
    const auto throughText = [](float value, int16_t decimals) {
        const auto shown = rt::ParseNumber(core::ValueText(value, decimals));
        return shown ? static_cast<float>(*shown) : value;
    };
    // Ties of rounding, values with no exact binary form, the float limits, integers around 2^24
    // where floats stop being exact, and the negative codes the records use.
    const float edges[] = {
        0.0f,     -0.0f,         0.5f,          1.5f,        2.5f,    -0.5f,    -2.5f,
        0.05f,    0.15f,         0.25f,         0.35f,       0.45f,   20.95f,   20.9f,
        99.95f,   9.995f,        9.9995f,       0.0005f,     0.0015f, 0.00049f, -0.0004f,
        -0.004f,  -0.04f,        -0.4f,         999.5f,      1e-7f,   1e-30f,   1.0e-45f,
        3.0e38f,  3.4028235e38f, 16777216.0f,   16777217.0f, 1e15f,   1e16f,    1.2345679e17f,
        -100.99f, -100.5f,       -101.0f,       -101.5f,     -104.0f, -107.0f,  -110.0f,
        -116.0f,  -117.0f,       4294967296.0f, 123456.789f, 0.1f,    0.2f,     0.3f,
        0.7f,     1.005f,        1.015f,        1.025f,      2.675f,  8.345f,   1234.5f,
        0.9999f,  0.99995f};
    std::vector<float> values(std::begin(edges), std::end(edges));
    for (const float odd :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()})
        values.push_back(odd);
    // Every value of a stored sample kind: tenths, hundredths and thousandths of the ranges
    // the gases read, and the halves between them.
    for (int i = -1100; i <= 11000; ++i) {
        values.push_back(static_cast<float>(i) / 10.0f);
        values.push_back(static_cast<float>(i) / 100.0f);
        values.push_back(static_cast<float>(i) / 1000.0f);
        values.push_back((static_cast<float>(i) + 0.5f) / 100.0f);
        values.push_back(static_cast<float>(i) * 0.1f + 0.05f);
    }
    // And any bit pattern at all.
    uint32_t bits = 12345;
    for (int i = 0; i < 100000; ++i) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the same 100000
        // patterns come up on every run.
        bits = bits * 1664525u + 1013904223u;
        values.push_back(std::bit_cast<float>(bits));
    }
    // -1 and 9 places are included as well; whatever the text round trip gives at those places is
    // still the expected value.
    for (const int16_t decimals :
         {int16_t(-1), int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(9)})
        for (const float value : values) {
            const float expected = throughText(value, decimals);
            const float got = graph::RoundedAsShown(value, decimals);
            // Compared as bits, so -0.0 against 0.0, or two NaNs with different bits, count as
            // different; ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                << value << " at " << decimals << " places";
        }
}

TEST(BrowseGraph, UnchangedRunsShrinkToTheirEnds) {
    struct Case {
        const char* name;
        std::vector<float> gas3;
        int gas0Changes;
        std::vector<int> kept;
    };
    // kept lists the indices of the original samples that remain: a run of equal values keeps its
    // first and last, so {5, 5, 5, 7, 7, 7} keeps 0, 2, 3 and 5.
    const std::vector<Case> cases = {
        {"never changing", {5, 5, 5, 5, 5, 5}, 0, {0, 5}},
        {"one change", {5, 5, 5, 7, 7, 7}, 0, {0, 2, 3, 5}},
        // Gas 0 changes every second sample while gas 3 stays: its changes are kept too.
        {"another gas changes", {5, 5, 5, 5, 5, 5}, 2, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphPage p;
        records::clsInterval r;
        makeTrend(r, c.gas3, c.gas0Changes);
        p.show(r);
        // ASSERT, so the loop below never reads past the kept samples.
        ASSERT_EQ(p.graph->SampleCount, static_cast<int>(c.kept.size()));
        for (size_t k = 0; k < c.kept.size(); ++k) {
            EXPECT_EQ(p.graph->valueX(static_cast<int>(k)), minute(c.kept[k])) << k;
            EXPECT_EQ(p.graph->valueY(3, static_cast<int>(k)),
                      c.gas3[static_cast<size_t>(c.kept[k])]);
            EXPECT_EQ(p.graph->valueY(4, static_cast<int>(k)), 20.0f);
        }
        // Gases 0 to 2 get no values.
        EXPECT_EQ(p.graph->SampleData[0].LastSample, 0);
    }
}

// At most 16361 kept samples reach the graph. Where the trend goes on past them, the caption,
// which gives the whole range, says how many samples are shown and up to which time; where the
// graph holds the whole trend (runs of unchanged samples shrunk), it says nothing more.
TEST(BrowseGraph, AtMost16361SamplesReachTheGraphAndTheCaptionSaysWhatIsLeftOut) {
    // The caption for a trend whose last sample is `last`; minute(0) always falls at 10:00:00, so
    // that time is written out.
    const auto whole = [](int last) {
        return "Sampling Date/Time: " + rt::FormatDate(minute(0), "Medium Date") + " 10:00:00 to " +
               rt::FormatDate(minute(last), "Medium Date") +
               rt::FormatDate(minute(last), " hh:nn:ss");
    };
    // With period 4, 30000 samples form 7500 runs and keep their two ends each, 15000 in all,
    // under the cap. With period 3 the 10000 runs would keep 20000, so the cap ends at kept sample
    // 16360, the first of run 8180. That is sample 24540, so 24541 samples are shown.
    const struct {
        const char* what;
        int samples;
        int period;  // samples per change of value
        int graphHolds;
        QString caption;
    } cases[] = {
        {"changing at every sample, too many", 16400, 1, 16361,
         whole(16399) + " (only the first 16361 samples, up to " +
             rt::FormatDate(minute(16360), "Medium Date") +
             rt::FormatDate(minute(16360), " hh:nn:ss") + ", are shown)"},
        {"changing at every sample, as many as the graph holds", 16361, 1, 16361, whole(16360)},
        {"changing every fourth sample, shrunk to fit", 30000, 4, 15000, whole(29999)},
        {"changing every third sample, shrunk, still too many", 30000, 3, 16361,
         whole(29999) + " (only the first 24541 samples, up to " +
             rt::FormatDate(minute(24540), "Medium Date") +
             rt::FormatDate(minute(24540), " hh:nn:ss") + ", are shown)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GraphPage p;
        records::clsInterval r;
        std::vector<float> values(size_t(c.samples));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float((int(i) / c.period) % 2);
        makeTrend(r, values);
        p.show(r);
        EXPECT_EQ(p.graph->SampleCount, c.graphHolds);
        EXPECT_EQ(p.graph->TitleBottom, c.caption);
    }
}

TEST(BrowseGraph, EventMarksPerGasTitlesAndZoomList) {
    GraphPage p;
    p.chkBrowse[5]->setChecked(true);
    records::clsInterval r;
    // 31 alternating samples, none shrunk, spanning minutes 0 to 30, which is why the caption ends
    // at 10:30:00.
    std::vector<float> changing(31);
    for (size_t i = 0; i < changing.size(); ++i)
        changing[i] = float(i % 2);
    makeTrend(r, changing);
    r.setEventCount(3);
    r.setEventDateTimes(0, minute(2));
    r.setEventDateTimes(1, minute(5));
    r.setEventDateTimes(2, minute(7));
    // Every gas starts with -101 at each event; gas 0's count of 0 shows that it leaves no mark.
    // The four lines below replace some of these values.
    for (int j = 0; j < 3; ++j)
        for (int gas = 0; gas < 5; ++gas)
            r.setGasEvent(gas, j, -101.0f);
    r.setGasEvent(3, 0, -103.0f);  // WARNING
    r.setGasEvent(3, 2, -104.0f);  // ALARM
    r.setGasEvent(4, 1, -117.0f);  // MODE
    r.setGasEvent(3, 1, 12.5f);    // a reading: no mark
    p.show(r);
    graph::uclZvdGraph& g = *p.graph;
    // Gas 3 is marked at events 0 and 2 only, since event 1 holds a reading, so its second mark is
    // at minute 7.
    EXPECT_EQ(g.EventCount(3), 2);
    EXPECT_EQ(g.EventFlag(3, 0), "WARNING");
    EXPECT_EQ(g.EventX(3, 0), minute(2));
    EXPECT_EQ(g.EventFlag(3, 1), "ALARM");
    EXPECT_EQ(g.EventX(3, 1), minute(7));
    EXPECT_EQ(g.EventCount(4), 1);
    EXPECT_EQ(g.EventFlag(4, 0), "MODE");
    EXPECT_EQ(g.EventCount(0), 0);
    EXPECT_TRUE(g.EventVisible(3));
    EXPECT_EQ(g.TitleTop, "Data Browse (Station 1) - Interval Trend");
    EXPECT_EQ(g.TitleBottom, "Sampling Date/Time: " + rt::FormatDate(minute(0), "Medium Date") +
                                 " 10:00:00 to " + rt::FormatDate(minute(30), "Medium Date") +
                                 " 10:30:00");
    EXPECT_TRUE(g.font().bold());
    EXPECT_EQ(g.ValueName(3), "G3");
    EXPECT_EQ(g.FormatY(3), "##0.0");
    EXPECT_EQ(p.chkBrowse[3]->text(), "G3");
    // 31 samples offer "3"; the list ends at "1", the zoom at 1, the ranges automatic.
    EXPECT_EQ(p.zoomList(), (QStringList{"1", "3"}));
    // Index 0 is "1", the zoom the graph reports just after.
    EXPECT_EQ(p.cmbBrowse->currentIndex(), 0);
    EXPECT_EQ(p.zoomClicks, 1);
    EXPECT_EQ(g.Zoom(), 1);
    EXPECT_EQ(g.MinX, 0);
    EXPECT_EQ(g.MaxX, 1800);                 // automatic, by the paint
    EXPECT_FALSE(p.picture->calls.empty());  // drawn
}

TEST(BrowseGraph, ZoomListLimits) {
    // The list grows with the sample count: 30 samples give only 1, 31 add 3, 101 reach 10 and 501
    // reach 50.
    const struct {
        int samples;
        QStringList items;
    } cases[] = {{30, {"1"}},
                 {31, {"1", "3"}},
                 {101, {"1", "3", "5", "10"}},
                 {501, {"1", "3", "5", "10", "20", "30", "50"}}};
    for (const auto& c : cases) {
        GraphPage p;
        records::clsInterval r;
        std::vector<float> values(static_cast<size_t>(c.samples));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i);
        makeTrend(r, values);
        p.show(r);
        EXPECT_EQ(p.zoomList(), c.items) << c.samples;
        // Choosing a factor zooms the graph.
        p.cmbBrowse->setCurrentIndex(p.cmbBrowse->count() - 1);
        EXPECT_EQ(p.graph->Zoom(), c.items.last().toInt());
    }
}

TEST(BrowseGraph, BoxesAndSeriesWithAndWithoutDebug) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "-DEBUG" : "plain");
        GraphPage p;
        // Set after the page is made and before show, which places and checks the fifth gas's box
        // from it.
        core::DebugMode = debug;
        records::clsInterval r;
        makeTrend(r, {1, 2, 3, 4, 5, 6});
        p.show(r);
        // Boxes 0 to 3 stay hidden in either mode; only gas 3, enabled by makeTrend, is checked
        // and plotted.
        for (int gas = 0; gas < 4; ++gas) {
            EXPECT_TRUE(p.chkBrowse[gas]->isHidden()) << gas;
            EXPECT_EQ(p.chkBrowse[gas]->isChecked(), gas == 3) << gas;
            EXPECT_EQ(p.graph->SampleVisible(gas), gas == 3) << gas;
        }
        // Gas 4 is enabled too, yet its box is shown and checked, and its series plotted, only in
        // debug mode.
        EXPECT_EQ(p.chkBrowse[4]->isChecked(), debug);
        EXPECT_EQ(p.chkBrowse[4]->isHidden(), !debug);
        EXPECT_EQ(p.graph->SampleVisible(4), debug);
        EXPECT_FALSE(p.chkBrowse[5]->isHidden());
        EXPECT_FALSE(p.chkBrowse[6]->isHidden());
    }
}

TEST(BrowseGraph, TheEventBoxReachesHiddenGasesAndTheGraphsOwnTexts) {
    GraphPage p;
    records::clsInterval r;
    makeTrend(r, {1, 2, 3, 4, 5, 6});
    p.show(r);
    // Before the event box is checked, gas 2's events do not show.
    ASSERT_FALSE(p.graph->EventVisible(2));
    p.chkBrowse[5]->setChecked(true);
    EXPECT_TRUE(p.graph->EventVisible(2));  // gas 2's box is off, its flag is still set
    EXPECT_TRUE(p.graph->CommonFlagVisible);
    p.chkBrowse[2]->setChecked(true);
    EXPECT_TRUE(p.graph->SampleVisible(2));
    EXPECT_TRUE(p.graph->EventVisible(2));
    p.chkBrowse[2]->setChecked(false);
    EXPECT_FALSE(p.graph->EventVisible(2));
    p.chkBrowse[6]->setChecked(true);
    EXPECT_TRUE(p.graph->CursorVisible());
}

// A box or the zoom changed for an owner that draws the graph later changes what the graph
// shows, and draws it only when the owner does not: each of its renders starts with a clear.
TEST(BrowseGraph, TheBoxesAndTheZoomDrawTheGraphUnlessItsOwnerDrawsItLater) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "drawn later");
        GraphPage p;
        records::clsInterval r;
        std::vector<float> rising(31);
        for (size_t i = 0; i < rising.size(); ++i)
            rising[i] = static_cast<float>(i);
        makeTrend(r, rising);
        p.show(r);
        // Set after show, so show's own drawing is left out, and renders counts from here.
        p.drawn = drawn;
        const int renders = p.picture->clears;
        p.chkBrowse[3]->setChecked(false);
        EXPECT_FALSE(p.graph->SampleVisible(3));
        p.chkBrowse[6]->setChecked(true);
        EXPECT_TRUE(p.graph->CursorVisible());
        p.cmbBrowse->setCurrentIndex(1);
        EXPECT_EQ(p.graph->Zoom(), 3);
        // Three changes, one render each when the handlers draw, none when the owner draws later.
        EXPECT_EQ(p.picture->clears - renders, drawn ? 3 : 0);
    }
}

TEST(BrowseGraph, AlarmTrendMarksTheAlarmFromSample361) {
    // 361 samples end just at index 360, and 362 go one past it.
    for (const int samples : {361, 362}) {
        SCOPED_TRACE(samples);
        GraphPage p;
        p.chkBrowse[5]->setChecked(true);
        records::clsAlarm r;
        r.setGasBaseInfo(0, "Alarm 1");
        for (int gas = 3; gas < 5; ++gas) {
            r.setGasListInfo(gas, 0, QStringLiteral("G%1").arg(gas));
            r.setGasListInfo(gas, 1, 100);
            r.setGasListInfo(gas, 13, true);
        }
        // The alarm record's count takes an int16_t.
        r.setDataCount(static_cast<int16_t>(samples));
        for (int i = 0; i < samples; ++i) {
            // Alarm samples are ten seconds apart, and i % 50 keeps them changing so none shrinks.
            r.setDateTimes(i, minute(0).addSeconds(i * 10));
            r.setValue(3, i, float(i % 50));
        }
        p.show(r);
        EXPECT_EQ(p.graph->SampleCount, samples);  // every sample, no thinning
        EXPECT_EQ(p.graph->TitleTop, "Data Browse (Alarm 1) - Alarm Trend");
        // Only the longer trend has the flag at index 360; with 361 samples that index holds an
        // empty flag.
        EXPECT_EQ(p.graph->CommonFlag[360], samples > 361 ? "Alarm" : "");
        // On an alarm trend the event box is hidden while the cursor box stays.
        EXPECT_TRUE(p.chkBrowse[5]->isHidden());
        EXPECT_FALSE(p.chkBrowse[6]->isHidden());
    }
}

TEST(BrowseGraph, ValidSampleCountCountsReadingsAndOverOfEnabledGases) {
    struct Case {
        const char* name;
        std::vector<float> gas3;
        bool gas3Enabled;
        int32_t count;
    };
    // Four of the six values count, so two of the three negative values do not; an empty trend
    // counts 0.
    const std::vector<Case> cases = {
        {"readings and OVER", {0, 1.5f, -107, -101, -104, 3}, true, 4},
        {"a disabled gas does not count", {1, 2, 3, 4, 5}, false, 0},
        {"no samples", {}, true, 0},
    };
    for (const Case& c : cases) {
        records::clsInterval r;
        makeTrend(r, c.gas3);
        // Overrides the enabled flag that makeTrend set for gas 3.
        r.setGasListInfo(3, 13, c.gas3Enabled);
        // The fifth gas, always full of readings, never counts.
        EXPECT_EQ(ValidSampleCount(r), c.count) << c.name;
    }
}
