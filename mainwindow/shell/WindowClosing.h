#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace shell {

// The window's end: the user's close (asked, then confirmed) and the end the system asks for (a
// termination signal) both save the settings once, the window showing that it saves; both are
// bounded by the process's limit (platform/TerminationSignals), so that a save that hangs cannot
// keep the program from ending, and an end that lost the settings says so. The end never saves
// before the start has read the settings (it would write the defaults over the user's file),
// nor inside a save under way (both would write the same file): it waits for them.
class WindowClosing {
  public:
    // What the end asks of the window, and tells it.
    struct Events {
        std::function<bool()> started;  // the start has read the settings
        std::function<bool()> busy;     // a long command runs
        // The close question: false keeps the window.
        std::function<bool()> ask;
        // The window's part of the unload: the link's timer stops, the settings are saved
        // (through saving()) while the window shows that it saves.
        std::function<void()> save;
        // The user's close could not save the settings: told in a box.
        std::function<void(const std::exception& e)> tellUnsaved;
        // A running command is cancelled (as the progress window's Cancel does).
        std::function<void()> cancelRunning;
        std::function<void()> close;       // the window closes (its close is accepted then)
        std::function<void()> terminated;  // the end the system asked for has been taken
        // The process ends with `status` (the running work did not end in time).
        std::function<void(int status)> endProcess;
    };

    // `terminating`: the window's flag that an end was asked for, which the link's handlers
    // read; `dataFolder`: where this run's data is kept.
    WindowClosing(bool& terminating, QString dataFolder, Events events);

    // The window's close request (closeEvent): true when the window goes. Refused when the
    // question is answered No; once confirmed, the close is bounded by the process's limit.
    bool closeRequested();
    // The accepted close: the window's save, then nothing of this run is kept unsaved.
    void unload();
    // Runs the settings' write as a save under way; an end asked for meanwhile goes on once it
    // has ended.
    void saving(const std::function<void()>& write);
    // The end the system asks for, `msSinceSignal` after its signal; `graceMs` is what the
    // running work has from the signal on before the program ends without it. A second request
    // changes nothing.
    void terminate(qint64 msSinceSignal, int graceMs);
    // The start has ended, or no command runs any more: an end asked for goes on.
    void resume();
    void idle();
    // The session of the desktop ends: the question is asked when `interactive` (`answered`
    // runs after it), then the settings are saved. False when the user keeps the window.
    bool sessionEnds(bool interactive, const std::function<void()>& answered);

    bool unloaded() const { return unloaded_; }
    bool ended() const { return ended_; }

  private:
    // The end of terminate() once no command runs.
    void finish();
    // The window unloaded, its settings saved, once.
    void unloadAtTheEnd();
    // The end of terminate() when the running work has not ended in time.
    void endNow();

    bool& terminating_;
    QString dataFolder_;
    Events events_;
    // The context of the end's timer and of its queued steps: they go with this object.
    QObject context_;
    bool unloaded_ = false;
    // Saves of the settings under way: a save's sync waits with the window's events going on.
    int saving_ = 0;
    // The end without the running work came while the settings could not be saved (a save
    // under way, the start not done): it follows as soon as they can be.
    bool endOwed_ = false;
    // The end asked for has been taken (saved and closed, or ended without the work).
    bool ended_ = false;
};

}  // namespace shell
