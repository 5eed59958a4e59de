/*
 * Switches the main window between its menu pages and hands each page's fill and refresh calls to
 * the page object that owns them. cmdInst_Click takes a menu button's index and lets that button
 * prepare its page. It then hides every page frame and shows the one PageOfButton names for that
 * index, so exactly one frame is left visible. UpdateStatusLabels and RefreshDataPage hide their
 * page while they change it, then restore the visibility it had before. deviceUpdateLog appends
 * the instrument's settings to the record file.
 */
#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/settings/SettingsRecord.h"
#include "mainwindow/shell/FrmMain.h"

namespace shell {

namespace {

// The page frame each menu button shows.
using mainwindow::MenuButton::Data;
using mainwindow::MenuButton::Exit;
namespace Page = mainwindow::Page;

// The page frame each menu button shows.
constexpr int PageOfButton[] = {Page::Download, Page::InstrumentInformation, Page::Library,
                                Page::LastCalibration, Page::Set};

}  // namespace

void FrmMain::cmdInst_Click(int index) {
    if (index < 0) return;
    if (index == Exit) {
        close();  // the closing question decides
        return;
    }
    if (index > Exit) return;
    switch (index) {
        case mainwindow::MenuButton::Download:
            UpdateStatusLabels();
            uclVY5103.setEnabled(true);
            break;
        case mainwindow::MenuButton::InstrumentInformation:
            ShowInstrumentInfo(instrument());
            break;
        case Data: {
            cmdInst[Data]->setEnabled(false);
            // The Data button stays disabled only while the tree is built and the page refreshed.
            // The guard enables it again on any exit from this block, an exception included.
            const auto enabled = qScopeGuard([this] { cmdInst[Data]->setEnabled(true); });
            BuildLogTree();
            RefreshDataPage();
            break;
        }
        case mainwindow::MenuButton::LastCalibration:
            ShowCalibrationHistory();
            break;
        // Any other index below Exit lands here and shows the settings grid.
        default:
            ShowSettingsGrid();
            uclVY5103.setEnabled(true);
            break;
    }
    // All frames are hidden first, so the frame shown next is the only visible one, whichever page
    // was open before.
    for (QGroupBox* frame : fraMenu)
        frame->hide();
    QGroupBox* shown = fraMenu[PageOfButton[index]];
    shown->show();
    // repaint paints the frame at once instead of waiting for the next event-loop pass.
    shown->repaint();
    // The log list gets the focus only after its frame is shown.
    if (index == Data) libraryPage->lvwLog->setFocus();
    Form_Resize();
}

void FrmMain::UpdateStatusLabels() {
    QGroupBox* page = fraMenu[Page::Download];
    const bool wasShown = !page->isHidden();
    page->hide();
    const int32_t status = uclVY5103.Status();
    core::clsInstrument& inst = instrument();
    // Only the instrument connected now is named: the one whose settings were read on an
    // earlier connection is not, once another one (or the same one anew) connected.
    if (status == 0 || status == 1 || inst.CommFlags() == 0 ||
        logs.shown.ofAnEndedConnection(uclVY5103.Identity())) {
        downloadPage->lblStatus[5]->clear();
        downloadPage->lblStatus[7]->clear();
    } else {
        // The serial number and user ID are shown only for a live connection: any of the
        // conditions above clears both labels instead.
        downloadPage->lblStatus[5]->setText(comm::ShownSerialNo(inst.SerialNo()));
        downloadPage->lblStatus[7]->setText(inst.UserID());
    }
    page->setVisible(wasShown);
    // The suffix box is reset to core::FactoryRecordSuffix on every call, whatever it held before.
    downloadPage->txtSuffix->setText(core::FactoryRecordSuffix);
}

void FrmMain::RefreshDataPage() {
    QGroupBox* page = fraMenu[Page::Library];
    // The same hide, update and restore as in UpdateStatusLabels, applied to the Library frame.
    const bool wasShown = !page->isHidden();
    page->hide();
    libraryPage->tvwLog->update();
    libraryPage->lvwLog->update();
    libraryPage->vfgLog->Refresh();
    page->setVisible(wasShown);
}

// ---- the pages' fillers: what the menu and the start-up need until the pages come ---------

void FrmMain::BuildLogTree() {
    logLibrary->BuildLogTree();
}

void FrmMain::tvwLog_NodeClick(QTreeWidgetItem* node) {
    logLibrary->tvwLog_NodeClick(node);
}

void FrmMain::ShowCalibrationHistory() {
    calibrationList->ShowCalibrationHistory();
}

void FrmMain::optHistory_Click(int index) {
    calibrationList->optHistory_Click(index);
}

void FrmMain::ShowInstrumentInfo(const core::clsInstrument& instrument) {
    instrumentInfo->ShowInstrumentInfo(instrument);
}

core::clsInstrument& FrmMain::storedInstrument() {
    return instrumentInfo->StoredInstrument;
}

void FrmMain::ShowSettingsGrid() {
    instrumentSettings->ShowSettingsGrid();
}

void FrmMain::deviceUpdateLog(core::clsInstrument& instrument) {
    // The record's path is built from the program folder and core::FactoryRecordSuffix.
    const QString path =
        settings::SettingsRecordPath(services_.paths.programFolder(), core::FactoryRecordSuffix);
    QString error;
    // A record that cannot be written is told; what called it has still succeeded.
    if (!settings::AppendSettingsRecord(path, instrument, rt::OleDate::now(), &error))
        AppendStatusLog(platform::LoadResText(5796, {path, error}), download::ColorStatusFailed);
}

void FrmMain::ShowLiveReading() {
    instrumentSettings->ShowLiveReading();
}

void FrmMain::ShowConnectionState() {
    instrumentInfo->ShowConnectionState();
    instrumentSettings->ShowIdentity();
    // The live reading is redrawn only while the calibration view is open.
    if (fields.CalibrationViewOpen) instrumentSettings->ShowLiveReading();
}

void FrmMain::RefreshInstrumentPages() {
    instrumentInfo->RefreshInstrumentPages();
    downloadCommands->KeepCommandsToTheInformationHeld();
}

}  // namespace shell
