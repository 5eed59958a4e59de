#include "mainwindow/download/DownloadCommands.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <cmath>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/InstrumentTarget.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/download/CompleteDownloadEnd.h"
#include "mainwindow/download/RunReason.h"

namespace download {

namespace {

enum Text : int {
    TextSelectAutomatic = 5303,
    TextSelectAutomaticTitle = 5304,
    TextDeselectAutomatic = 5305,
    TextDeselectAutomaticTitle = 5306,
    TextUploadComplete = 5311,
    TextUploadCompleteTitle = 5312,
    TextRemoveAfterDownload = 5333,
    TextRemoveAfterDownloadTitle = 5334,
    TextClearReady = 5343,
    TextClearTitle = 5344,
    TextPowerOffReady = 5347,
    TextPowerOffTitle = 5348,
    TextInitializeReady = 5363,
    TextInitializeTitle = 5364,
    TextAutomaticStart = 5401,
    TextPowerOff = 5406,
    TextPowerOffComplete = 5407,
    TextPowerOffNoResponse = 5409,
    TextNotSwitchedOff = 5780,
    TextUnreadableAfterPowerOff = 5810,
    TextAutomaticComplete = 5410,
    TextAutomaticFailed = 5411,
    TextUpload = 5428,
    TextUploadDone = 5429,
    TextRemovalStart = 5433,
    TextRemovalComplete = 5434,
    TextRemovalFailed = 5435,
    TextRemovalNoResponse = 5436,
    TextRemovalUnconfirmed = 5929,
    TextInitializeFailed = 5494,
    TextAutomaticStartSerial = 5501,
    TextAutomaticCompleteSerial = 5510,
    TextAutomaticFailedSerial = 5511,
    TextAllStartSerial = 5554,
    TextAllFinishedSerial = 5555,
    TextRemovalFinishedSerial = 5557,
    TextRemovalFailedSerial = 5558,
    TextRemovalNoResponseSerial = 5559,
    TextClockOffset = 5591,
    TextProgressDownload = 6056,
    TextProgressUpload = 6057,
    TextUploading = 6001,
    // The buttons' captions, which name the commands.
    TextClearCommand = 5040,
    TextPowerOffCommand = 5041,
    TextInitializeCommand = 5044,
};

constexpr const char* FormerEnabled = "Tag";

void keepEnabled(QWidget* w) {
    w->setProperty(FormerEnabled, w->isEnabled());
    w->setEnabled(false);
}

void restoreEnabled(QWidget* w, bool allowed = true) {
    const QVariant former = w->property(FormerEnabled);
    w->setEnabled(allowed && (!former.isValid() || former.toBool()));
}

}  // namespace

DownloadCommands::DownloadCommands(DownloadWiring wiring, Downloads& downloads)
    : w_(wiring), downloads_(downloads) {}

void DownloadCommands::log(int text, int32_t color) {
    w_.page.statusLog().append(platform::LoadResText(text), color);
}

void DownloadCommands::serial(int text, std::initializer_list<rt::Variant> arguments) {
    w_.link.AddLog(platform::LoadResText(text, arguments));
}

bool DownloadCommands::reaches(comm::InstrumentTarget& target, int command) {
    if (target.holds()) return true;
    tellRefusal(target, command);
    return false;
}

bool DownloadCommands::toldIfRefused(const comm::InstrumentTarget& target, int command) {
    if (!target.refused()) return false;
    tellRefusal(target, command);
    return true;
}

void DownloadCommands::tellRefusal(const comm::InstrumentTarget& target, int command) {
    w_.page.statusLog().append(
        target.refusal(platform::LoadResText(command), w_.fields.ToldConnection),
        ColorStatusFailed);
}

bool DownloadCommands::ask(int text, int title) {
    return w_.dialogs.message(platform::LoadResText(text), platform::LoadResText(title),
                              platform::MsgIcon::Question,
                              platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

// ---- the frame of every command --------------------------------------------------------

void DownloadCommands::LockCommands() {
    lockedWith_ = w_.link.Identity();
    keepEnabled(w_.settingsMenuButton);
    // The Exit button too: the window must not close while a command waits for the instrument.
    keepEnabled(w_.exitButton);
    for (QWidget* button : w_.page.cmdDown)
        keepEnabled(button);
    for (QWidget* box : w_.page.chkAutoLoad)
        box->setEnabled(false);
}

void DownloadCommands::enableAutomaticBoxes() {
    w_.page.chkAutoLoad[0]->setEnabled(true);
    w_.page.chkAutoLoad[1]->setEnabled(w_.page.chkAutoLoad[0]->isChecked());
}

void DownloadCommands::UnlockCommands() {
    restoreEnabled(w_.settingsMenuButton);
    restoreEnabled(w_.exitButton);
    // A download button is usable again only with the instrument it was usable for: another one
    // that connected meanwhile starts from its own connection, as any new instrument does.
    const bool same = w_.link.Identity().sameAs(lockedWith_);
    // The commands that store or erase under the instrument's information only while the window
    // holds it read whole from that instrument: a read of it cut short (which leaves a mixture
    // that is no instrument's) takes them back, though they were usable before it.
    const bool informed = w_.logs.shown.connectedAs(w_.link.Identity());
    for (int i = 0; i < w_.page.cmdDown.count(); ++i)
        restoreEnabled(w_.page.cmdDown[i], same && (informed || IsConnectionCommand(i)));
    enableAutomaticBoxes();
}

void DownloadCommands::unlockAfterDownload(bool informationRead) {
    UnlockCommands();
    // The information read whole from the instrument still connected makes its commands usable,
    // as the information download alone does: a log that failed or was cancelled after it can be
    // downloaded again alone.
    if (!informationRead || !w_.logs.shown.connectedAs(w_.link.Identity())) return;
    for (QWidget* button : w_.page.cmdDown)
        button->setEnabled(true);
}

void DownloadCommands::KeepCommandsToTheInformationHeld() {
    if (w_.logs.shown.connectedAs(w_.link.Identity())) return;
    for (int i = 0; i < w_.page.cmdDown.count(); ++i)
        if (!IsConnectionCommand(i)) w_.page.cmdDown[i]->setEnabled(false);
}

void DownloadCommands::EnableAllCommands() {
    w_.settingsMenuButton->setEnabled(true);
    restoreEnabled(w_.exitButton);
    const bool connected = w_.link.Connected();
    for (QWidget* button : w_.page.cmdDown)
        button->setEnabled(connected);
    enableAutomaticBoxes();
}

void DownloadCommands::CheckClockOffset() {
    if (std::abs(w_.logs.instrument().SysDateOffset().value()) > 1.0)
        log(TextClockOffset, ColorStatusFailed);
}

// ---- the buttons ---------------------------------------------------------------------------

void DownloadCommands::cmdDown_Click(int index) {
    mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    // Every command of the page is meant for the instrument connected as the user asks for it:
    // its downloads store that instrument's data only, and its erase, power off and writes go
    // to that instrument only, even when another one connects while the user is asked. The
    // information read whole from it, if the window holds it, describes it beside its serial
    // number: Initialize writes the defaults' serial number only to the instrument that gives
    // the user ID it holds by then and the sensor ID read (without that read, to the one that
    // gives its serial number).
    const bool informed = w_.logs.shown.connectedAs(w_.link.Identity());
    comm::InstrumentTarget target(w_.link, w_.link.Identity(),
                                  comm::InstrumentTarget::Meant::Connected,
                                  informed ? &w_.logs.instrument() : nullptr);
    switch (index) {
        case DownloadButton::Complete:
            completeDownload();
            return;
        case DownloadButton::InstrumentInformation:
        case DownloadButton::InstrumentGetAndSave:
            instrumentDownload(index == DownloadButton::InstrumentGetAndSave);
            return;
        case DownloadButton::IntervalTrend:
            singleDownload(&Downloads::DownloadIntervalTrend);
            return;
        case DownloadButton::AlarmTrend:
            singleDownload(&Downloads::DownloadAlarmTrend);
            return;
        case DownloadButton::AlarmEvents:
            singleDownload(&Downloads::DownloadAlarmEvents);
            return;
        case DownloadButton::TroubleEvents:
            singleDownload(&Downloads::DownloadTroubleEvents);
            return;
        case DownloadButton::PowerEvents:
            singleDownload(&Downloads::DownloadPowerEvents);
            return;
        case DownloadButton::Clear:
            clearLoggerData(target);
            return;
        case DownloadButton::PowerOff:
            powerOff(target);
            return;
        case DownloadButton::Initialize:
            initialize(target);
            return;
        default:
            CheckClockOffset();
            return;
    }
}

void DownloadCommands::FinishCompleteDownload(bool informationRead) {
    serial(TextAllFinishedSerial, {comm::NowText()});
    w_.fields.LogTreeDirty = true;
    w_.progress.Unload();
    ActivityCode = 0;
    unlockAfterDownload(informationRead);
}

void DownloadCommands::completeDownload() {
    LockCommands();
    ActivityCode = 5;
    w_.progress.Load(ActivityCode);
    w_.progress.setCaption(platform::LoadResText(TextProgressDownload));
    w_.progress.Show(ActivityCode);
    serial(TextAllStartSerial, {comm::NowText()});
    std::vector<bool (Downloads::*)()> steps = {
        &Downloads::DownloadIntervalTrend, &Downloads::DownloadAlarmTrend,
        &Downloads::DownloadAlarmEvents, &Downloads::DownloadTroubleEvents};
    if (core::SwitchR) steps.push_back(&Downloads::DownloadPowerEvents);
    // The instrument information and each log; the line that ends the run comes last of all.
    CompleteDownloadEnd end(static_cast<int>(steps.size()) + 1);
    const bool read = downloads_.DownloadInstrument();
    end.partEnded(read);
    // An instrument that refused its calibrations has its logs downloaded all the same; any
    // other failed part ends the run.
    const bool informationRead = read || downloads_.InformationKept();
    bool goOn = informationRead;
    for (size_t i = 0;; ++i) {
        if (w_.progress.Canceled()) {
            FinishCompleteDownload(informationRead);
            CheckClockOffset();
            end.cancel();
            end.tell(w_.page.statusLog());
            return;
        }
        if (i == steps.size()) break;
        if (!goOn) continue;
        goOn = (downloads_.*steps[i])();
        end.partEnded(goOn);
    }
    // A run that went through every part (its information read whole, with or without the
    // calibrations the instrument refused, and every log stored) ends as finished: its commands
    // are those of the instrument read, its last line in the serial log says so. One that
    // stopped at a failed part does not, though its information read whole makes the commands
    // usable as the information download does.
    if (goOn) {
        EnableAllCommands();
        serial(TextAllFinishedSerial, {comm::NowText()});
        w_.fields.LogTreeDirty = true;
    } else {
        unlockAfterDownload(informationRead);
    }
    w_.progress.Unload();
    ActivityCode = 0;
    CheckClockOffset();
    end.tell(w_.page.statusLog());
}

void DownloadCommands::instrumentDownload(bool getAndSave) {
    LockCommands();
    w_.progress.Load(ActivityCode);
    w_.progress.setCaption(platform::LoadResText(TextProgressDownload));
    w_.progress.Show(ActivityCode);
    // Settings read whole count as read, with or without the instrument's calibrations.
    if (downloads_.DownloadInstrument() || downloads_.InformationKept()) {
        EnableAllCommands();
        if (getAndSave) w_.host.deviceUpdateLog(w_.logs.instrument());
    } else {
        UnlockCommands();
    }
    w_.progress.Unload();
    CheckClockOffset();
}

void DownloadCommands::singleDownload(bool (Downloads::*download)()) {
    LockCommands();
    ActivityCode = 1;
    w_.progress.Load(ActivityCode);
    w_.progress.setCaption(platform::LoadResText(TextProgressDownload));
    w_.progress.Show(ActivityCode);
    (downloads_.*download)();
    UnlockCommands();
    w_.progress.Unload();
    ActivityCode = 0;
    CheckClockOffset();
}

void DownloadCommands::clearLoggerData(comm::InstrumentTarget& target) {
    LockCommands();
    if (!ask(TextClearReady, TextClearTitle)) {
        UnlockCommands();
        return;
    }
    if (!reaches(target, TextClearCommand)) {
        UnlockCommands();
        CheckClockOffset();
        return;
    }
    if (!w_.link.Connected()) {
        log(TextRemovalNoResponse, ColorStatusFailed);
        serial(TextRemovalNoResponseSerial);
    } else if (!w_.link.ConfirmIdentity()) {
        // Not the instrument meant, asked before the start is told: its refusal alone.
        if (!toldIfRefused(target, TextClearCommand)) {
            log(TextRemovalNoResponse, ColorStatusFailed);
            serial(TextRemovalNoResponseSerial);
        }
    } else {
        log(TextRemovalStart, ColorStatusProgress);
        if (w_.link.BodyDataClear()) {
            log(TextRemovalComplete, ColorStatusProgress);
        } else if (!toldIfRefused(target, TextClearCommand)) {
            // A clear that did not happen is never shown as done; one the instrument accepted
            // is not shown as failed either. Another instrument found in the cradle is told by
            // the refusal alone, which says which of them the erase reached.
            log(w_.link.EraseAcknowledged() ? TextRemovalUnconfirmed : TextRemovalFailed,
                ColorStatusFailed);
            serial(TextRemovalNoResponseSerial);
        }
    }
    UnlockCommands();
    CheckClockOffset();
}

void DownloadCommands::powerOff(comm::InstrumentTarget& target) {
    LockCommands();
    if (!ask(TextPowerOffReady, TextPowerOffTitle)) {
        UnlockCommands();
        return;
    }
    const bool reached = reaches(target, TextPowerOffCommand);
    // Asked before the start is told: another instrument in the cradle gets its refusal alone.
    const bool confirmed = reached && w_.link.Connected() && w_.link.ConfirmIdentity();
    if (!confirmed) {
        if (reached && !toldIfRefused(target, TextPowerOffCommand))
            log(TextPowerOffNoResponse, ColorStatusFailed);
        UnlockCommands();
        CheckClockOffset();
        return;
    }
    w_.exitButton->setEnabled(false);
    // Switched off only when, given its time, it answers no more or its lines dropped; each
    // other outcome is told once, and the window stays: the one meant still answering as not
    // switched off, an answer that could not be read as such, another instrument in the cradle
    // by the refusal.
    if (!w_.link.BodyPowerOff()) {
        const auto found = w_.link.AfterPowerOff();
        using After = comm::ConnectSequence::AfterPowerOff;
        if (found == After::StillOn)
            log(TextNotSwitchedOff, ColorStatusFailed);
        else if (found == After::Unreadable)
            log(TextUnreadableAfterPowerOff, ColorStatusFailed);
        else if (!toldIfRefused(target, TextPowerOffCommand))
            log(TextPowerOffNoResponse, ColorStatusFailed);
        w_.exitButton->setEnabled(true);
        UnlockCommands();
        CheckClockOffset();
        return;
    }
    log(TextPowerOff, ColorStatusProgress);
    ResetAfterPowerOff();
    restoreEnabled(w_.settingsMenuButton);
    w_.exitButton->setEnabled(true);
    CheckClockOffset();
}

void DownloadCommands::initialize(comm::InstrumentTarget& target) {
    LockCommands();
    const auto done = qScopeGuard([this] {
        UnlockCommands();
        CheckClockOffset();
    });
    if (!ask(TextInitializeReady, TextInitializeTitle)) return;
    if (!reaches(target, TextInitializeCommand)) return;
    w_.progress.Show(ActivityCode);
    w_.progress.setCaption(platform::LoadResText(TextProgressUpload));
    w_.progress.lblUpload->setText(platform::LoadResText(TextUploading));
    bool ok = false;
    if (w_.link.Connected()) {
        // Asked before the start is told: another instrument in the cradle gets its refusal
        // alone.
        const bool confirmed = w_.link.ConfirmIdentity();
        if (confirmed) log(TextUpload, ColorStatusProgress);
        ok = confirmed && w_.link.SetInitValue(core::DefaultInstrument);
        if (ok)
            log(TextUploadDone, ColorStatusProgress);
        else if (!toldIfRefused(target, TextInitializeCommand))
            log(TextInitializeFailed, ColorStatusFailed);
    } else {
        log(TextPowerOffNoResponse, ColorStatusFailed);
    }
    w_.progress.Unload();
    // "Upload Complete." only for an upload that did complete.
    if (ok)
        w_.dialogs.message(platform::LoadResText(TextUploadComplete),
                           platform::LoadResText(TextUploadCompleteTitle),
                           platform::MsgIcon::Information, platform::MsgButtons::OK);
}

// ---- the reset after a power off -----------------------------------------------------------

void DownloadCommands::ResetAfterPowerOff() {
    log(TextPowerOffComplete, ColorStatusProgress);
    w_.logs.instrument().setCommFlags(0);
    // Each step of the reset runs, whatever the one before met: the window must come back.
    const auto step = [](const char* name, const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            qWarning("Reset after the power off, %s: %s", name, e.what());
        }
    };
    step("display settings", [this] { w_.host.SaveDisplaySettings(); });
    step("defaults", [this] { w_.host.SetDefaults(); });
    step("settings file", [this] { w_.host.ReloadSettings(); });
    step("status labels", [this] { w_.host.UpdateStatusLabels(); });
    // The instrument switched off is connected no more.
    step("connection state", [this] { w_.host.ShowConnectionState(); });
    w_.fields.ActivationPending = true;
    enableAutomaticBoxes();
    step("activation", [this] { w_.host.Form_Activate(); });
    step("port", [this] { w_.host.OpenInstrumentPort(); });
}

// ---- the automatic mode --------------------------------------------------------------------

void DownloadCommands::chkAutoLoad_Click(int index) {
    if (!w_.fields.AutoLoadClickEnabled) return;
    // An instrument that connects while the question is open is handled once it is answered,
    // in the mode the answer chose.
    mainwindow::BusyScope asking(w_.busy, platform::UserInput::Held);
    w_.fields.AutoLoadClickEnabled = false;
    const auto armed = qScopeGuard([this] { w_.fields.AutoLoadClickEnabled = true; });
    QCheckBox* load = w_.page.chkAutoLoad[0];
    QCheckBox* removal = w_.page.chkAutoLoad[1];
    if (index == 0 && load->isChecked()) {
        const bool yes = ask(TextSelectAutomatic, TextSelectAutomaticTitle);
        core::AutoLoadMode = yes;
        removal->setEnabled(yes);
        if (!yes) load->setChecked(false);
    } else if (index == 0) {
        const bool yes = ask(TextDeselectAutomatic, TextDeselectAutomaticTitle);
        if (yes) {
            core::AutoLoadMode = false;
            core::AutoRemoveData = false;
            removal->setChecked(false);
            removal->setEnabled(false);
        } else {
            core::AutoLoadMode = true;
            removal->setEnabled(true);
            load->setChecked(true);
        }
    } else if (index == 1 && removal->isChecked()) {
        const bool yes = ask(TextRemoveAfterDownload, TextRemoveAfterDownloadTitle);
        core::AutoRemoveData = yes;
        if (!yes) removal->setChecked(false);
    } else if (index == 1) {
        core::AutoRemoveData = false;
    }
}

void DownloadCommands::waitTwoSeconds() {
    w_.fields.TimerTicks = 0;
    QElapsedTimer waited;
    waited.start();
    // Counted on the window's clock; the wall clock only ends a wait whose clock has stopped.
    w_.pump.waitWhile(
        [this, &waited] { return w_.fields.TimerTicks < 20 && waited.elapsed() < 10000; });
}

void DownloadCommands::RunAutomaticDownload() {
    mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    for (QWidget* box : w_.page.chkAutoLoad)
        box->setEnabled(false);
    ActivityCode = 6;
    w_.progress.Show(ActivityCode);
    // The boxes, the progress window and the activity come back on every way out.
    const auto restore = qScopeGuard([this] {
        enableAutomaticBoxes();
        w_.progress.Unload();
        ActivityCode = 0;
    });
    log(TextAutomaticStart, ColorStatusStart);
    serial(TextAutomaticStartSerial, {comm::NowText()});
    // Where the run's own lines start: its failure is named from them.
    const size_t runFrom = w_.page.statusLog().lines().size();
    downloads_.StartRun();
    // The run is one instrument's, from its first request to its power off: once its line is
    // lost, nothing more is sent, to it or to whichever instrument connects next.
    comm::InstrumentTarget target(w_.link, w_.link.Identity());

    std::vector<bool (Downloads::*)()> steps = {
        &Downloads::DownloadIntervalTrend, &Downloads::DownloadAlarmTrend,
        &Downloads::DownloadAlarmEvents, &Downloads::DownloadTroubleEvents};
    if (core::SwitchR) steps.push_back(&Downloads::DownloadPowerEvents);
    bool ok = downloads_.DownloadInstrument();
    // An instrument that refused its calibrations has its logs downloaded all the same; but the
    // run has failed, and its data are not erased.
    bool goOn = ok || downloads_.InformationKept();
    for (auto step : steps) {
        if (w_.progress.Canceled()) goOn = false;
        if (!goOn) break;
        goOn = (downloads_.*step)();
        ok = ok && goOn;
    }
    if (w_.progress.Canceled()) ok = false;
    // The instrument's data are erased only after everything was downloaded and stored whole,
    // and only when no Cancel came, in the pause before the removal too: the removal lowers the
    // link's cancel flag as it starts, so the progress window's flag is the one that tells.
    bool erased = false;
    if (ok && core::AutoRemoveData && downloads_.RunWhole()) {
        waitTwoSeconds();
        ok = !w_.progress.Canceled() && target.holds() && removeRunData(target, erased);
    }
    waitTwoSeconds();
    // Switched off only while it is still the run's instrument on the run's connection.
    const bool powerOffAsked = target.holds();
    const bool switchedOff = powerOffAsked && w_.link.BodyPowerOff();
    // A Cancel at any moment of the run, the pauses included, fails it.
    if (w_.progress.Canceled() || !switchedOff) ok = false;
    if (switchedOff) ResetAfterPowerOff();
    if (ok) {
        log(TextAutomaticComplete, ColorStatusDone);
        serial(TextAutomaticCompleteSerial, {comm::NowText()});
    } else {
        // Only a run that lost its instrument, or could not switch it off, has more to tell:
        // what became of it.
        QStringList reasons;
        // What an earlier run's power off found is not this run's.
        if (!switchedOff)
            reasons << RunEndReason(target, w_.link, erased,
                                    powerOffAsked ? w_.link.AfterPowerOff() : std::nullopt,
                                    w_.fields.ToldConnection);
        // The next instrument's run writes on below: the failure stays in view above the log.
        const auto told = w_.page.statusLog().lines();
        w_.page.lblRunFailed->tell(
            comm::ShownSerialNo(target.meant().serialNo),
            RunFailure(reasons, {told.begin() + static_cast<std::ptrdiff_t>(runFrom), told.end()}));
        w_.page.statusLog().appendFailed(platform::LoadResText(TextAutomaticFailed), reasons);
        serial(TextAutomaticFailedSerial, {comm::NowText()});
    }
    w_.fields.LogTreeDirty = true;
}

bool DownloadCommands::removeRunData(comm::InstrumentTarget& target, bool& erased) {
    const bool cleared = w_.link.BodyDataClear();
    erased = w_.link.EraseAcknowledged();
    if (cleared) {
        log(TextRemovalComplete, ColorStatusProgress);
        serial(TextRemovalFinishedSerial);
        return true;
    }
    // Refused (the instrument in the cradle is not the run's, asked before the erase or before
    // a poll that confirms it): the run's reason tells what became of the run's instrument.
    if (target.refused()) return false;
    // An erase the instrument accepted is not told as failed: before it was lost, the run's
    // reason says that its data were erased; while it is there, that it did not confirm it.
    if (!erased)
        log(TextRemovalFailed, ColorStatusFailed);
    else if (target.holds())
        log(TextRemovalUnconfirmed, ColorStatusFailed);
    serial(TextRemovalFailedSerial);
    return false;
}

}  // namespace download
