#pragma once

// A main window that the termination signals end as the program's main() wires it. The ends are
// recorded instead of taken (the process's limit from its own thread, the window's end without
// the running work, its close), in the order they came: the first one is where the process
// would have ended, with its status.

#include <QFile>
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
#include "tests/support/SignalDispositions.h"

namespace testsupport {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every end of the program, in the order they came.
struct ProgramEnds {
    enum class By { Limit, Window, Close };
    struct End {
        By by;
        int status;
        // Whether the session's settings were on the disk as the end came.
        bool settingsSaved;
        qint64 msAfterSignal;
    };
    // Looked at as each end comes (from the limit's thread too).
    std::function<bool()> settingsSaved = [] { return false; };

    // The test sends the first signal now: the ends' times count from here.
    void signalSent() { signalAtMs_ = steadyNowMs(); }
    qint64 msAfterSignal() const { return signalAtMs_ == 0 ? -1 : steadyNowMs() - signalAtMs_; }

    void add(By by, int status) {
        const bool saved = settingsSaved();
        const std::lock_guard<std::mutex> lock(mutex_);
        ends_.push_back({by, status, saved, msAfterSignal()});
    }
    std::vector<End> taken() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }
    std::optional<End> first() const {
        const std::vector<End> ends = taken();
        return ends.empty() ? std::nullopt : std::optional<End>(ends.front());
    }
    // The window took an end of its own (it went on after the limit, which a test records only).
    bool windowEnded() const {
        for (const End& end : taken())
            if (end.by != By::Limit) return true;
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<End> ends_;
    std::atomic<qint64> signalAtMs_{0};
};

inline const char* nameOf(ProgramEnds::By by) {
    switch (by) {
        case ProgramEnds::By::Limit:
            return "the limit";
        case ProgramEnds::By::Window:
            return "the window without the running work";
        case ProgramEnds::By::Close:
            return "the window's close";
    }
    return "?";
}

// The window ended by the signals as main() ends it: the grace counts from the signal, the
// window's own end and its close (main() then returns 1 when the settings are unsaved) are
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

// How the process's limit ended the program (from its own thread).
struct LimitEnds {
    std::mutex mutex;
    std::vector<int> statuses;
    std::vector<int> taken() {
        const std::lock_guard<std::mutex> lock(mutex);
        return statuses;
    }
    platform::TerminationSignals::EndProcess recorder(ProgramEnds& log) {
        return [this, &log](int status) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                statuses.push_back(status);
            }
            log.add(ProgramEnds::By::Limit, status);
        };
    }
};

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
