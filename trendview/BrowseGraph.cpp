/*
 * Loads and updates the browse panel's trend graph. FillBrowseGraph clears the graph and sets its
 * cursor from the cursor box. For an interval or alarm trend it then fills the series, titles,
 * samples and event marks and sets the gas boxes, and for any source it rebuilds the zoom list;
 * ShowBrowseGraph also draws the result. The click handlers turn the boxes and the zoom list into
 * the graph's visibility and zoom, then redraw through RedrawShown, which leaves a hidden graph
 * alone. Setting a box or the zoom index runs its handler, so the order of these settings decides
 * what ends up visible.
 */
#include "trendview/BrowseGraph.h"

#include "graph/TrendFill.h"

#include <array>

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "records/GasInfo.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "trendview/BrowseControls.h"

namespace trendview {

using records::decimalsOf;
using records::gasInfo;

namespace {

constexpr int Gases = 5;
constexpr int EventBox = BrowseBox::Event, CursorBox = BrowseBox::Cursor;
using graph::CommonTexts;

bool ticked(const QCheckBox* box) {
    return box->isChecked();
}

// A box set as the program's code sets it: its handler runs when the value changes.
void setBox(QCheckBox* box, bool on) {
    box->setChecked(on);
}

// The five series with the gas boxes' texts, and the titles.
template <class Record>
void seriesAndTitles(const Record& r, int kindText, GraphView view) {
    // The series take the event box's tick as it stands when the graph is filled.
    graph::AddTrendSeries(view.graph, r, ticked(view.chkBrowse[EventBox]));
    for (int gas = 0; gas < Gases; ++gas)
        view.chkBrowse[gas]->setText(r.GasListInfo(gas, 0).toText());
    graph::SetTrendTitles(view.graph, r, kindText);
}

// The gas boxes by the record's enabled gases: hidden, the series shown when enabled; the
// fifth gas only in debug mode, and then with its box.
template <class Record>
void gasBoxes(const Record& r, GraphView view) {
    // Each gas box is ticked from the record's gas flag 13, which runs its handler, and then
    // hidden. Box 4 is set again from debug mode afterwards, so outside debug mode the fifth gas
    // ends unticked and hidden whatever its flag.
    for (int gas = 0; gas < Gases; ++gas) {
        setBox(view.chkBrowse[gas], r.GasListInfo(gas, 13).toBool());
        view.chkBrowse[gas]->hide();
    }
    graph::ShowEnabledSeries(view.graph, r);
    setBox(view.chkBrowse[4], core::DebugMode);
    view.chkBrowse[4]->setVisible(core::DebugMode);
}

void intervalGraph(const records::clsInterval& r, GraphView view) {
    graph::uclZvdGraph& g = view.graph;
    seriesAndTitles(r, core::TextIntervalTrend, view);
    // The kept sample count is stored as SampleCount only after the events are filled; zoomToWhole
    // reads it to offer the zoom factors.
    const int kept = graph::FillIntervalSamples(g, r);
    graph::FillIntervalEvents(g, r);
    g.SampleCount = static_cast<int16_t>(kept);
    gasBoxes(r, view);
    view.chkBrowse[EventBox]->show();
    view.chkBrowse[CursorBox]->show();
}

void alarmGraph(const records::clsAlarm& r, bool kindBySampling, GraphView view) {
    graph::uclZvdGraph& g = view.graph;
    // The interval title is used only when the caller asks for it and the record was kept as an
    // interval trend.
    const bool sampled = kindBySampling && r.KeptAsInterval();
    seriesAndTitles(r, sampled ? core::TextIntervalTrend : core::TextAlarmTrend, view);
    g.SampleCount = static_cast<int16_t>(graph::FillAlarmSamples(g, r));
    gasBoxes(r, view);
    // The event box is hidden for alarm trends, yet the alarm mark, when MarkAlarm places one,
    // still follows that box's tick.
    view.chkBrowse[EventBox]->hide();
    view.chkBrowse[CursorBox]->show();
    if (graph::MarkAlarm(g, r)) g.setEventVisible(CommonTexts, ticked(view.chkBrowse[EventBox]));
}

// The zoom factors a trend of that many samples can show, the ranges back to automatic, and
// the graph drawn.
void zoomToWhole(GraphView view) {
    graph::uclZvdGraph& g = view.graph;
    QComboBox* zoom = view.cmbBrowse;
    {
        // The list is rebuilt with its signals blocked, so no handler sees a partial list. The
        // index is left at -1 so that selecting 0 afterwards is a real change that runs the
        // handler.
        const QSignalBlocker quiet(zoom);
        zoom->clear();
        zoom->addItem(QStringLiteral("1"));
        const int samples = g.SampleCount;
        // A factor is offered only above its threshold: 120 samples give 1, 3, 5 and 10.
        for (const auto& [above, factor] :
             {std::pair{30, "3"}, std::pair{50, "5"}, std::pair{100, "10"}, std::pair{200, "20"},
              std::pair{300, "30"}, std::pair{500, "50"}})
            if (samples > above) zoom->addItem(QString::fromLatin1(factor));
        zoom->setCurrentIndex(-1);
    }
    zoom->setCurrentIndex(0);  // "1", through its handler
    graph::SetAutomaticRanges(g);
}

}  // namespace

int32_t ValidSampleCount(const records::clsInterval& record) {
    // Each of gases 0 to 3 is counted separately, and a reading counts when it is 0 or more or
    // exactly -107. The result is the largest count among gases whose flag 13 is set, and 0 when
    // none is. For example, gas 0 with 8 such readings and gas 1 with 12, both enabled, give 12.
    std::array<int32_t, 4> counts{};
    for (int32_t i = 0; i < record.DataCount(); ++i)
        for (int gas = 0; gas < 4; ++gas) {
            const float v = record.GasSingle(gas, i);
            if (v >= 0 || v == -107) ++counts[static_cast<size_t>(gas)];
        }
    int32_t most = 0;
    for (int gas = 0; gas < 4; ++gas)
        if (record.GasListInfo(gas, 13).toBool())
            most = std::max(most, counts[static_cast<size_t>(gas)]);
    return most;
}

void FillBrowseGraph(const GraphSource& source, GraphView view) {
    graph::uclZvdGraph& g = view.graph;
    // Clearing first means that any other kind, or a source without its record, leaves an empty
    // graph with only the zoom list rebuilt.
    g.Clear();
    g.setCursorVisible(ticked(view.chkBrowse[CursorBox]));
    QFont font = g.font();
    font.setBold(true);
    g.setFont(font);
    const core::LogKind kind = core::LogKindOf(source.type);
    if (kind == core::LogKind::IntervalTrend && source.interval)
        intervalGraph(*source.interval, view);
    else if (kind == core::LogKind::AlarmTrend && source.alarm)
        alarmGraph(*source.alarm, source.kindBySampling, view);
    zoomToWhole(view);
}

void ShowBrowseGraph(const GraphSource& source, GraphView view) {
    FillBrowseGraph(source, view);
    view.graph.Refresh();
}

void chkBrowse_Click(GraphView view, int index, bool drawn) {
    graph::uclZvdGraph& g = view.graph;
    const bool events = ticked(view.chkBrowse[EventBox]);
    if (index >= 0 && index < Gases) {
        const bool on = ticked(view.chkBrowse[index]);
        g.setSampleVisible(index, on);
        // A gas's events show only when both its own box and the event box are ticked.
        g.setEventVisible(index, on && events);
    } else if (index == EventBox) {
        // The event box sets every series' events and the common texts to its tick.
        for (int s = 0; s < g.SampleDataCount(); ++s)
            g.setEventVisible(s, events);
        g.setEventVisible(CommonTexts, events);
    } else if (index == CursorBox) {
        g.setCursorVisible(ticked(view.chkBrowse[CursorBox]));
    }
    RedrawShown(g, drawn);
}

void cmbBrowse_Click(GraphView view, bool drawn) {
    // Index -1 is the list's state while zoomToWhole rebuilds it, so nothing changes then.
    if (view.cmbBrowse->currentIndex() < 0) return;
    graph::uclZvdGraph& g = view.graph;
    g.setZoom(rt::CInt(view.cmbBrowse->currentText()));
    RedrawShown(g, drawn);
}

void RedrawShown(graph::uclZvdGraph& graph, bool drawn) {
    // A hidden graph is neither drawn nor focused. One that is not hidden but sits on a page not
    // on screen is drawn but gets no focus.
    if (graph.isHidden()) return;
    if (drawn) graph.Refresh();
    if (graph.isVisible()) graph.setFocus();
}

}  // namespace trendview
