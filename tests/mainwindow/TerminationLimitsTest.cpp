// The end's limits, and what an end at them tells: the program ends with success only with the
// session's settings on the disk; otherwise with status 1, the reason said. The window's grace
// and the process's limit count from the first signal, however late the window takes it and
// however often the request comes again. Limits are the tests' own, a few seconds long.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "core/ModMain.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/FileSteps.h"
#include "platform/TerminationSignals.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "tests/mainwindow/TerminatedWindow.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SignalDispositions.h"
#include "tests/support/WindowRig.h"

using platform::FileStep;
using testsupport::ProgramEnds;
using testsupport::TerminatedWindow;

namespace {

// The session's settings as the automatic mode's boxes set them.
const QByteArray SessionSettings = "\r\nAuto Load Mode\tFalse\tTrue\tTrue\r\n";

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Processes the window's events until `done` holds, at most `ms`.
void settleUntil(const std::function<bool()>& done, int ms = 15000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents();
        sleepMs(2);
    }
}

// Holds the calling thread (a step of the disk) `ms`, or until `done` holds.
void holdFor(int ms, const std::function<bool()>& done = {}) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !(done && done()))
        sleepMs(2);
}

// The line the limit's end writes to the standard error when the settings are lost.
QByteArray lostLine(const QString& settings) {
    return platform::LoadResText(5900, {settings, platform::TerminationSignals::EndLimitMs / 1000})
               .toLocal8Bit() +
           "\n";
}

// Whether the program's main window has taken the end asked for, looked at from the events of
// the window thread (which its waits let through); and whether its start had read the
// settings by then.
class EndTaken {
  public:
    EndTaken() {
        QObject::connect(&look_, &QTimer::timeout, [this] {
            const shell::FrmMain* window = testsupport::ProgramRun::window();
            if (taken_ || !window || !window->fields.Terminating) return;
            loadedThen_ = window->isLoaded();
            taken_ = true;
        });
        look_.start(2);
    }
    // Holds the calling thread (a step of the disk) until the window has taken the end, at
    // most a while.
    void await() const {
        holdFor(5000, [this] { return taken_.load(); });
    }
    bool taken() const { return taken_; }
    bool loadedThen() const { return loadedThen_; }

  private:
    QTimer look_;
    std::atomic<bool> taken_{false}, loadedThen_{false};
};

// The first end is the process's: success only with the settings on the disk.
void expectToldAsItIs(const ProgramEnds& log) {
    const auto first = log.first();
    ASSERT_TRUE(first.has_value()) << "the program did not end";
    SCOPED_TRACE(testing::Message()
                 << "first end: " << testsupport::nameOf(first->by) << ", status " << first->status
                 << ", " << first->msAfterSignal << " ms after the signal");
    EXPECT_TRUE(first->status == 0 || first->status == 1);
    if (first->status == 0) {
        EXPECT_TRUE(first->settingsSaved);
    }
}

// The first end: the limit's, or the window's own (its close, or its end without the running
// work); with its status, success only with the settings saved; within `withinMs` of the signal.
void expectFirstEnd(const ProgramEnds& log, bool byTheLimit, int status, qint64 withinMs) {
    const auto first = log.first();
    ASSERT_TRUE(first.has_value()) << "the program did not end";
    SCOPED_TRACE(testing::Message() << "first end: " << testsupport::nameOf(first->by));
    EXPECT_EQ(first->by == ProgramEnds::By::Limit, byTheLimit);
    EXPECT_EQ(first->status, status);
    EXPECT_EQ(first->settingsSaved, status == 0);
    EXPECT_LT(first->msAfterSignal, withinMs);
}

// The step of the database the signal comes from inside: the first COMMIT's sync of its log,
// or the first open of its file.
enum class HeldAt { Commit, Open };

// A disk whose syncs are slow from the step `at` on, which the signal comes from inside: each
// lasts `slowMs`, or that first one lasts until the limit has ended the program. Once the limit
// has ended it (the test records it only) the disk is fast again, so that the test ends.
class SlowDisk {
  public:
    SlowDisk(ProgramEnds& log, int slowMs, HeldAt at = HeldAt::Commit) : log_(log) {
        platform::setFileStepWatcher([this, slowMs, at](FileStep step, const QString& path) {
            const bool first = at == HeldAt::Commit
                                   ? step == FileStep::SyncFile && path.contains("QM73.mdb") &&
                                         path.endsWith("-wal")
                                   : step == FileStep::EngineOpen && path.contains("QM73.mdb");
            if (!first && step != FileStep::SyncFile && step != FileStep::SyncFolder) return 0;
            if (!signalled_ && first) {
                signalled_ = true;
                log_.signalSent();
                raise(SIGTERM);
                holdUntilTheLimit(slowMs > 0 ? slowMs : 10000);
            } else if (signalled_ && slowMs > 0) {
                holdUntilTheLimit(slowMs);
            }
            return 0;
        });
    }
    ~SlowDisk() { platform::setFileStepWatcher({}); }
    bool signalled() const { return signalled_; }

  private:
    void holdUntilTheLimit(int ms) const {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && !limitCame())
            sleepMs(5);
    }
    bool limitCame() const {
        for (const auto& end : log_.taken())
            if (end.by == ProgramEnds::By::Limit) return true;
        return false;
    }

    ProgramEnds& log_;
    std::atomic<bool> signalled_{false};
};

// Work that never ends by itself (a print system that does not answer), run as a command of the
// window; `during` runs inside its wait. It is let go once the window has ended.
void runEndlessWork(shell::FrmMain& window, const ProgramEnds& log,
                    const std::function<void()>& during) {
    mainwindow::BusyScope command(window.busy, platform::UserInput::Allowed);
    std::atomic<bool> answered{false};
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (log.windowEnded()) answered = true;
    });
    release.start(20);
    // Both with this call's timer as their context: neither fires into a later test.
    QTimer::singleShot(15000, &release, [&answered] { answered = true; });
    QTimer::singleShot(0, &release, during);
    platform::RunOffWindowThread([&answered] {
        while (!answered)
            sleepMs(5);
    });
}

}  // namespace

// The signal comes while a COMMIT, or the open of the database, waits on a slow disk, the window
// thread letting its events through: during the window's own start (the database made at a
// first start) or during a download. On a disk whose every sync lasts 3 s the end's grace passes
// first; a sync of 30 s, or an open that hangs, outlasts the limit. Either way the end saves the
// settings before the limit or tells them lost: the start's end neither writes settings it has
// not read yet nor says nothing.
TEST(TerminationLimits, AnEndHeldByASlowCommitSavesTheSettingsOrTellsThemLost) {
    // The program's proportions, the limit 2 s instead of 10.
    constexpr int LimitMs = 2000, GraceMs = 1200, SlowSyncMs = 600;
    const struct {
        const char* name;
        bool duringTheStart;
        int slowMs;  // 0: the first step lasts until the limit
        HeldAt at = HeldAt::Commit;
    } cases[] = {
        {"the start, every sync 3 s", true, SlowSyncMs},
        {"the start, a sync of 30 s", true, 0},
        {"the start, the open of its new database hangs", true, 0, HeldAt::Open},
        {"a download, every sync 3 s", false, SlowSyncMs},
        {"a download, a sync of 30 s", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.duringTheStart) {
            testsupport::ProgramRun program;
            program.limitMs = LimitMs;
            program.graceMs = GraceMs;
            {
                SlowDisk disk(program.log, c.slowMs, c.at);
                program.run();
                EXPECT_TRUE(disk.signalled());
            }
            expectToldAsItIs(program.log);
        } else {
            TerminatedWindow w(true, LimitMs);
            w.window->terminationGraceMs = GraceMs;
            const QString settings = w.rig.folder.paths().settingsFile();
            w.log.settingsSaved = [settings] {
                return testsupport::readFile(settings).contains(SessionSettings);
            };
            {
                SlowDisk disk(w.log, c.slowMs, c.at);
                const QDeadlineTimer deadline(15000);
                while (!w.log.windowEnded() && !deadline.hasExpired())
                    w.tick();
                EXPECT_TRUE(disk.signalled());
            }
            expectToldAsItIs(w.log);
            EXPECT_TRUE(w.log.windowEnded());
        }
    }
}

// The window's grace and the process's limit both count from the first signal: a window thread
// held when the signal comes does not put the end off, nor does a request that comes again. An
// end that could not save the settings is no success.
TEST(TerminationLimits, TheLimitsCountFromTheFirstSignalAndALostSaveIsNoSuccess) {
    const struct {
        const char* name;
        int graceMs, limitMs;
        // The window thread held as the signal comes; a second signal this long after the first.
        int windowHeldMs, secondSignalMs;
        // The settings file's write refused; its sync held until the limit.
        bool writeRefused, syncHeld;
        // The first end, and whether the end's save begins before the limit.
        ProgramEnds::By by;
        int status;
        bool saveBeforeTheLimit;
    } cases[] = {
        // Counted from the take, the grace would end after the limit.
        {"the window thread held for most of the grace", 2000, 3000, 1600, -1, false, false,
         ProgramEnds::By::Window, 0, true},
        // Put off by the second signal, the grace would end after the limit, and the limit
        // 3 s later than it should.
        {"a second signal 3 s after the first", 3200, 4500, 0, 3000, false, true,
         ProgramEnds::By::Limit, 1, true},
        {"the settings write refused", 100, 10000, 0, -1, true, false, ProgramEnds::By::Window, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminatedWindow w(true, c.limitMs);
        w.window->terminationGraceMs = c.graceMs;
        const QString settings = w.rig.folder.paths().settingsFile();
        w.log.settingsSaved = [settings] {
            return testsupport::readFile(settings).contains(SessionSettings);
        };
        std::atomic<qint64> saveBeganMs{-1};
        QObject::connect(w.window.get(), &shell::FrmMain::aboutToSaveSettings, [&] {
            if (saveBeganMs < 0) saveBeganMs = w.log.msAfterSignal();
        });
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (!path.startsWith(settings)) return 0;
            if (c.writeRefused && step == FileStep::Write) return ENOSPC;
            if (c.syncHeld && step == FileStep::SyncFile) {
                const QDeadlineTimer deadline(10000);
                while (!deadline.hasExpired() && w.limitEnds.taken().empty())
                    sleepMs(5);
            }
            return 0;
        });
        runEndlessWork(*w.window, w.log, [&] {
            w.log.signalSent();
            raise(SIGTERM);
            // With the case's window as its context: never raised into a later case.
            if (c.secondSignalMs >= 0)
                QTimer::singleShot(c.secondSignalMs, w.window.get(), [] { raise(SIGTERM); });
            sleepMs(c.windowHeldMs);
        });
        platform::setFileStepWatcher({});
        expectToldAsItIs(w.log);
        const auto first = w.log.first();
        ASSERT_TRUE(first.has_value());
        EXPECT_STREQ(testsupport::nameOf(first->by), testsupport::nameOf(c.by));
        EXPECT_EQ(first->status, c.status);
        // The limit came when it was due, not later.
        if (c.by == ProgramEnds::By::Limit) {
            EXPECT_LT(first->msAfterSignal, c.limitMs + 1500);
        }
        if (c.saveBeforeTheLimit) {
            EXPECT_GE(saveBeganMs, 0);
            EXPECT_LT(saveBeganMs, c.limitMs);
        }
    }
}

// The user's close is bounded as a signal's end is: from the answer to its question on, the
// process's limit runs. A save that hangs ends the program at the limit with status 1, the
// standard error saying that the settings were not saved; a save that ended whole leaves
// nothing to tell, and whatever holds the end after it, the end is a success. A save refused
// is told in a box, which the limit does not take from the user who reads it. A close the user
// does not confirm starts no limit.
TEST(TerminationLimits, TheUsersCloseIsBoundedByTheLimitAsASignalsEndIs) {
    constexpr int LimitMs = 1500;
    enum class Save { Hung, Slow, Refused };
    const struct {
        const char* name;
        platform::MsgAnswer answer;
        Save save;
        // How long the user reads a box that tells of a failure.
        int readMs;
        std::vector<int> limitEnds;
    } cases[] = {
        {"the save hung", platform::MsgAnswer::Yes, Save::Hung, 0, {1}},
        {"the save slow but whole, the end held after it",
         platform::MsgAnswer::Yes,
         Save::Slow,
         0,
         {0}},
        {"the save refused, its box read longer than the limit",
         platform::MsgAnswer::Yes,
         Save::Refused,
         LimitMs + 500,
         {1}},
        {"the close not confirmed", platform::MsgAnswer::No, Save::Slow, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CapturedStderr captured;
        TerminatedWindow w(true, LimitMs);
        const QString settings = w.rig.folder.paths().settingsFile();
        const QByteArray lost = lostLine(settings);
        std::atomic<bool> held{false};
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (!path.startsWith(settings)) return 0;
            if (c.save == Save::Refused && step == FileStep::Write) return ENOSPC;
            // The first step held until the limit has ended the program (at most a while, so
            // that the test ends); each step slow otherwise.
            const bool hang = c.save == Save::Hung && !held.exchange(true);
            const QDeadlineTimer deadline(hang ? 6000 : 100);
            while (!deadline.hasExpired() && (!hang || w.limitEnds.taken().empty()))
                sleepMs(5);
            return 0;
        });
        std::vector<int> endsWhileRead = {-1};
        w.rig.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message& message) {
            if (message.icon != platform::MsgIcon::Critical) return;
            settleUntil([] { return false; }, c.readMs);
            endsWhileRead = w.limitEnds.taken();
        };
        w.rig.dialogs.answers = {c.answer};
        w.log.signalSent();
        w.window->close();
        // Whatever holds the end after the close (the test records the limit's end only).
        settleUntil([&w] { return !w.limitEnds.taken().empty(); }, LimitMs + 1500);
        platform::setFileStepWatcher({});
        EXPECT_EQ(w.limitEnds.taken(), c.limitEnds);
        EXPECT_EQ(w.window->isVisible(), c.answer == platform::MsgAnswer::No);
        EXPECT_EQ(captured.text().contains(lost), c.limitEnds == std::vector<int>{1});
        if (const auto first = w.log.first(); first && !c.limitEnds.empty()) {
            EXPECT_STREQ(testsupport::nameOf(first->by),
                         testsupport::nameOf(ProgramEnds::By::Limit));
            EXPECT_LT(first->msAfterSignal, c.readMs + LimitMs + 1000);
        }
        if (c.save == Save::Refused) {
            EXPECT_EQ(endsWhileRead, std::vector<int>{});
        }
        if (c.save == Save::Slow && c.answer == platform::MsgAnswer::Yes) {
            // main() ends with status 0.
            EXPECT_FALSE(platform::unsavedAtTheEnd());
            EXPECT_TRUE(w.settingsFile().contains(SessionSettings));
        }
    }
}

// An end asked during the window's start (the signal comes inside the first COMMIT of the
// database it makes) waits for the start to have read the settings: a save before would write
// the defaults over the user's. Then it ends as it is due, by the window's own end, the program
// run to its end: at once (not left to the grace), settings saved; once the grace has run out,
// as soon as the start is done, settings saved all the same. A start that outlasts the limit is
// ended there with status 1, the settings told lost.
TEST(TerminationLimits, AnEndAskedDuringTheStartWaitsForItsSettingsThenEndsAsDue) {
    constexpr int LimitMs = 4000, GraceMs = 2000;
    const struct {
        const char* name;
        // How long the start is held once the window has taken the end; -1: until the limit.
        int heldMs;
        bool byTheLimit;
        int status;
        // The end comes within this long of the signal.
        int withinMs;
    } cases[] = {
        {"the start going on at once", 0, false, 0, GraceMs},
        {"the start held past the grace", GraceMs + 400, false, 0, LimitMs},
        {"the start held past the limit", -1, true, 1, LimitMs + 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CapturedStderr captured;
        testsupport::ProgramRun program;
        program.limitMs = LimitMs;
        program.graceMs = GraceMs;
        const EndTaken taken;
        std::atomic<bool> signalled{false};
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (step != FileStep::SyncFile || !path.contains("QM73.mdb") ||
                !path.endsWith("-wal") || signalled.exchange(true))
                return 0;
            program.log.signalSent();
            raise(SIGTERM);
            taken.await();
            if (c.heldMs >= 0)
                holdFor(c.heldMs);
            else
                holdFor(10000, [&] { return !program.limitEnds.taken().empty(); });
            return 0;
        });
        program.run();
        platform::setFileStepWatcher({});
        EXPECT_TRUE(signalled);
        EXPECT_TRUE(taken.taken());
        EXPECT_FALSE(taken.loadedThen());
        expectFirstEnd(program.log, c.byTheLimit, c.status, c.withinMs);
        EXPECT_EQ(captured.text().contains(lostLine(program.rig.folder.paths().settingsFile())),
                  c.status == 1);
    }
}

// An end asked while a save of the settings is under way waits for that save, the program run
// to its end, and ends by the window's own end. The user's close's save is the end's own: no
// other is begun, and the program ends as it went (status 1 when it was refused), also when the
// grace runs out meanwhile. A command's save is followed by the end's, which begins only once
// the command's has ended, the grace run out meanwhile.
TEST(TerminationLimits, AnEndAskedDuringASaveWaitsForItAndEndsAsItWent) {
    constexpr int LimitMs = 4000;
    const struct {
        const char* name;
        // The save is a command's that never ends; else the user's close's.
        bool command;
        int graceMs;
        // How long the save's first write is held once the window has taken the end; refused.
        int heldMs;
        bool refused;
        int saves;
        int status;
    } cases[] = {
        {"the close's save", false, 3000, 0, false, 1, 0},
        {"the close's save, the grace run out during it", false, 100, 400, false, 1, 0},
        {"the close's save refused", false, 3000, 0, true, 1, 1},
        {"a command's save, the grace run out during it", true, 100, 400, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ProgramRun program;
        program.limitMs = LimitMs;
        program.graceMs = c.graceMs;
        const EndTaken taken;
        const QString settings = program.rig.folder.paths().settingsFile();
        std::atomic<bool> signalled{false};
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (step != FileStep::Write || !path.startsWith(settings) || signalled.exchange(true))
                return 0;
            program.log.signalSent();
            raise(SIGTERM);
            taken.await();
            holdFor(c.heldMs);
            return c.refused ? ENOSPC : 0;
        });
        int saves = 0;
        program.whenShown = [&](shell::FrmMain& window) {
            QObject::connect(&window, &shell::FrmMain::aboutToSaveSettings, [&saves] { ++saves; });
            program.rig.dialogs.messages.clear();
            program.rig.dialogs.answers = {platform::MsgAnswer::Yes};
            if (!c.command) {
                window.close();
                return;
            }
            runEndlessWork(window, program.log, [&window] {
                // Its outcome is the command's: the end goes by its own.
                try {
                    window.SaveDisplaySettings();
                } catch (const std::exception&) {
                }
            });
        };
        program.run();
        platform::setFileStepWatcher({});
        EXPECT_TRUE(signalled);
        EXPECT_TRUE(taken.taken());
        EXPECT_EQ(saves, c.saves);
        expectFirstEnd(program.log, false, c.status, LimitMs);
        // No question but the user's own close's.
        int questions = 0;
        for (const auto& message : program.rig.dialogs.messages)
            questions += message.icon == platform::MsgIcon::Question;
        EXPECT_EQ(questions, c.command ? 0 : 1);
    }
}
