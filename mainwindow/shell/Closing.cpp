// The window's end: the user's close (asked, then confirmed) and the end the system asks for (a
// termination signal) both save the settings once, off the window thread, the window showing
// that it saves; both are bounded by the process's limit (platform/TerminationSignals), so that
// a save that hangs cannot keep the program from ending, and an end that lost the settings says
// so.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QScopeGuard>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/settings/Settings.h"
#include "core/trendstore/NothingKeptAside.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/WaitCursor.h"

namespace shell {

namespace {

constexpr int TextEndQuestion = 5373;
constexpr int TextSavingSettings = 5912;

}  // namespace

bool FrmMain::Form_QueryUnload() {
    // While a long command runs (it waits for the instrument inside a loop that lets events
    // run) the window must not go: it is refused without a question.
    if (busy.busy() || !cmdInst[mainwindow::MenuButton::Exit]->isEnabled()) return false;
    return services_.dialogs.message(platform::LoadResText(TextEndQuestion),
                                     QStringLiteral("QM-73"), platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

void FrmMain::Form_Unload() {
    uclVY5103.setTimerEnabled(false);
    {
        // The save goes on with the window's events: the window shows that it saves, until the
        // save has ended.
        const platform::WaitCursor hourglass;
        const QString title = windowTitle();
        setWindowTitle(platform::LoadResText(TextSavingSettings, {title}));
        const auto titleBack = qScopeGuard([this, title] { setWindowTitle(title); });
        SaveDisplaySettings();
    }
    platform::setUnsavedAtTheEnd({});
    // What this run kept aside is gone: the next start need not look through the data folder.
    core::RenewNothingKeptAside(services_.paths.dataFolder());
    unloaded_ = true;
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
    ++savingSettings_;
    // The end asked for meanwhile is taken once this save has ended.
    const auto saved = qScopeGuard([this] {
        --savingSettings_;
        resumeTermination();
    });
    emit aboutToSaveSettings();
    core::SaveSettings(services_.paths.settingsFile(), *this);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    try {
        if (!Form_QueryUnload()) {
            event->ignore();
            return;
        }
        // From the user's answer on, the close is bounded as a signal's end is: a save that
        // hangs ends at the process's limit, which tells the settings lost.
        platform::LimitTheClose(true);
        Form_Unload();
    } catch (const std::exception& e) {
        // The settings could not be saved: the user is told, and the program still ends. A
        // settings file that could not be read was told at the start, and that the settings are
        // kept unsaved is no new failure. The limit does not take the box from the user who
        // reads it.
        platform::LimitTheClose(false);
        services_.dialogs.message(
            core::ShownError(e), QStringLiteral("QM-73"),
            settingsUnreadable_ ? platform::MsgIcon::Information : platform::MsgIcon::Critical);
        platform::LimitTheClose(true);
        unloaded_ = true;
    }
    event->accept();
}

void FrmMain::Terminate(qint64 msSinceSignal) {
    // A second request (Ctrl+C pressed again) changes nothing: ending at once would lose the
    // settings, and a cancelled command ends by itself.
    if (fields.Terminating) return;
    fields.Terminating = true;
    // Whatever the running work waits for (a print system that does not answer, a long
    // export), the settings are saved while the window thread still lets its events through,
    // early enough for the save to have time of its own before the process's limit.
    const qint64 grace = std::max<qint64>(0, terminationGraceMs - msSinceSignal);
    QTimer::singleShot(static_cast<int>(grace), this, [this] { endNow(); });
    dismissOpenDialogs();
    if (busy.busy()) cancelRunningCommand();
    // From the event loop, so that a dialog just dismissed returns to its caller first; while
    // a command runs, the busy counter's idle listener calls again when it has ended.
    QMetaObject::invokeMethod(
        this, [this] { finishTermination(); }, Qt::QueuedConnection);
}

void FrmMain::resumeTermination() {
    if (!fields.Terminating || ended_ || savingSettings_ || !loaded_) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (endOwed_)
                endNow();
            else
                finishTermination();
        },
        Qt::QueuedConnection);
}

void FrmMain::finishTermination() {
    // Not before the start has read the settings: the end's save would write the defaults.
    if (!fields.Terminating || busy.busy() || ended_ || savingSettings_ || !loaded_) return;
    ended_ = true;
    unloadAtTheEnd();
    close();
    emit terminated();
}

void FrmMain::unloadAtTheEnd() {
    // A save under way is the save of the end: its outcome counts (the program's status tells
    // when it had not ended).
    if (savingSettings_) return;
    if (loaded_ && !unloaded_) {
        try {
            Form_Unload();
        } catch (const std::exception& e) {
            // Nobody is there to answer a box: the reason goes to the program's warnings, and
            // the program's status tells that the end lost something.
            qWarning("The settings could not be saved at the end: %s", e.what());
        }
    }
    unloaded_ = true;
}

void FrmMain::endNow() {
    // Ended as asked meanwhile.
    if (ended_) return;
    // The settings cannot be saved now: a save of them is under way (it has the rest of the
    // process's limit to end), or the start has not read them yet (a save would write the
    // defaults over the user's file). The end follows as soon as they can be; meanwhile the
    // process's limit still holds, and its end tells them unsaved.
    if (savingSettings_ || !loaded_) {
        endOwed_ = true;
        return;
    }
    ended_ = true;
    qWarning("The running work did not end in time: the program ends without it");
    unloadAtTheEnd();
    endProcess(platform::unsavedAtTheEnd() ? 1 : 0);
}

void FrmMain::cancelRunningCommand() {
    if (frmUpload->isLoaded()) frmUpload->cmdUpload_Click();
    uclVY5103.setCancel(true);
}

void FrmMain::dismissOpenDialogs() {
    platform::DismissOpenDialogs();
}

void FrmMain::sessionCommitData(QSessionManager& manager) {
    if (unloaded_ || !loaded_) return;
    try {
        if (manager.allowsInteraction()) {
            const bool end = Form_QueryUnload();
            manager.release();
            if (!end) {
                manager.cancel();
                return;
            }
        }
        Form_Unload();
    } catch (const std::exception& e) {
        qWarning("Session end: %s", e.what());
    }
}

}  // namespace shell
