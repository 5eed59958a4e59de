#pragma once

#include <QGroupBox>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ClsInstrument.h"
#include "core/LogKind.h"
#include "mainwindow/common/Controls.h"
#include "mainwindow/common/FrmUpload.h"
#include "mainwindow/common/ReportForms.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/dataview/DataViewPage.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/gui/CommandButton.h"
#include "records/ClsAlarm.h"
#include "records/ClsHistory.h"
#include "records/ClsInterval.h"
#include "records/EventRecords.h"
#include "trendview/BrowseGraph.h"
#include "trendview/BrowseTable.h"
#include "trendview/ExportFile.h"
#include "trendview/ExportText.h"

namespace dataview {

// What the data page needs of the rest of the window.
class DataViewHost {
  public:
    virtual ~DataViewHost() = default;
    virtual core::clsInstrument& instrument() = 0;
    virtual void Form_Resize() = 0;
    virtual void BuildLogTree() = 0;
    virtual void tvwLog_NodeClick(QTreeWidgetItem* node) = 0;
    virtual void cmdInst_Click(int index) = 0;
};

// The record of each kind of stored download that the page shows, made on first use and kept:
// the table, graph, export, print and trend search read the one of the selected kind.
class BrowseRecords {
  public:
    records::clsInterval& interval();
    records::clsAlarm& alarm();
    records::clsHistory& history();
    records::clsAlarmEvent& alarmEvent();
    records::clsTroubleEvent& troubleEvent();
    records::clsPowerEvent& powerEvent();

  private:
    std::unique_ptr<records::clsInterval> interval_;
    std::unique_ptr<records::clsAlarm> alarm_;
    std::unique_ptr<records::clsHistory> history_;
    std::unique_ptr<records::clsAlarmEvent> alarmEvent_;
    std::unique_ptr<records::clsTroubleEvent> troubleEvent_;
    std::unique_ptr<records::clsPowerEvent> powerEvent_;
};

// The wiring of the data page into the window.
struct DataViewWiring {
    DataViewPage& page;
    QGroupBox* frame;    // fraMenu(3)
    QGroupBox* library;  // fraMenu(2)
    QTreeWidget* tvwLog;
    mainwindow::ControlArray<platform::CommandButton>& menu;  // cmdInst
    download::FrmUpload& progress;
    mainwindow::WindowFields& fields;
    mainwindow::BusyCounter& busy;
    platform::Dialogs& dialogs;
    platform::AppPaths paths;
    DataViewHost& host;
    const mainwindow::PrintForms& printForms;
};

// The data page's frame: it shows the download the library selected as a table with its
// summary, or (a trend) as a graph, and handles the page's small controls.
class DataView {
  public:
    explicit DataView(DataViewWiring wiring);

    // The stored download shown (Log_Head.Types and SeqNo; 0: nothing selected).
    int32_t SelectedLogType = 0;
    int32_t SelectedLogSeqNo = 0;
    // The kind SelectedLogType names.
    core::LogKind selectedKind() const { return core::LogKindOf(SelectedLogType); }
    // False after each ShowDataView: the first switch of the view fills it again.
    bool BrowseViewRefilled = false;
    BrowseRecords records;

    void ShowDataView();
    void optBrowse_Click(int index);
    void chkEvent_Click();
    void chkOutline_Click();
    void chkLog_Click(int index);
    void chkBrowse_Click(int index);
    void cmbBrowse_Click();

    // Print, To clipboard, Export, Summary and Return.
    void cmdBrowse_Click(int index);
    // The trend behind an event mark of the graph or an event cell of the table.
    void zvdGraph_MouseDown(int button, int shift, float x, float y);
    void zvdGraph_MouseMove(int button, int shift, float x, float y);
    void vfgBrowse_MouseDown();
    void vfgBrowse_MouseMove();

    // The alarm-trend window the trend search opens.
    mainwindow::TrendWindow* trendWindow = nullptr;

    // The table and the graph of the download shown.
    void ShowBrowseTable();
    void ShowBrowseGraph();
    trendview::GraphView graphView() const;
    trendview::BrowseSource source();

  private:
    // What a download reloaded shows: the text of its kind in the frame's title, and whether
    // it has enough samples for a graph.
    struct Reloaded {
        int kindText = 0;
        bool graph = false;
    };
    // The steps of ShowDataView. The selected download reloaded into the record of its kind,
    // the boxes of the table set for it; nothing for a kind the page does not show.
    std::optional<Reloaded> reloadSelected();
    // The frame's title and the view (the table, and the graph when there is one) of it.
    void showReloaded(const Reloaded& reloaded);
    // The page of no download, and the user told to select one.
    void showNothingSelected();
    void print();
    void copyToClipboard();
    // False when the dialog was cancelled or the file could not be written.
    bool exportText();
    bool exportBitmap();
    trendview::ExportSource exportSource();
    // The trend behind an event at that moment: opened in the alarm-trend window, or the user
    // is told there is none. `setPointer` sets the pointer of the control clicked.
    void openTrend(rt::OleDate eventDate, const std::function<void(int)>& setPointer);
    void finalRefresh();
    // Fills the graph with the download of that kind now, or on a later turn of the event
    // loop unless it is filled before (the page filled anew fills it first, from the download
    // it still holds). `drawn`: drawn too; a graph behind the table is not, since the switch
    // to it fills it anew and draws it (optBrowse_Click): drawing it would only hold the
    // window up.
    void fillGraph(core::LogKind type, bool drawn);
    void fillGraphLater();

    DataViewWiring w_;
    bool graphPending_ = false;
    core::LogKind graphPendingType_ = core::LogKind::None;
};

}  // namespace dataview
