#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "mainwindow/shell/WindowClosing.h"
#include "platform/TerminationSignals.h"
#include "tests/support/TempProgramFolder.h"

// The window's end driven alone: what it asks of the window and in which order.

namespace {

// The window as the end sees it: every event is written down in `steps`.
struct ClosingRig {
    testsupport::TempProgramFolder folder;
    bool terminating = false;
    bool started = true;
    bool busy = false;
    bool answer = true;
    bool saveFails = false;
    QStringList steps;
    std::optional<int> status;
    // Runs inside the save, while it is under way.
    std::function<void()> duringSave = [] {};
    shell::WindowClosing closing{terminating, folder.paths().dataFolder(), events()};

    ~ClosingRig() { platform::setUnsavedAtTheEnd({}); }

    shell::WindowClosing::Events events() {
        return {
            [this] { return started; },
            [this] { return busy; },
            [this] {
                steps << "ask";
                return answer;
            },
            [this] {
                closing.saving([this] {
                    steps << "save";
                    duringSave();
                    if (saveFails) throw std::runtime_error("disk full");
                });
            },
            [this](const std::exception& e) { steps << QStringLiteral("told %1").arg(e.what()); },
            [this] { steps << "cancel"; },
            [this] { steps << "close"; },
            [this] { steps << "terminated"; },
            [this](int s) {
                steps << "end";
                status = s;
            }};
    }
    // Lets the queued steps and the timers run for `ms`.
    void runEvents(int ms = 0) {
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (timer.elapsed() < ms);
    }
};

}  // namespace

TEST(WindowClosing, TheUserCloseAsksFirstAndSavesOnceWhenConfirmed) {
    struct Case {
        bool answer;
        bool accepted;
        QStringList steps;
    };
    for (const Case& c : {Case{false, false, {"ask"}}, Case{true, true, {"ask", "save"}}}) {
        ClosingRig rig;
        rig.answer = c.answer;
        EXPECT_EQ(rig.closing.closeRequested(), c.accepted);
        EXPECT_EQ(rig.steps, c.steps);
        EXPECT_EQ(rig.closing.unloaded(), c.accepted);
        // Once unloaded, the window goes without being asked again.
        if (c.accepted) {
            EXPECT_TRUE(rig.closing.closeRequested());
            EXPECT_EQ(rig.steps, c.steps);
        }
    }
}

TEST(WindowClosing, ASaveThatFailsAtTheUserCloseIsToldAndTheWindowStillGoes) {
    ClosingRig rig;
    rig.saveFails = true;
    EXPECT_TRUE(rig.closing.closeRequested());
    EXPECT_EQ(rig.steps, QStringList({"ask", "save", "told disk full"}));
    EXPECT_TRUE(rig.closing.unloaded());
}

TEST(WindowClosing, TheSystemsEndSavesClosesAndSaysSoWithoutAsking) {
    ClosingRig rig;
    rig.closing.terminate(0, 60000);
    EXPECT_TRUE(rig.terminating);
    // Nothing before the event loop: a dialog just dismissed returns to its caller first.
    EXPECT_TRUE(rig.steps.isEmpty());
    rig.runEvents();
    EXPECT_EQ(rig.steps, QStringList({"save", "close", "terminated"}));
    EXPECT_TRUE(rig.closing.ended());
    // A second request changes nothing.
    rig.closing.terminate(0, 60000);
    rig.runEvents();
    EXPECT_EQ(rig.steps, QStringList({"save", "close", "terminated"}));
}

TEST(WindowClosing, TheSystemsEndWaitsForTheStartAndForTheRunningCommand) {
    struct Case {
        bool started, busy;
        QStringList before;
    };
    for (const Case& c : {Case{false, false, {}}, Case{true, true, {"cancel"}}}) {
        ClosingRig rig;
        rig.started = c.started;
        rig.busy = c.busy;
        rig.closing.terminate(0, 60000);
        rig.runEvents();
        EXPECT_EQ(rig.steps, c.before);
        // The start has ended, or the command: the end goes on.
        rig.started = true;
        rig.busy = false;
        if (c.busy)
            rig.closing.idle();
        else
            rig.closing.resume();
        rig.runEvents();
        QStringList all = c.before;
        all << "save"
            << "close"
            << "terminated";
        EXPECT_EQ(rig.steps, all);
    }
}

TEST(WindowClosing, WorkThatOutlastsTheGraceEndsTheProcessWithTheSettingsSaved) {
    ClosingRig rig;
    rig.busy = true;
    platform::setUnsavedAtTheEnd(QStringLiteral("the settings are lost"));
    rig.closing.terminate(980, 1000);
    rig.runEvents(200);
    EXPECT_EQ(rig.steps, QStringList({"cancel", "save", "end"}));
    EXPECT_EQ(rig.status, 0);
    // The work that ends later changes nothing.
    rig.busy = false;
    rig.closing.idle();
    rig.runEvents();
    EXPECT_EQ(rig.steps, QStringList({"cancel", "save", "end"}));
}

TEST(WindowClosing, AnEndDueDuringASaveFollowsOnceTheSaveHasEnded) {
    ClosingRig rig;
    rig.busy = true;
    rig.duringSave = [&rig] {
        rig.closing.terminate(0, 0);
        rig.runEvents(50);
        // The grace is over, but the save under way is not to be written over.
        EXPECT_EQ(rig.steps, QStringList({"save", "cancel"}));
    };
    rig.closing.unload();
    rig.runEvents();
    // The save that was under way was the end's: the process ends without another, its
    // settings saved.
    EXPECT_EQ(rig.steps, QStringList({"save", "cancel", "end"}));
    EXPECT_EQ(rig.status, 0);
}

TEST(WindowClosing, TheSessionsEndAsksWhenItMayAndSavesUnlessKept) {
    struct Case {
        bool interactive, answer, ends;
        QStringList steps;
    };
    for (const Case& c : {Case{true, false, false, {"ask", "answered"}},
                          Case{true, true, true, {"ask", "answered", "save"}},
                          Case{false, false, true, {"save"}}}) {
        ClosingRig rig;
        rig.answer = c.answer;
        EXPECT_EQ(rig.closing.sessionEnds(c.interactive, [&rig] { rig.steps << "answered"; }),
                  c.ends);
        EXPECT_EQ(rig.steps, c.steps);
    }
    // Before the start has read the settings nothing is saved.
    ClosingRig early;
    early.started = false;
    EXPECT_TRUE(early.closing.sessionEnds(true, [] {}));
    EXPECT_TRUE(early.steps.isEmpty());
}
