#include "mainwindow/shell/FrmMain.h"

#include "core/ErrorText.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSessionManager>

#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "link/Frame.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/shell/Captions.h"
#include "mainwindow/shell/DesignTable.h"
#include "mainwindow/shell/LayoutApply.h"
#include "mainwindow/shell/PageConnections.h"
#include "platform/Twips.h"
#include "platform/Waiting.h"
#include "platform/gui/Fonts.h"
#include "runtime/Format.h"
#include "trendview/BrowseControls.h"

namespace shell {

namespace {

namespace MenuButton = mainwindow::MenuButton;
namespace Page = mainwindow::Page;

// The grids whose column widths the layout sets.
const char* const LaidOutGrids[] = {"vfgInst", "vfgInstSensor", "vfgHistory", "vfgOption",
                                    "vfgCal",  "vfgBrowse",     "vfgSummary", "vfgLog"};

double twips(int pixels) {
    return platform::pixelsToTwips(pixels);
}

// Message texts of the window.
enum ShellText : int {
    TextSerialPortStandby = 5541,
    TextEndQuestion = 5373,
    TextSavingSettings = 5912,
};

}  // namespace

// ---- Form_Initialize ----------------------------------------------------------------------

FrmMain::FrmMain(WindowServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      tmrInter(this),
      uclVY5103(services_.serial, services_.infrared, this),
      actions_(services_.dialogs),
      start_(services_.paths, *this, startEvents()),
      port_(uclVY5103, services_.finder, services_.dialogs, services_.serial,
            {[this](const QString& text, int32_t color) { AppendStatusLog(text, color); },
             [this] { lightPortLamp(); }}),
      closing_(fields.Terminating, services_.paths.dataFolder(), closingEvents()) {
    setObjectName(QStringLiteral("frmMain"));
    // Every print made from the window, the alarm-trend window's included, is one of its long
    // commands.
    services_.printForms = mainwindow::CountedAsCommands(std::move(services_.printForms), busy);
    core::SetDefaultCommSettings();
    core::AppPath = services_.paths.programFolder();
    const QFont font = setWindowLook();
    makePages();
    connectClock();
    placeDesignedControls(font);
    connectWindowEvents();
    connectDownloads();
    connectSettings();
    connectDataView();
    connectLibrary();
}

QFont FrmMain::setWindowLook() {
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    setFont(font);
    platform::PreferProportionalJapanese(font.family());
    // Frames carry their caption on the top border line, with their contents below it.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid #a0a0a0; border-radius: 3px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 3px; }"));
    return font;
}

void FrmMain::makePages() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    mainwindow::ControlFactory factory(registry_);
    fraMenu.make(factory, client_, QStringLiteral("fraMenu"), 6);
    cmdInst.make(factory, client_, QStringLiteral("cmdInst"), 6);
    downloadPage = std::make_unique<download::DownloadPage>(fraMenu[Page::Download], factory);
    instrumentPage =
        std::make_unique<settings::InstrumentPage>(fraMenu[Page::InstrumentInformation], factory);
    libraryPage = std::make_unique<library::LibraryPage>(fraMenu[Page::Library], factory);
    dataPage = std::make_unique<dataview::DataViewPage>(fraMenu[Page::DataView], factory);
    lastCalibrationPage =
        std::make_unique<library::LastCalibrationPage>(fraMenu[Page::LastCalibration], factory);
    setPage = std::make_unique<settings::SetPage>(fraMenu[Page::Set], factory);
}

void FrmMain::connectClock() {
    tmrInter.setInterval(100);
    connect(&tmrInter, &QTimer::timeout, this, [this] {
        try {
            tmrInter_Timer();
        } catch (const std::exception& e) {
            qWarning("Clock: %s", e.what());
        }
    });
}

void FrmMain::placeDesignedControls(const QFont& font) {
    // Every control where the window definition puts it, with its fixed caption.
    for (const auto& [key, rect] : DesignRects()) {
        geometry_.rect(key.name, key.index) = rect;
        if (QWidget* widget = registry_.find(key)) platform::placeWidget(widget, rect);
    }
    for (const auto& [key, text] : DesignCaptions())
        SetCaption(registry_.get<QWidget>(key.name, key.index), text);
    SetCaption(setPage->cmdOptionDisp[0],
               QStringLiteral("%1(%2)").arg(font.family()).arg(font.pointSizeF()));
    // The window definition's size, kept until the settings or a first run size it.
    resize(1024, 720);
    // One page at a time: the Download page until the menu chooses another.
    for (int i = 1; i < fraMenu.count(); ++i)
        fraMenu[i]->hide();
}

void FrmMain::connectWindowEvents() {
    ConnectMenu(cmdInst, [this](int index) { cmdInst_Click(index); }, this, {actions_, gate_});
    // A grid's columns are shares of its inside: a vertical scroll bar that comes or goes
    // lays the window out again, once the grid has settled.
    for (const char* name : LaidOutGrids)
        connect(registry_.get<platform::FlexGrid>(QString::fromLatin1(name)),
                &platform::FlexGrid::clientWidthChanged, this, [this] {
                    if (relayoutPending_) return;
                    relayoutPending_ = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            relayoutPending_ = false;
                            layOut();
                        },
                        Qt::QueuedConnection);
                });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &FrmMain::sessionCommitData);
}

void FrmMain::connectDownloads() {
    // The link waits through the window's pump; its events, the progress window and the
    // Download page's commands.
    uclVY5103.setEventPump(&services_.pump);
    uclVY5103.setPortSearch(
        {[this] { return port_.locate(); }, [this](int port) { port_.select(port); }});
    // Nothing the window starts on its own (an automatic download, its close) begins inside a
    // wait.
    platform::setWaitObserver(
        [this](bool begins) { begins ? busy.waitBegins() : busy.waitEnds(); });
    frmUpload = std::make_unique<download::FrmUpload>(uclVY5103, this);
    downloads = std::make_unique<download::Downloads>(
        uclVY5103, logs, fields, downloadPage->statusLog(), *this, services_.paths);
    const download::DownloadWiring wiring{*downloadPage,
                                          cmdInst[MenuButton::Set],
                                          cmdInst[MenuButton::Exit],
                                          setPage->cmdOption,
                                          *frmUpload,
                                          uclVY5103,
                                          logs,
                                          fields,
                                          busy,
                                          services_.dialogs,
                                          services_.pump,
                                          *this};
    downloadCommands = std::make_unique<download::DownloadCommands>(wiring, *downloads);
    linkEvents = std::make_unique<download::LinkEvents>(wiring, *downloadCommands, this);
    // The page makes room for the notice of a failed run, and takes it back once dismissed.
    connect(downloadPage->lblRunFailed, &download::RunFailureNotice::changed, this,
            [this] { layOut(); });
    busy.whenIdle([this] { closing_.idle(); });
    ConnectDownloadPage(*downloadPage, *downloadCommands, this, {actions_, gate_});
}

void FrmMain::connectSettings() {
    instrumentSettings = std::make_unique<settings::InstrumentSettings>(
        settings::InstrumentSettingsWiring{*setPage, downloadPage->txtSuffix, fields, uclVY5103,
                                           logs.shown, linkEvents->LiveReadings, *this});
    calibrationView = std::make_unique<settings::CalibrationView>(settings::CalibrationWiring{
        *setPage, cmdInst, fields, busy, uclVY5103, logs, *frmUpload, linkEvents->LiveReadings,
        services_.dialogs, *instrumentSettings, *this});
    settingsCommands =
        std::make_unique<settings::SettingsCommands>(settings::SettingsCommandsWiring{
            *setPage, cmdInst, busy, fields, uclVY5103, logs, *frmUpload, services_.dialogs,
            services_.paths, *instrumentSettings, *calibrationView, *this});
    ConnectSetPage(*setPage, *settingsCommands, *calibrationView, this, {actions_, gate_},
                   cmdInst[MenuButton::Set]);
    instrumentInfo = std::make_unique<settings::InstrumentInfo>(settings::InstrumentInfoWiring{
        *instrumentPage, fraMenu, fields, uclVY5103, logs.shown, *this});
}

void FrmMain::connectDataView() {
    dataView = std::make_unique<dataview::DataView>(dataview::DataViewWiring{
        *dataPage, fraMenu[Page::DataView], fraMenu[Page::Library], libraryPage->tvwLog, cmdInst,
        *frmUpload, fields, busy, services_.dialogs, services_.paths, *this, services_.printForms});
    ConnectDataView(*dataPage, *libraryPage, *dataView, this, {actions_, gate_},
                    cmdInst[MenuButton::Data]);
}

void FrmMain::connectLibrary() {
    askPassword = [this] { return library::AskSettingsPassword(services_.dialogs, this); };
    logLibrary = std::make_unique<library::LogLibrary>(
        library::LibraryWiring{*libraryPage, fraMenu, fields, services_.dialogs, services_.paths,
                               askPassword, *dataView, *dataPage, *this});
    ConnectLibrary(*libraryPage, *logLibrary, this, {actions_, gate_}, cmdInst[MenuButton::Data]);
    calibrationList = std::make_unique<library::CalibrationList>(library::CalibrationListWiring{
        *lastCalibrationPage, fraMenu[Page::LastCalibration], fields, services_.dialogs,
        services_.paths, askPassword, *this, services_.printForms});
    ConnectLastCalibration(*lastCalibrationPage, *calibrationList, this, {actions_, gate_},
                           cmdInst[MenuButton::LastCalibration]);
}

FrmMain::~FrmMain() {
    platform::setWaitObserver({});
    platform::setUnsavedAtTheEnd({});
}

void FrmMain::Show() {
    if (!isLoaded()) Form_Load();
    show();
}

// ---- activation ---------------------------------------------------------------------------

void FrmMain::Form_Activate() {
    if (fields.ActivationPending) {
        for (int i = 0; i < fraMenu.count(); ++i) {
            geometry_.rect(QStringLiteral("fraMenu"), i).left = 0;
            fraMenu[i]->hide();
        }
        fraMenu[Page::Download]->show();
        lightPortLamp();
        downloadPage->shpStatus[1]->setFillColor(fields.LampGrey.fill);
        downloadPage->shpStatus[1]->setBorderColor(fields.LampGrey.border);
        uclVY5103.AddLog(platform::LoadResText(TextSerialPortStandby, {comm::NowText()}));
        fields.ActivationPending = false;
        emit activated();
    }
    Form_Resize();
}

void FrmMain::lightPortLamp() {
    // Green while an adapter of the instrument's kind is there (its port open, or closed between
    // two trials): a port that cannot open, or no adapter, is no instrument not yet attached.
    const mainwindow::LampColors lamp =
        uclVY5103.PortOpen() || uclVY5103.PortThere() ? fields.LampGreen : fields.LampRed;
    downloadPage->shpStatus[0]->setFillColor(lamp.fill);
    downloadPage->shpStatus[0]->setBorderColor(lamp.border);
}

void FrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    outerSize_.shown();
    if (!placed_) {
        placed_ = true;
        // After the window manager has framed the window: the first activation, and the size
        // and place of a first run, with the frame known then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                try {
                    outerSize_.place();
                    Form_Activate();
                } catch (const std::exception& e) {
                    qWarning("Activation: %s", e.what());
                }
            },
            Qt::QueuedConnection);
    }
}

void FrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && placed_) {
        try {
            Form_Activate();
        } catch (const std::exception& e) {
            qWarning("Activation: %s", e.what());
        }
    }
}

// ---- layout -------------------------------------------------------------------------------

LayoutInput FrmMain::layoutInput() const {
    LayoutInput in;
    in.innerWidth = twips(client_->width());
    in.innerHeight = twips(client_->height());
    const QSize outer = isVisible() ? frameGeometry().size() : size();
    in.outerWidth = twips(outer.width());
    in.outerHeight = twips(outer.height());
    in.minimised = isMinimized();
    in.language = platform::LoadResText(101);
    in.switchR = core::SwitchR;
    in.tableView = dataPage->optBrowse[trendview::BrowseView::Table]->isChecked();
    in.graphView = dataPage->optBrowse[trendview::BrowseView::Graph]->isChecked();
    in.runFailedHeight = [this](double width) {
        return downloadPage->lblRunFailed->heightAt(width);
    };
    return in;
}

void FrmMain::readLayoutState() {
    // "Visible" is each control's own flag: before the window is first shown no child is
    // visible to Qt, and the page that will show must still be laid out.
    for (int i = 0; i < fraMenu.count(); ++i)
        geometry_.setVisible(QStringLiteral("fraMenu"), i, !fraMenu[i]->isHidden());
    geometry_.setVisible(QStringLiteral("vfgSummary"), -1, !dataPage->vfgSummary->isHidden());
    geometry_.setVisible(QStringLiteral("fraOption"), 1, !setPage->fraOption[1]->isHidden());
    for (const char* name : LaidOutGrids) {
        const QString grid = QString::fromLatin1(name);
        const platform::FlexGrid* flexGrid = registry_.get<platform::FlexGrid>(grid);
        geometry_.setCols(grid, flexGrid->Cols());
        geometry_.setInsideMargin(grid, twips(flexGrid->width()) - flexGrid->ClientWidth());
    }
}

void FrmMain::applyLayout(const LayoutResult& result) {
    ApplyLayout(geometry_, result, registry_);
    setPage->vfgOption->Refresh();
}

void FrmMain::Form_Resize() {
    // Moving the controls resizes children, never this window; a pass is never nested, and
    // none runs before every page is made.
    if (layingOut_ || !setPage) return;
    layingOut_ = true;
    const auto done = qScopeGuard([this] { layingOut_ = false; });
    readLayoutState();
    const LayoutResult result = FormResizeLayout(layoutInput(), geometry_);
    if (result.ran) applyLayout(result);
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    outerSize_.changed();
    layOut();
}

void FrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    outerSize_.changed();
}

void FrmMain::layOut() {
    // A layout that cannot be applied leaves the controls where they were; the window goes on.
    try {
        Form_Resize();
    } catch (const std::exception& e) {
        qWarning("Layout: %s", e.what());
    }
}

// ---- the settings file's view of the window -----------------------------------------------

int16_t FrmMain::WindowState() const {
    if (isMinimized()) return 1;
    if (isMaximized()) return 2;
    return 0;
}

void FrmMain::setWindowState(int16_t state) {
    QMainWindow::setWindowState(state == 1   ? Qt::WindowMinimized
                                : state == 2 ? Qt::WindowMaximized
                                             : Qt::WindowNoState);
}

float FrmMain::Width() const {
    return static_cast<float>(twips(outerSize_.outer().width()));
}

void FrmMain::setWidth(float twipsWidth) {
    outerSize_.setWidth(platform::toPixels(twipsWidth));
}

float FrmMain::Height() const {
    return static_cast<float>(twips(outerSize_.outer().height()));
}

void FrmMain::setHeight(float twipsHeight) {
    outerSize_.setHeight(platform::toPixels(twipsHeight));
}

int16_t FrmMain::chkLog(int index) const {
    return libraryPage->chkLog[index]->isChecked() ? 1 : 0;
}

void FrmMain::setChkLog(int index, int16_t value) {
    libraryPage->chkLog[index]->setChecked(value == 1);
}

core::GraphColorProperties& FrmMain::zvdGraph() {
    return *dataPage->zvdGraph;
}

// ---- the start and the end ----------------------------------------------------------------

WindowStart::Events FrmMain::startEvents() {
    return {
        [this](const QString& line) { AppendStatusLog(line, download::ColorStatusFailed); },
        [this] { fields.ActivationPending = true; },
        [this] { SetDefaults(); },
        [this] { showAutomaticMode(); },
        [this] { showLoadedSettings(); },
        [this] { openLink(); },
        [this] {
            uclVY5103.setSerialLogPath(services_.paths.serialLog());
            uclVY5103.setSerialFileNo(1);
            uclVY5103.setDumpListFileNo(2);
        },
        [this] { downloadPage->txtSuffix->setText(core::FactoryRecordSuffix); },
        [this] { closing_.resume(); },
    };
}

void FrmMain::Form_Load() {
    start_.load();
}

void FrmMain::OpenInstrumentPort() {
    port_.open();
}

WindowClosing::Events FrmMain::closingEvents() {
    return {
        [this] { return start_.started(); },
        [this] { return busy.busy(); },
        [this] { return Form_QueryUnload(); },
        [this] {
            uclVY5103.setTimerEnabled(false);
            // The save goes on with the window's events: the window shows that it saves, until
            // the save has ended.
            const WorkingShown::Told saving(working_, TextSavingSettings);
            SaveDisplaySettings();
        },
        // A settings file that could not be read was told at the start, and that the settings
        // are kept unsaved is no new failure.
        [this](const std::exception& e) {
            services_.dialogs.message(core::ShownError(e), QStringLiteral("QM-73"),
                                      start_.settingsUnreadable() ? platform::MsgIcon::Information
                                                                  : platform::MsgIcon::Critical);
        },
        // As the progress window's Cancel does; a command without that button stops at the link.
        [this] {
            if (frmUpload->isLoaded()) frmUpload->cmdUpload_Click();
            uclVY5103.setCancel(true);
        },
        [this] { close(); },
        [this] { emit terminated(); },
        [this](int status) { endProcess(status); },
    };
}

bool FrmMain::Form_QueryUnload() {
    // While a long command runs (it waits for the instrument inside a loop that lets events
    // run) the window must not go: it is refused without a question.
    if (busy.busy() || !cmdInst[MenuButton::Exit]->isEnabled()) return false;
    return services_.dialogs.message(platform::LoadResText(TextEndQuestion),
                                     QStringLiteral("QM-73"), platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

void FrmMain::Form_Unload() {
    closing_.unload();
}

void FrmMain::SaveDisplaySettings() {
    const QFont shown = setPage->cmdOptionDisp[0]->font();
    core::SettingsFont.name = shown.family();
    core::SettingsFont.size = shown.pointSizeF();
    core::SettingsFont.bold = shown.bold();
    core::SettingsFont.italic = shown.italic();
    core::SettingsFont.underline = shown.underline();
    for (int i = 0; i < 5; ++i)
        core::GraphColors[i] = setPage->cmdOptionDisp[i + 1]->BackColor();
    closing_.saving([this] {
        emit aboutToSaveSettings();
        core::SaveSettings(services_.paths.settingsFile(), *this);
    });
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (closing_.closeRequested())
        event->accept();
    else
        event->ignore();
}

void FrmMain::Terminate(qint64 msSinceSignal) {
    closing_.terminate(msSinceSignal, terminationGraceMs);
}

void FrmMain::sessionCommitData(QSessionManager& manager) {
    if (!closing_.sessionEnds(manager.allowsInteraction(), [&manager] { manager.release(); }))
        manager.cancel();
}

// ---- status log and clock -----------------------------------------------------------------

void FrmMain::AppendStatusLog(const QString& text, int32_t color) {
    downloadPage->statusLog().append(text, color);
}

void FrmMain::tmrInter_Timer() {
    ++fields.TimerTicks;
    if (fraMenu[Page::Set]->isHidden()) return;
    const int32_t status = uclVY5103.Status();
    const rt::OleDate now = rt::OleDate::now();
    const QString nowText = rt::GeneralDate(now);
    QLabel* pc = setPage->lblOption[5];
    QLabel* instrumentClock = setPage->lblOption[6];
    // The clock of an instrument whose settings were read on a connection that has ended is no
    // clock of the one connected now.
    if (status == 0 || status == 1 || logs.shown.ofAnEndedConnection(uclVY5103.Identity())) {
        pc->setText(nowText);
        pc->setProperty("tag", QVariant());
        instrumentClock->clear();
        return;
    }
    if (pc->property("tag").toString() == nowText) return;
    pc->setProperty("tag", nowText);
    pc->setText(nowText);
    const rt::OleDate offset = instrument().SysDateOffset();
    instrumentClock->setText(rt::GeneralDate(rt::OleDate(now.value() - offset.value())));
}

}  // namespace shell
