/*
 * The data page shows the stored download the library selected. ShowDataView reloads it into the
 * BrowseRecords record of its kind, sets the page's boxes and buttons, and shows it as a table,
 * plus a graph for trends with enough samples. BrowseViewRefilled is cleared after every
 * ShowDataView, so the first switch of optBrowse refills the view it turns to. graphPending_ lets
 * a direct fill cancel a fill deferred by fillGraphLater, and lets ShowDataView run a
 * still-pending fill first. The click handlers pass graphView() and source() to trendview; both
 * are built anew on each call from the page's controls and the selection.
 */
#include "mainwindow/dataview/DataView.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "platform/gui/WaitCursor.h"
#include "trendview/BrowseControls.h"

namespace dataview {

namespace {

// Resource numbers of the texts the page loads through platform::LoadResText.
enum Text : int {
    TextDataView = 5151,
    TextCaptionOfKind = 5903,
    TextNothingSelected = 5301,
    TextNothingSelectedTitle = 5302,
    TextInterval = 5624,
    TextAlarm = 5625,
    TextAlarmEvents = 5627,
    TextTroubleEvents = 5628,
    TextPowerEvents = 5629,
    TextSensorHistory = 5630,
    TextHistory = 5673,
};

// Creates the record on the first call and returns that same object on every later call; the
// unique_ptr owns it for the lifetime of the BrowseRecords.
template <class T>
T& made(std::unique_ptr<T>& record) {
    if (!record) record = std::make_unique<T>();
    return *record;
}

}  // namespace

// Each accessor hands out the single record of its kind, so the table, graph and reload of that
// kind all work on one object.
records::clsInterval& BrowseRecords::interval() {
    return made(interval_);
}
records::clsAlarm& BrowseRecords::alarm() {
    return made(alarm_);
}
records::clsHistory& BrowseRecords::history() {
    return made(history_);
}
records::clsAlarmEvent& BrowseRecords::alarmEvent() {
    return made(alarmEvent_);
}
records::clsTroubleEvent& BrowseRecords::troubleEvent() {
    return made(troubleEvent_);
}
records::clsPowerEvent& BrowseRecords::powerEvent() {
    return made(powerEvent_);
}

// The wiring holds references, so the page, window, host and other objects it names must outlive
// this DataView.
DataView::DataView(DataViewWiring wiring) : w_(std::move(wiring)) {}

// The seven boxes are chkBrowse[0..6] in index order, handed over with the graph control and the
// combo box.
trendview::GraphView DataView::graphView() const {
    std::array<QCheckBox*, 7> boxes{};
    for (int i = 0; i < 7; ++i)
        boxes[static_cast<size_t>(i)] = w_.page.chkBrowse[i];
    return {*w_.page.zvdGraph, boxes, w_.page.cmbBrowse};
}

// Only the pointer for the selected kind is set; None, SensorHistory and any other kind get no
// record. The accessor creates the record if it does not exist yet.
trendview::BrowseSource DataView::source() {
    trendview::BrowseSource s;
    s.type = SelectedLogType;
    s.seqNo = SelectedLogSeqNo;
    s.database = w_.paths.database();
    switch (selectedKind()) {
        case core::LogKind::IntervalTrend:
            s.interval = &records.interval();
            break;
        case core::LogKind::AlarmTrend:
            s.alarm = &records.alarm();
            break;
        case core::LogKind::CalibrationHistory:
            s.history = &records.history();
            break;
        case core::LogKind::AlarmEvents:
            s.events = &records.alarmEvent();
            break;
        case core::LogKind::TroubleEvents:
            s.events = &records.troubleEvent();
            break;
        case core::LogKind::PowerEvents:
            s.events = &records.powerEvent();
            break;
        default:
            break;
    }
    return s;
}

void DataView::ShowBrowseTable() {
    // The wait cursor lasts for the whole fill. The options are read from the controls and from
    // the globals at each call; OutlineMode is written by chkOutline_Click.
    const platform::WaitCursor wait;
    trendview::TableOptions options;
    options.tableShown = w_.page.optBrowse[trendview::BrowseView::Table]->isChecked();
    options.eventOnly = w_.page.chkEvent->isChecked();
    options.condensed = core::OutlineMode;
    options.debug = core::DebugMode;
    trendview::ShowBrowseTable(source(), options, *w_.page.vfgSummary, *w_.page.vfgBrowse);
}

void DataView::ShowBrowseGraph() {
    fillGraph(selectedKind(), true);
}

// The flag is cleared first, so a deferred fill queued before this call does nothing when its
// timer fires. Only the interval and alarm trends pass a record; any other kind passes none.
void DataView::fillGraph(core::LogKind type, bool drawn) {
    graphPending_ = false;
    trendview::GraphSource s;
    s.type = core::TypesNumber(type);
    if (type == core::LogKind::IntervalTrend) s.interval = &records.interval();
    if (type == core::LogKind::AlarmTrend) s.alarm = &records.alarm();
    if (drawn)
        trendview::ShowBrowseGraph(s, graphView());
    else
        trendview::FillBrowseGraph(s, graphView());
}

// The kind is stored now because the selection may change before the timer fires. The timer is
// parented to zvdGraph, so it is destroyed with the graph control.
void DataView::fillGraphLater() {
    graphPending_ = true;
    graphPendingType_ = selectedKind();
    // A timer of its own rather than a posted call: the window's timers and its painting of
    // the table come first, the graph after.
    auto* later = new QTimer(w_.page.zvdGraph);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, later, [this, later] {
        // The single-shot timer frees itself after its only firing.
        later->deleteLater();
        // A fill made since then (fillGraph clears the flag) has already covered this one.
        if (!graphPending_) return;
        fillGraph(graphPendingType_, false);
        // The fill shows the graph's boxes; the page was laid out before it, for the table:
        // laid out again, the boxes follow the view shown and stay off the table.
        w_.host.Form_Resize();
    });
    later->start();
}

void DataView::ShowDataView() {
    const platform::WaitCursor wait;
    DataViewPage& p = w_.page;
    // A graph fill left for later belongs to what the page showed before: done first, as it
    // would have been.
    if (graphPending_) fillGraph(graphPendingType_, false);
    // The frame stays hidden while its controls are refilled, and the guard below restores its
    // earlier visibility on both early returns and on the normal return.
    const bool shown = !w_.frame->isHidden();
    w_.frame->hide();
    // The page comes back as it was, and the views count as not refilled, on every way out.
    const auto restore = qScopeGuard([this, shown] {
        w_.frame->setVisible(shown);
        BrowseViewRefilled = false;
    });

    // The gas boxes by the connected instrument (their handlers apply them).
    core::clsInstrument& inst = w_.host.instrument();
    // Boxes 0 to 4 are the gas boxes.
    for (int gas = 0; gas < 5; ++gas)
        p.chkBrowse[gas]->setChecked(inst.GasEnabled(gas));

    // With no download selected, the page is disabled and the user is told; no record is reloaded.
    if (selectedKind() == core::LogKind::None) {
        showNothingSelected();
        return;
    }
    const std::optional<Reloaded> reloaded = reloadSelected();
    if (!reloaded) return;  // a kind the page does not show: it keeps what it shows
    showReloaded(*reloaded);
}

std::optional<DataView::Reloaded> DataView::reloadSelected() {
    DataViewPage& p = w_.page;
    // The event-only and outline boxes work only for interval trends; every other kind disables
    // them.
    const auto tableOnlyBoxes = [&p] {
        p.chkEvent->setEnabled(false);
        p.chkOutline->setEnabled(false);
    };
    switch (selectedKind()) {
        case core::LogKind::IntervalTrend: {
            p.chkEvent->setEnabled(true);
            p.chkOutline->setEnabled(true);
            // A change of the box reloads the page under the new setting first (its handler).
            p.chkOutline->setChecked(core::OutlineMode);
            records::clsInterval& r = records.interval();
            r.ClearDatas();
            r.setSeqNo(SelectedLogSeqNo);
            r.setBaseDate(rt::OleDate());
            r.ReLoad();
            // A graph is offered only when the number of valid samples reaches
            // trendview::GraphSamples. A log with exactly that many gets a graph; one with one
            // fewer does not.
            return Reloaded{TextInterval,
                            trendview::ValidSampleCount(r) >= trendview::GraphSamples};
        }
        case core::LogKind::AlarmTrend: {
            records::clsAlarm& r = records.alarm();
            r.ClearDatas();
            r.setSeqNo(SelectedLogSeqNo);
            r.ReLoad();
            tableOnlyBoxes();
            // An alarm log stored as an interval log is titled as an interval.
            return Reloaded{r.KeptAsInterval() ? TextInterval : TextAlarm,
                            r.DataCount() >= trendview::GraphSamples};
        }
        case core::LogKind::CalibrationHistory: {
            records::clsHistory& r = records.history();
            r.ClearDatas();
            r.setSeqNo(SelectedLogSeqNo);
            r.ReLoad();
            tableOnlyBoxes();
            // The calibration history never offers a graph.
            return Reloaded{TextHistory, false};
        }
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
        case core::LogKind::PowerEvents: {
            // The three event kinds share one path through their common EventRecord type, and
            // differ only in the record and the title text.
            records::EventRecord& r =
                selectedKind() == core::LogKind::AlarmEvents
                    ? static_cast<records::EventRecord&>(records.alarmEvent())
                : selectedKind() == core::LogKind::TroubleEvents
                    ? static_cast<records::EventRecord&>(records.troubleEvent())
                    : static_cast<records::EventRecord&>(records.powerEvent());
            r.setSeqNo(SelectedLogSeqNo);
            r.ReLoad();
            tableOnlyBoxes();
            return Reloaded{selectedKind() == core::LogKind::AlarmEvents     ? TextAlarmEvents
                            : selectedKind() == core::LogKind::TroubleEvents ? TextTroubleEvents
                                                                             : TextPowerEvents,
                            false};
        }
        // Sensor history reloads nothing: only the title and the table are refreshed, and source()
        // gives the table no record for this kind.
        case core::LogKind::SensorHistory:
            tableOnlyBoxes();
            return Reloaded{TextSensorHistory, false};
        // The page is left as it was, apart from the gas boxes and the refill flag.
        default:
            return std::nullopt;
    }
}

void DataView::showReloaded(const Reloaded& reloaded) {
    DataViewPage& p = w_.page;
    // The title is the caption text filled with the page name and the kind's text.
    w_.frame->setTitle(platform::LoadResText(
        TextCaptionOfKind,
        {platform::LoadResText(TextDataView), platform::LoadResText(reloaded.kindText)}));
    // The four browse command buttons are cmdBrowse[0..3].
    for (int i = 0; i < 4; ++i)
        p.cmdBrowse[i]->setEnabled(true);
    // The table is always filled. The graph is then either deferred behind the table or filled and
    // drawn right away when the graph view is the checked one.
    if (reloaded.graph) {
        p.optBrowse[trendview::BrowseView::Graph]->setEnabled(true);
        ShowBrowseTable();
        // Behind the table the graph is filled on the next turn of the event loop: the table
        // is shown within the frame, and the graph is ready as before.
        if (p.optBrowse[trendview::BrowseView::Table]->isChecked())
            fillGraphLater();
        else
            ShowBrowseGraph();
    } else {
        // With no graph available, the table view is forced on before the graph option is
        // disabled.
        p.optBrowse[trendview::BrowseView::Table]->setChecked(
            true);  // runs optBrowse_Click when it changes
        p.optBrowse[trendview::BrowseView::Graph]->setEnabled(false);
        ShowBrowseTable();
    }
}

void DataView::showNothingSelected() {
    DataViewPage& p = w_.page;
    w_.frame->setTitle(platform::LoadResText(TextDataView));
    p.optBrowse[trendview::BrowseView::Table]->setChecked(true);
    p.optBrowse[trendview::BrowseView::Graph]->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        p.cmdBrowse[i]->setEnabled(false);
    p.chkEvent->setEnabled(false);
    p.chkOutline->setEnabled(false);
    // A modal information box with a single OK button.
    w_.dialogs.message(platform::LoadResText(TextNothingSelected),
                       platform::LoadResText(TextNothingSelectedTitle),
                       platform::MsgIcon::Information, platform::MsgButtons::OK);
}

void DataView::optBrowse_Click(int) {
    const platform::WaitCursor wait;
    DataViewPage& p = w_.page;
    if (p.optBrowse[trendview::BrowseView::Table]->isChecked()) {
        // Each view is refilled at most once per ShowDataView; later switches only swap which view
        // is visible.
        if (!BrowseViewRefilled) {
            ShowBrowseTable();
            BrowseViewRefilled = true;
        }
        p.zvdGraph->hide();
        p.vfgBrowse->show();
    } else {
        p.zvdGraph->show();
        p.vfgBrowse->hide();
        const bool trend = selectedKind() == core::LogKind::IntervalTrend ||
                           selectedKind() == core::LogKind::AlarmTrend;
        // On the first switch the graph is filled and drawn. On later switches only its boxes are
        // resynchronised from the download's gas list.
        if (trend && !BrowseViewRefilled) {
            ShowBrowseGraph();
            BrowseViewRefilled = true;
        } else if (trend) {
            // The boxes as the download's gases say (switching back resynchronises them).
            for (int gas = 0; gas < 5; ++gas) {
                const bool enabled = selectedKind() == core::LogKind::IntervalTrend
                                         ? records.interval().GasListInfo(gas, 13).toBool()
                                         : records.alarm().GasListInfo(gas, 13).toBool();
                p.chkBrowse[gas]->setChecked(enabled);
                // Each gas box is set and then hidden, and its sample's visibility follows the
                // value that was set.
                p.chkBrowse[gas]->hide();
                p.zvdGraph->setSampleVisible(gas, enabled);
            }
            // Box 4, already set by the loop, is overwritten with the debug setting and is shown
            // only for an interval trend in debug mode.
            p.chkBrowse[4]->setChecked(core::DebugMode);
            p.chkBrowse[4]->setVisible(selectedKind() == core::LogKind::IntervalTrend &&
                                       core::DebugMode);
            p.chkBrowse[trendview::BrowseBox::Event]->show();
            p.chkBrowse[trendview::BrowseBox::Cursor]->show();
        }
        // The keyboard only where the user sees the graph, never taken from another page.
        if (p.zvdGraph->isVisible()) p.zvdGraph->setFocus();
    }
    // The page is laid out again for whichever view is now shown.
    w_.host.Form_Resize();
}

void DataView::chkEvent_Click() {
    ShowBrowseTable();
    // The outline box is disabled while the table shows events only.
    w_.page.chkOutline->setEnabled(!w_.page.chkEvent->isChecked());
}

void DataView::chkOutline_Click() {
    // The global is stored before the reload, because ShowDataView and ShowBrowseTable read it.
    core::OutlineMode = w_.page.chkOutline->isChecked();
    ShowDataView();
    w_.host.Form_Resize();
}

void DataView::chkLog_Click(int) {
    // The tree is marked dirty so that BuildLogTree rebuilds it under the new box settings.
    w_.fields.LogTreeDirty = true;
    w_.host.BuildLogTree();
    QTreeWidget* tree = w_.tvwLog;
    // If the rebuild left nothing selected, the first top-level item becomes current; an empty
    // tree passes nullptr to the node click.
    if (tree->selectedItems().isEmpty() && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    w_.host.tvwLog_NodeClick(selected.isEmpty() ? nullptr : selected.first());
}

void DataView::chkBrowse_Click(int index) {
    // The box handling is forwarded to trendview, with a view built from the current controls.
    trendview::chkBrowse_Click(graphView(), index);
}

void DataView::cmbBrowse_Click() {
    trendview::cmbBrowse_Click(graphView());
}

}  // namespace dataview
