#pragma once

#include <QGroupBox>
#include <QMainWindow>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/settings/Settings.h"
#include "link/uclVyif.h"
#include "mainwindow/common/Controls.h"
#include "mainwindow/common/FrmUpload.h"
#include "mainwindow/common/WindowLogs.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/dataview/DataView.h"
#include "mainwindow/dataview/DataViewPage.h"
#include "mainwindow/download/DownloadCommands.h"
#include "mainwindow/download/DownloadPage.h"
#include "mainwindow/download/Downloads.h"
#include "mainwindow/download/LinkEvents.h"
#include "mainwindow/library/CalibrationList.h"
#include "mainwindow/library/FrmPassword.h"
#include "mainwindow/library/LibraryPage.h"
#include "mainwindow/library/LogLibrary.h"
#include "mainwindow/settings/CalibrationView.h"
#include "mainwindow/settings/InstrumentInfo.h"
#include "mainwindow/settings/InstrumentPage.h"
#include "mainwindow/settings/InstrumentSettings.h"
#include "mainwindow/settings/SetPage.h"
#include "mainwindow/settings/SettingsCommands.h"
#include "mainwindow/shell/CommandRefusal.h"
#include "mainwindow/shell/InstrumentPort.h"
#include "mainwindow/shell/Layout.h"
#include "mainwindow/shell/UserActions.h"
#include "mainwindow/shell/WindowClosing.h"
#include "mainwindow/shell/WindowOuterSize.h"
#include "mainwindow/shell/WindowServices.h"
#include "mainwindow/shell/WindowStart.h"
#include "mainwindow/shell/WorkingShown.h"
#include "platform/gui/CommandButton.h"
#include "platform/gui/InputGate.h"

class QSessionManager;

namespace shell {

// The program's main window: six page frames beside a column of menu buttons, one object per
// page holding its controls, the instrument link, and the one layout routine that places it
// all. It keeps the program running until it is closed.
class FrmMain : public QMainWindow,
                public core::SettingsWindow,
                public download::DownloadHost,
                public dataview::DataViewHost,
                public library::LibraryHost,
                public settings::InstrumentInfoHost,
                public settings::InstrumentSettingsHost,
                public settings::CalibrationHost,
                public settings::SettingsCommandsHost {
    Q_OBJECT
    // First, so that the link below is made with the ports.
    WindowServices services_;
    mainwindow::ControlRegistry registry_;

  public:
    // Form_Initialize: the window with its controls, before anything is loaded.
    explicit FrmMain(WindowServices services, QWidget* parent = nullptr);
    ~FrmMain() override;

    // Loads the window on first use and shows it modeless; returns once it is visible.
    void Show();
    bool isLoaded() const { return start_.started(); }

    // ---- start-up and the life of the window ----
    // Prepares the folders and the database, the defaults and the settings file, the captions,
    // the link and its port, and the serial log. Every step goes on whatever the one before
    // met.
    void Form_Load();
    // The start-up block runs once per arming (ActivationPending); every activation lays the
    // window out.
    void Form_Activate() override;
    void SetDefaults() override;
    void OpenInstrumentPort() override;
    void RunAsCommand(const QString& name, const std::function<void()>& work) override {
        actions_.run(work, name);
    }

    // ---- the menu ----
    void cmdInst_Click(int index) override;
    void UpdateStatusLabels() override;
    void RefreshDataPage();

    // ---- what the pages fill (the least their owners ask for until they come) ----
    void BuildLogTree() override;
    void tvwLog_NodeClick(QTreeWidgetItem* node) override;
    void ShowCalibrationHistory();
    void optHistory_Click(int index);
    void ShowInstrumentInfo(const core::clsInstrument& instrument) override;
    core::clsInstrument& storedInstrument() override;
    void ShowSettingsGrid() override;
    void RefreshInstrumentPages() override;
    void deviceUpdateLog(core::clsInstrument& instrument) override;
    void ShowLiveReading() override;
    void ShowConnectionState() override;

    // ---- closing ----
    // The close request: refused without a question while a command runs, else asked.
    bool Form_QueryUnload();
    // The accepted close: the link's timer stops, then the display settings are saved. The save
    // runs off the window thread, whose events go on meanwhile; the window shows that it saves
    // (the hourglass, its title).
    void Form_Unload();
    void SaveDisplaySettings() override;
    // The end the system asks for (a termination signal, which came `msSinceSignal` before):
    // the window closes as its accepted close does, without the question. A running command is
    // cancelled first, and the window waits (through the event loop) until it has ended; then
    // the settings are saved and the application quits. A request during the window's start
    // waits for the start to have read the settings, whatever the grace: nothing else could be
    // saved. A second request while the first one's end is under way changes nothing. The
    // process's own limit (TerminationSignals) ends it whatever this thread does.
    void Terminate(qint64 msSinceSignal = 0);
    // How long after the signal Terminate() lets the running work take before the program ends
    // without it, its settings saved first (while the window thread lets its events through):
    // the save keeps the rest of the limit for itself. How the program ends then (the
    // process's exit, with status 1 when the settings could not be saved; tests record it).
    static constexpr int TerminationGraceMs = 6000;
    int terminationGraceMs = TerminationGraceMs;
    std::function<void(int status)> endProcess = [](int status) { std::_Exit(status); };
    // The settings file read again, with the fonts, colours and automatic-mode boxes it holds.
    void ReloadSettings() override;

    // ---- the status log and the clock ----
    void AppendStatusLog(const QString& text, int32_t color) override;
    void tmrInter_Timer();

    // Lays the window out: on every resize, and after a handler changed what a page shows.
    void Form_Resize() override;

    // ---- what the settings file reads and writes of the window ----
    int16_t WindowState() const override;
    void setWindowState(int16_t state) override;
    float Width() const override;
    void setWidth(float twips) override;
    float Height() const override;
    void setHeight(float twips) override;
    int16_t chkLog(int index) const override;
    void setChkLog(int index, int16_t value) override;
    core::GraphColorProperties& zvdGraph() override;

    // Every control by its name and index.
    const mainwindow::ControlRegistry& controls() const { return registry_; }
    // How a command the user asks for while another runs is told.
    CommandRefusal& refusal() { return refusal_; }
    // The user's actions and the gate of the user's input, which a window of its own that the
    // window opens (the alarm-trend window) joins its controls to.
    UserActions& actions() { return actions_; }
    platform::InputGate& gate() { return gate_; }
    // Where the last layout put every control (twips, relative to its container).
    const LayoutModel& geometry() const { return geometry_; }
    QWidget* client() const { return client_; }
    const WindowServices& services() const { return services_; }

    // ---- the window's fields and objects ----
    mainwindow::WindowFields fields;
    mainwindow::BusyCounter busy;
    // The connected instrument (created on first use) and one collection per log.
    download::WindowLogs logs;
    core::clsInstrument& instrument() override { return logs.instrument(); }

    // ---- controls ----
    // 0 Download, 1 instrument information, 2 Data (the library), 3 data view, 4 Last
    // Calibration, 5 Set.
    mainwindow::ControlArray<QGroupBox> fraMenu;
    // 0 Download, 1 Instrument Information, 2 Data, 3 Last Calibration, 4 Set, 5 Exit.
    mainwindow::ControlArray<platform::CommandButton> cmdInst;
    std::unique_ptr<download::DownloadPage> downloadPage;
    std::unique_ptr<settings::InstrumentPage> instrumentPage;
    std::unique_ptr<library::LibraryPage> libraryPage;
    std::unique_ptr<dataview::DataViewPage> dataPage;
    std::unique_ptr<library::LastCalibrationPage> lastCalibrationPage;
    std::unique_ptr<settings::SetPage> setPage;
    // The window's 100 ms clock (started with the defaults).
    QTimer tmrInter;
    // The instrument link; owned by the window, never shown.
    comm::uclVyif uclVY5103;
    // The progress window, the downloads, the Download page's commands and the link's events.
    std::unique_ptr<download::FrmUpload> frmUpload;
    std::unique_ptr<download::Downloads> downloads;
    std::unique_ptr<download::DownloadCommands> downloadCommands;
    std::unique_ptr<download::LinkEvents> linkEvents;
    // The data page's frame: the stored download it shows and the handlers of its controls.
    std::unique_ptr<dataview::DataView> dataView;
    // The Data page's library: the tree, the list and the details of the stored downloads.
    std::unique_ptr<library::LogLibrary> logLibrary;
    // The Last Calibration page's list.
    std::unique_ptr<library::CalibrationList> calibrationList;
    // The Instrument Information page.
    std::unique_ptr<settings::InstrumentInfo> instrumentInfo;
    // The Set page's settings and the calibration view's grid.
    std::unique_ptr<settings::InstrumentSettings> instrumentSettings;
    // The Set page's calibration view.
    std::unique_ptr<settings::CalibrationView> calibrationView;
    // The Set page's commands: upload, clock, calibration, defaults.
    std::unique_ptr<settings::SettingsCommands> settingsCommands;
    // Asks for the settings password before a deletion (the password dialog; tests script it).
    std::function<bool()> askPassword;

  signals:
    // The start-up block of the activation ran.
    void activated();
    // The display settings are taken; the settings file is written next.
    void aboutToSaveSettings();
    // The window has ended at the system's request (Terminate): the program ends with it.
    void terminated();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Form_Resize from an event: a failure is logged, never raised into Qt.
    void layOut();
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    LayoutInput layoutInput() const;
    void readLayoutState();
    void applyLayout(const LayoutResult& result);
    // The display font on every control, the page frames in bold.
    void applyDisplayFont();
    // The automatic-mode boxes from the settings, without asking the user.
    void showAutomaticMode();
    void showDisplaySettings();
    // The steps of the constructor, in their order.
    // The window's font (also returned, for the caption that names it) and the frames' look.
    QFont setWindowLook();
    // The page frames, the menu buttons and the objects of the six pages with their controls.
    void makePages();
    void connectClock();
    // Every control where the window definition puts it, with its fixed caption; the window's
    // first size, the Download page alone shown.
    void placeDesignedControls(const QFont& font);
    // The menu, the grids whose scroll bars lay the window out again, the session's end.
    void connectWindowEvents();
    // The link, the progress window, the downloads and the Download page's commands.
    void connectDownloads();
    // The Set page's settings, calibration view and commands; the Instrument Information page.
    void connectSettings();
    void connectDataView();
    void connectLibrary();
    void lightPortLamp();
    void sessionCommitData(QSessionManager& manager);
    // What the start and the end ask of the window.
    WindowStart::Events startEvents();
    WindowClosing::Events closingEvents();
    // The window's steps of the start: the settings shown; the link, its port, the Set page's
    // clock and view.
    void showLoadedSettings();
    void openLink();

    QWidget* client_ = nullptr;
    LayoutModel geometry_;
    bool layingOut_ = false;
    bool relayoutPending_ = false;
    bool placed_ = false;
    // The window at the outer size the settings file keeps, its frame included.
    WindowOuterSize outerSize_{*this};
    UserActions actions_;
    // One command at a time: the user's input to the controls that start commands is refused
    // while one runs, and told.
    CommandRefusal refusal_{*this, actions_};
    platform::InputGate gate_{
        {[this](QWidget* control) { refusal_.tell(control); }, [this] { refusal_.clear(); }}};
    // The start, the link's port and the end: each owns its state.
    WindowStart start_;
    InstrumentPort port_;
    WindowClosing closing_;
    // The window shows that it works while it waits long for the disk.
    WorkingShown working_{*this};
};

}  // namespace shell
