#pragma once

// A main window that the termination signals end as the program (app/Program) wires it, the
// window alone: a test of what the window does at its end. The ends are recorded instead of
// taken (the process's limit from its own thread, the window's end without the running work,
// its close), in the order they came: the first one is where the process would have ended, with
// its status. What the program's own status tells is seen in the program itself run to its end
// (tests/support/ProgramRun.h).

#include <QObject>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "mainwindow/shell/FrmMain.h"
#include "platform/TerminationSignals.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/ProgramEnds.h"
#include "tests/support/SignalDispositions.h"

namespace testsupport {

// The window ended by the signals as the program ends it: the grace counts from the signal, the
// window's own end and its close (the program then ends with 1 when the settings are unsaved) are
// logged.
inline void wireAsTheProgram(shell::FrmMain& window, platform::TerminationSignals& termination,
                             ProgramEnds& log, const std::function<void()>& received = {}) {
    QObject::connect(&termination, &platform::TerminationSignals::received, &window,
                     [&window, &termination, received] {
                         if (received) received();
                         window.Terminate(termination.msSinceFirstSignal());
                     });
    window.endProcess = [&log](int status) { log.add(ProgramEnds::By::Window, status); };
    QObject::connect(&window, &shell::FrmMain::terminated, [&log] {
        log.add(ProgramEnds::By::Close, platform::unsavedAtTheEnd() ? 1 : 0);
    });
}

// A started window, with the automatic mode switched on by its boxes as the user does it. The
// signal handling goes (and the signals' defaults come back) before the window.
struct TerminatedWindow : InstrumentWindow {
    struct Save {
        bool busy;
        bool progressShown;
    };
    // The signals at their defaults, however the test program was started.
    SignalDispositions defaults;
    ProgramEnds log;
    LimitEnds limitEnds;
    platform::TerminationSignals termination;
    int received = 0;
    // Every time the settings file was written: whether a command ran and showed its progress.
    std::vector<Save> saves;
    // How the window ended the program itself (the end without the work).
    std::vector<int> windowEnds;
    // How often the window told the program to end.
    int ends = 0;

    // `prepare` readies the program folder before the window starts (a settings file there).
    explicit TerminatedWindow(bool removal = true,
                              int limitMs = platform::TerminationSignals::EndLimitMs,
                              const std::function<void(WindowRig&)>& prepare = {})
        : InstrumentWindow(FakeQM73::Typical(), prepare),
          termination(limitMs, limitEnds.recorder(log)) {
        wireAsTheProgram(*window, termination, log, [this] { ++received; });
        window->endProcess = [this](int status) {
            windowEnds.push_back(status);
            log.add(ProgramEnds::By::Window, status);
        };
        QObject::connect(window.get(), &shell::FrmMain::terminated, [this] { ++ends; });
        rig.dialogs.answers = {platform::MsgAnswer::Yes, platform::MsgAnswer::Yes};
        window->downloadPage->chkAutoLoad[0]->click();
        if (removal) window->downloadPage->chkAutoLoad[1]->click();
        rig.dialogs.messages.clear();
        QObject::connect(window.get(), &shell::FrmMain::aboutToSaveSettings, [this] {
            saves.push_back({window->busy.busy(), window->frmUpload->isVisible()});
        });
    }

    // `signal` sent, and taken by the window.
    void deliver(int signal) {
        const int before = received;
        ASSERT_EQ(raise(signal), 0);
        for (int i = 0; i < 2000 && received == before; ++i) {
            settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(received, before);
        settle();
    }

    QByteArray settingsFile() const { return readFile(rig.folder.paths().settingsFile()); }
    // The window was unloaded: the last save came when no command ran.
    bool unloaded() const { return !saves.empty() && !saves.back().busy; }
};

}  // namespace testsupport
