// The window's end, in its order: the question, the limit, the save, then what this run kept
// aside given up; the system's end waits for the start and for a save under way, cancels the
// running command, and ends without it once its grace is over.
#include "mainwindow/shell/WindowClosing.h"

#include <QScopeGuard>
#include <QTimer>
#include <algorithm>

#include "core/trendstore/NothingKeptAside.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/QtDialogs.h"

namespace shell {

WindowClosing::WindowClosing(bool& terminating, QString dataFolder, Events events)
    : terminating_(terminating), dataFolder_(std::move(dataFolder)), events_(std::move(events)) {}

bool WindowClosing::closeRequested() {
    if (unloaded_) return true;
    try {
        if (!events_.ask()) return false;
        // From the user's answer on, the close is bounded as a signal's end is: a save that
        // hangs ends at the process's limit, which tells the settings lost.
        platform::LimitTheClose(true);
        unload();
    } catch (const std::exception& e) {
        // The settings could not be saved: the user is told, and the program still ends. The
        // limit does not take the box from the user who reads it.
        platform::LimitTheClose(false);
        events_.tellUnsaved(e);
        platform::LimitTheClose(true);
        unloaded_ = true;
    }
    return true;
}

void WindowClosing::unload() {
    events_.save();
    platform::setUnsavedAtTheEnd({});
    // What this run kept aside is gone: the next start need not look through the data folder.
    core::RenewNothingKeptAside(dataFolder_);
    unloaded_ = true;
}

void WindowClosing::saving(const std::function<void()>& write) {
    ++saving_;
    // The end asked for meanwhile is taken once this save has ended.
    const auto saved = qScopeGuard([this] {
        --saving_;
        resume();
    });
    write();
}

void WindowClosing::terminate(qint64 msSinceSignal, int graceMs) {
    // A second request (Ctrl+C pressed again) changes nothing: ending at once would lose the
    // settings, and a cancelled command ends by itself.
    if (terminating_) return;
    terminating_ = true;
    // Whatever the running work waits for (a print system that does not answer, a long
    // export), the settings are saved while the window thread still lets its events through,
    // early enough for the save to have time of its own before the process's limit.
    const qint64 grace = std::max<qint64>(0, graceMs - msSinceSignal);
    QTimer::singleShot(static_cast<int>(grace), &context_, [this] { endNow(); });
    // The popup menus and modal dialogs that are open, dismissed so that their callers go on.
    platform::DismissOpenDialogs();
    if (events_.busy()) events_.cancelRunning();
    // From the event loop, so that a dialog just dismissed returns to its caller first; while
    // a command runs, idle() calls again when it has ended.
    QMetaObject::invokeMethod(
        &context_, [this] { finish(); }, Qt::QueuedConnection);
}

void WindowClosing::resume() {
    if (!terminating_ || ended_ || saving_ || !events_.started()) return;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            if (endOwed_)
                endNow();
            else
                finish();
        },
        Qt::QueuedConnection);
}

void WindowClosing::idle() {
    if (terminating_)
        QMetaObject::invokeMethod(
            &context_, [this] { finish(); }, Qt::QueuedConnection);
}

void WindowClosing::finish() {
    // Not before the start has read the settings: the end's save would write the defaults.
    if (!terminating_ || events_.busy() || ended_ || saving_ || !events_.started()) return;
    ended_ = true;
    unloadAtTheEnd();
    events_.close();
    events_.terminated();
}

void WindowClosing::unloadAtTheEnd() {
    // A save under way is the save of the end: its outcome counts (the program's status tells
    // when it had not ended).
    if (saving_) return;
    if (events_.started() && !unloaded_) {
        try {
            unload();
        } catch (const std::exception& e) {
            // Nobody is there to answer a box: the reason goes to the program's warnings, and
            // the program's status tells that the end lost something.
            qWarning("The settings could not be saved at the end: %s", e.what());
        }
    }
    unloaded_ = true;
}

void WindowClosing::endNow() {
    // Ended as asked meanwhile.
    if (ended_) return;
    // The settings cannot be saved now: a save of them is under way (it has the rest of the
    // process's limit to end), or the start has not read them yet (a save would write the
    // defaults over the user's file). The end follows as soon as they can be; meanwhile the
    // process's limit still holds, and its end tells them unsaved.
    if (saving_ || !events_.started()) {
        endOwed_ = true;
        return;
    }
    ended_ = true;
    qWarning("The running work did not end in time: the program ends without it");
    unloadAtTheEnd();
    events_.endProcess(platform::unsavedAtTheEnd() ? 1 : 0);
}

bool WindowClosing::sessionEnds(bool interactive, const std::function<void()>& answered) {
    if (unloaded_ || !events_.started()) return true;
    try {
        if (interactive) {
            const bool end = events_.ask();
            answered();
            if (!end) return false;
        }
        unload();
    } catch (const std::exception& e) {
        qWarning("Session end: %s", e.what());
    }
    return true;
}

}  // namespace shell
