/*
 * Runs the data page's browse commands (print, copy to the clipboard, export to a text or bitmap
 * file, show or hide the summary, return to the data menu), then redraws the graph. Whether the
 * page shows the table or the graph decides which of them handles text and which a picture. The
 * selected log kind picks which of the records (interval, alarm or calibration history) a print or
 * a text export reads. Prints and text exports run under a CommandLock, so the window stays busy
 * and its controls stay off until they end.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/common/WidgetLock.h"
#include "mainwindow/common/WindowLogs.h"
#include "mainwindow/dataview/DataView.h"
#include "platform/Waiting.h"
#include "platform/gui/WaitCursor.h"
#include "runtime/RuntimeError.h"
#include "trendview/BrowseControls.h"
#include "trendview/ExportFile.h"

namespace dataview {

namespace {

// Resource text numbers handed to RunExport as the file type filter of the save dialog.
enum Text : int {
    TextTextFilter = 5701,
    TextBitmapFilter = 5712,
};

// Set into download::ActivityCode and shown by the progress window while a text export writes;
// both are reset to 0 afterwards.
constexpr int ActivityWriting = 8;

// While an export or a print runs (each lets the window's events through), nothing else can
// start from the window: the page's buttons, the library and the menu are off, and the window
// counts as busy.
class CommandLock {
  public:
    // Members are built in declaration order and destroyed in reverse: the widgets are unlocked
    // before the busy scope ends.
    explicit CommandLock(DataViewWiring& w)
        : busy_(w.busy, platform::UserInput::Allowed),
          widgets_(w.page.cmdBrowse, w.menu, std::array<QWidget*, 1>{w.library}) {}

  private:
    mainwindow::BusyScope busy_;
    mainwindow::WidgetLock widgets_;
};

}  // namespace

void DataView::cmdBrowse_Click(int index) {
    namespace Command = trendview::BrowseCommand;
    switch (index) {
        case Command::Print:
            print();
            break;
        case Command::ToClipboard:
            copyToClipboard();
            break;
        case Command::Export:
            // A cancelled dialog or a failed write ends the command here.
            if (!(w_.page.optBrowse[trendview::BrowseView::Table]->isChecked() ? exportText()
                                                                               : exportBitmap()))
                return;
            break;
        case Command::Summary:
            // Toggles the summary grid: it is shown when hidden and hidden when shown. Form_Resize
            // then lays out the page for the new size.
            w_.page.vfgSummary->setVisible(w_.page.vfgSummary->isHidden());
            w_.host.Form_Resize();
            break;
        case Command::Return:
            w_.host.cmdInst_Click(mainwindow::MenuButton::Data);
            break;
        default:
            break;
    }
    // Reached by every case, including unknown indexes, except an export that ended without a
    // file.
    finalRefresh();
}

void DataView::finalRefresh() {
    trendview::RedrawShown(*w_.page.zvdGraph);
}

// ---- print and copy ----------------------------------------------------------------------------

void DataView::print() {
    const platform::WaitCursor wait;
    // With no print form factory the command does nothing, and no lock is taken.
    if (!w_.printForms) return;
    const CommandLock lock(w_);
    const std::unique_ptr<mainwindow::PrintForm> form = w_.printForms();
    // 0 prints the table and -1 the graph, following the page's view button.
    form->PrintType = w_.page.optBrowse[trendview::BrowseView::Table]->isChecked() ? 0 : -1;
    form->DataType = SelectedLogType;
    form->SeqNo = SelectedLogSeqNo;
    // Every kind other than an interval trend is handed the alarm records.
    if (selectedKind() != core::LogKind::IntervalTrend)
        form->AlarmData = &records.alarm();
    else
        form->IntervalData = &records.interval();
    // An interval trend's list is the table as the page shows it.
    form->Table = w_.page.vfgBrowse;
    form->GoPrinter();
}

trendview::ExportSource DataView::exportSource() {
    trendview::ExportSource s;
    s.type = SelectedLogType;
    s.seqNo = SelectedLogSeqNo;
    s.database = w_.paths.database();
    s.debug = core::DebugMode;
    // Each of these three kinds assigns only its own pointer; other kinds assign none of the
    // three.
    if (selectedKind() == core::LogKind::IntervalTrend) s.interval = &records.interval();
    if (selectedKind() == core::LogKind::AlarmTrend) s.alarm = &records.alarm();
    if (selectedKind() == core::LogKind::CalibrationHistory) s.history = &records.history();
    return s;
}

void DataView::copyToClipboard() {
    const platform::WaitCursor wait;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // In the table view the text is tab-separated and returned whole, because no sink is given. In
    // the graph view the graph's picture is copied.
    if (w_.page.optBrowse[trendview::BrowseView::Table]->isChecked())
        clipboard->setText(
            trendview::ExportBrowseData(exportSource(), QStringLiteral("\t"), nullptr));
    else
        clipboard->setImage(w_.page.zvdGraph->Picture());
}

// ---- export ------------------------------------------------------------------------------------

bool DataView::exportText() {
    // Returns RunExport's result, which cmdBrowse_Click uses to skip the final redraw. The lambda
    // gets the chosen path and filter index.
    return trendview::RunExport(
        w_.dialogs, w_.fields.LastExportFile, QStringLiteral("csv"), TextTextFilter,
        [this](const QString& path, int filter) {
            // The scope guard unloads the progress window and resets ActivityCode on every exit
            // from the lambda, exceptions included.
            const CommandLock lock(w_);
            const platform::WaitCursor wait;
            download::ActivityCode = ActivityWriting;
            w_.progress.Show(ActivityWriting);
            const auto restore = qScopeGuard([this] {
                w_.progress.Unload();
                download::ActivityCode = 0;
            });
            const QString separator = trendview::ExportSeparator(filter);
            return trendview::WriteExportFile(w_.dialogs, path, [&](trendview::LineSink& sink) {
                platform::Breather breathe;
                // Interval trends stream their lines into the sink with a Breather. Other kinds
                // build the whole text as one string and write it once, ended by CR LF.
                if (selectedKind() == core::LogKind::IntervalTrend)
                    trendview::ExportBrowseData(exportSource(), separator, &sink,
                                                std::ref(breathe));
                else
                    sink.write(trendview::ExportBrowseData(exportSource(), separator, nullptr) +
                               QStringLiteral("\r\n"));
            });
        });
}

// The bitmap export writes the graph's current picture, ignores the filter index, and takes no
// lock or progress window.
bool DataView::exportBitmap() {
    return trendview::RunExport(w_.dialogs, w_.fields.LastExportFile, QStringLiteral("bmp"),
                                TextBitmapFilter, [this](const QString& path, int) {
                                    return trendview::WriteBitmapFile(w_.dialogs, path,
                                                                      w_.page.zvdGraph->Picture());
                                });
}

}  // namespace dataview
