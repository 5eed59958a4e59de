/*
 * Fills a hidden uclZvdGraph from a print's trend record and draws it onto a printer or preview
 * surface. load clears the graph, then fills it from IntervalData for an interval trend and from
 * AlarmData for any other kind. If that record is null, the graph stays empty. drawOn points the
 * graph at the target for one Refresh in a fixed box, then detaches it.
 */
#include "printing/PrintGraph.h"

#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "graph/TrendFill.h"
#include "records/ClsAlarm.h"
#include "records/ClsInterval.h"

namespace printing {

PrintGraph::PrintGraph(QWidget* parent) : graph_(new graph::uclZvdGraph(parent)) {
    graph_->hide();
}

void PrintGraph::load(const PrintProperties& print) {
    graph::uclZvdGraph& g = *graph_;
    g.Clear();
    g.setCursorVisible(false);
    QFont font = g.font();
    font.setBold(true);
    g.setFont(font);
    g.DrawLineWidth = core::PrintLineWidths[0];
    g.ScaleLineWidth = core::PrintLineWidths[1];
    int samples = 0;
    // Every kind other than an interval trend takes the alarm path.
    if (print.Kind() == core::LogKind::IntervalTrend) {
        if (!print.IntervalData) return;
        const records::clsInterval& r = *print.IntervalData;
        // The printed graph shows no event marks.
        graph::AddTrendSeries(g, r, false);
        graph::SetTrendTitles(g, r, core::TextIntervalTrend);
        samples = graph::FillIntervalSamples(g, r);
        graph::FillIntervalEvents(g, r);
        g.SampleCount = static_cast<int16_t>(samples);
        graph::ShowEnabledSeries(g, r);
    } else {
        if (!print.AlarmData) return;
        const records::clsAlarm& r = *print.AlarmData;
        graph::AddTrendSeries(g, r, false);
        graph::SetTrendTitles(g, r,
                              r.KeptAsInterval() ? core::TextIntervalTrend : core::TextAlarmTrend);
        samples = graph::FillAlarmSamples(g, r);
        g.SampleCount = static_cast<int16_t>(samples);
        graph::ShowEnabledSeries(g, r);
        // The common event texts are shown only when MarkAlarm reports that a mark was made.
        if (graph::MarkAlarm(g, r)) g.setEventVisible(graph::CommonTexts, true);
    }
    graph::DrawWithAutomaticRanges(g);
}

void PrintGraph::drawOn(graph::GraphSurface& target) {
    const double sw = target.ScaleWidth(), sh = target.ScaleHeight();
    // The box fractions: on a 10000 by 15000 surface the graph starts at 200 across and 6000 down,
    // and is 9500 wide and 6750 high.
    graph_->SetDrawLeft = static_cast<float>(0.02 * sw);
    graph_->SetDrawTop = static_cast<float>(0.40 * sh);
    graph_->SetDrawWidth = static_cast<float>(0.95 * sw);
    graph_->SetDrawHeight = static_cast<float>(0.45 * sh);
    graph_->setDrawObj(&target);
    graph_->Refresh();
    // Detaching afterwards means the graph keeps no surface once the call returns.
    graph_->setDrawObj(nullptr);
}

void PrintGraph::clear() {
    graph_->Clear();
    graph_->setDrawObj(nullptr);
}

}  // namespace printing
