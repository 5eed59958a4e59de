/*
 * Drives a main window over a scripted instrument fake, with every question answered from a script
 * unless a test puts a real message box on screen. The box tests click the two automatic-mode
 * check boxes and check the shared globals core::AutoLoadMode and core::AutoRemoveData, the
 * questions asked and the boxes' state. The run tests build an AutomaticWindow, let runOnce carry
 * one connection through download, removal and power off, then check the status and serial log
 * lines, the database rows and what the fake still holds. Scripted answers must be queued before
 * the click that asks, and hooks that wrap the pump's tick must call the tick they replace.
 */
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "core/ModMain.h"
#include "platform/gui/QtDialogs.h"
#include "tests/mainwindow/AutomaticWindow.h"
#include "tests/support/FolderTroubles.h"
#include "tests/support/InstrumentWindow.h"

// The automatic mode: its boxes, and the runs that download, erase and switch off an instrument.

using namespace automatictest;

// ---- the boxes ------------------------------------------------------------------------------

TEST(AutomaticBoxes, EachChangeIsConfirmedAndSetsTheMode) {
    // One click per row: the mode before, which box is clicked, the scripted answer, the question
    // expected and the mode and boxes after.
    struct Case {
        const char* name;
        bool loadBefore, removeBefore;
        int box;
        MsgAnswer answer;
        const char* title;  // none: no question
        bool load, remove;  // the mode after
        bool box0, box1;    // the boxes' values after
        bool box1Enabled;
    };
    // For example "clear load, yes" starts with both modes on, and the Yes on box 0 turns off both
    // modes and disables box 1. With No, both stay on and box 1 stays enabled.
    const std::vector<Case> cases = {
        {"tick load, yes", false, false, 0, MsgAnswer::Yes, "Automatic Load", true, false, true,
         false, true},
        {"tick load, no", false, false, 0, MsgAnswer::No, "Automatic Load", false, false, false,
         false, false},
        {"clear load, yes", true, true, 0, MsgAnswer::Yes, "Automatic Load", false, false, false,
         false, false},
        {"clear load, no", true, true, 0, MsgAnswer::No, "Automatic Load", true, true, true, true,
         true},
        {"tick removal, yes", true, false, 1, MsgAnswer::Yes, "Auto data Removal.", true, true,
         true, true, true},
        {"tick removal, no", true, false, 1, MsgAnswer::No, "Auto data Removal.", true, false, true,
         false, true},
        {"clear removal", true, true, 1, MsgAnswer::Yes, nullptr, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig's setup callback sets the mode before the window is built, and the lines below
        // set it again, so both the window's start and SetDefaults see the mode of the row.
        InstrumentWindow w(FakeQM73::Typical(), [&c](testsupport::WindowRig&) {
            core::AutoLoadMode = c.loadBefore;
            core::AutoRemoveData = c.removeBefore;
        });
        // The settings file of a fresh folder holds no mode: the boxes show the one given.
        core::AutoLoadMode = c.loadBefore;
        core::AutoRemoveData = c.removeBefore;
        w.window->SetDefaults();
        QCheckBox* box = w.window->downloadPage->chkAutoLoad[c.box];
        ASSERT_EQ(box->isChecked(), c.box == 0 ? c.loadBefore : c.removeBefore);
        // Earlier messages are dropped so that only this click's question is counted, and the
        // single queued answer is the one it gets.
        w.rig.dialogs.messages.clear();
        w.rig.dialogs.answers = {c.answer};
        box->click();
        // A null title means the click must ask nothing, as when removal is cleared.
        if (c.title) {
            ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
            EXPECT_EQ(w.rig.dialogs.messages[0].title, c.title);
            EXPECT_EQ(w.rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
            EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Question);
        } else {
            EXPECT_TRUE(w.rig.dialogs.messages.empty());
        }
        EXPECT_EQ(core::AutoLoadMode, c.load);
        EXPECT_EQ(core::AutoRemoveData, c.remove);
        EXPECT_EQ(w.window->downloadPage->chkAutoLoad[0]->isChecked(), c.box0);
        EXPECT_EQ(w.window->downloadPage->chkAutoLoad[1]->isChecked(), c.box1);
        EXPECT_EQ(w.window->downloadPage->chkAutoLoad[1]->isEnabled(), c.box1Enabled);
        // Whatever the answer, the click handling must not leave AutoLoadClickEnabled off, or
        // later clicks would be ignored.
        EXPECT_TRUE(w.window->fields.AutoLoadClickEnabled);
    }
}

// What the boxes show is the mode in force, also when they were changed while no instrument
// was there: the next connection runs an automatic download only when box 0 shows it.
TEST(AutomaticBoxes, ABoxChangedWhileTheLineIsLostChangesTheMode) {
    // The line is lost before the box is unticked, so the answer alone decides what the next
    // connection does.
    struct Case {
        const char* name;
        MsgAnswer answer;  // to the question of the untick
        bool automatic;    // the mode, box 0 and the run at the next connection
    };
    const std::vector<Case> cases = {
        {"untick confirmed", MsgAnswer::Yes, false},
        {"untick refused", MsgAnswer::No, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        // The first connection happens with the mode off, and ticking box 0 with Yes only then
        // turns the mode on.
        ASSERT_TRUE(w.connect());
        QCheckBox* load = w.window->downloadPage->chkAutoLoad[0];
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        load->click();
        ASSERT_TRUE(core::AutoLoadMode);
        // Unplugging and three ticks are enough for the link to report the line lost.
        w.rig.serial.plugged = false;
        w.tick(3);
        ASSERT_FALSE(w.window->uclVY5103.Connected());

        w.rig.dialogs.messages.clear();
        w.rig.dialogs.answers = {c.answer};
        // The box stays usable with no instrument there, so the mode can be changed while the line
        // is down.
        EXPECT_TRUE(load->isEnabled());
        load->click();
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].title, "Automatic Load");
        EXPECT_EQ(load->isChecked(), c.automatic);
        EXPECT_EQ(core::AutoLoadMode, c.automatic);

        // After replugging, "Connected" appears twice: once for the first connection and once for
        // this one. AutoStart and the power off follow only when the mode was kept.
        w.rig.serial.plugged = true;
        w.tick(60);
        ASSERT_EQ(w.statusTexts().count(Connected), 2);
        EXPECT_EQ(w.statusTexts().contains(AutoStart), c.automatic);
        EXPECT_EQ(w.fake.poweredOff, c.automatic);
        EXPECT_EQ(load->isChecked(), c.automatic);
        EXPECT_EQ(core::AutoLoadMode, c.automatic);
    }
}

// A connection while a box's question is open waits for the answer: the run follows the mode
// the user chose, not the one in force when the instrument came.
TEST(AutomaticBoxes, AConnectionDuringTheQuestionFollowsTheAnswer) {
    // The line is down before the first click, so turning the mode on cannot start a run at once.
    // The two queued answers serve the two clicks in turn.
    InstrumentWindow w;
    w.rig.serial.plugged = false;
    w.tick(3);
    QCheckBox* load = w.window->downloadPage->chkAutoLoad[0];
    w.rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::No};
    load->click();
    ASSERT_TRUE(core::AutoLoadMode);
    // The instrument connects while the question to switch the mode off is open; the answer
    // keeps the mode on.
    w.rig.dialogs.onMessage = [&w](const testsupport::ScriptedDialogs::Message&) {
        w.rig.serial.plugged = true;
        for (int i = 0; i < 30 && !w.window->uclVY5103.Connected(); ++i)
            w.tick();
        EXPECT_TRUE(w.window->uclVY5103.Connected());
        EXPECT_FALSE(w.statusTexts().contains(AutoStart));
    };
    load->click();
    // The hook is cleared so that later questions do not replug or tick again.
    w.rig.dialogs.onMessage = nullptr;
    EXPECT_TRUE(load->isChecked());
    // Only after the No keeps the mode on do thirty ticks let the waiting run start.
    w.tick(30);
    EXPECT_TRUE(w.statusTexts().contains(AutoStart));
}

TEST(AutomaticBoxes, TheQuestionsSayWhatTheModeDoes) {
    InstrumentWindow w;
    // Two Yes answers, one for each box's question, in click order.
    w.rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    w.window->downloadPage->chkAutoLoad[0]->click();
    w.window->downloadPage->chkAutoLoad[1]->click();
    ASSERT_EQ(w.rig.dialogs.messages.size(), 2u);
    EXPECT_TRUE(w.rig.dialogs.messages[0].text.startsWith("Select automatic load mode."));
    EXPECT_TRUE(
        w.rig.dialogs.messages[0].text.endsWith("Caution! Download commands are not active."));
    EXPECT_TRUE(w.rig.dialogs.messages[1].text.startsWith("Remove Data after download."));
}

// ---- the automatic run
// ----------------------------------------------------------------------------

TEST(AutomaticRun, DownloadsClearsAndSwitchesOffEveryInstrumentThatConnects) {
    const FakeQM73 fake = FakeQM73::Typical();
    AutomaticWindow w(true, fake);
    // Serial log lines written before the run are counted so that mid(serialFrom) keeps only the
    // run's own lines.
    const qsizetype serialFrom = serialLines(w.serialLog()).size();
    ASSERT_TRUE(w.runOnce());

    // The status lines in order: connection and start, instrument read, the four logs stored, then
    // removal, power off and the end of the run.
    EXPECT_EQ(ownLines(w.statusLines()),
              joined({{{Connected, ColorStatusConnected}, {AutoStart, ColorStatusStart}},
                      InstrumentRead,
                      stored("Interval Trend"),
                      stored("Alarm Trend"),
                      stored("Alarm Events"),
                      stored("Trouble Events"),
                      {{RemovalComplete, Green},
                       {PowerOffComplete, Green},
                       {AutoComplete, ColorStatusDone}}}));
    const QStringList serial = serialLines(w.serialLog()).mid(serialFrom);
    EXPECT_TRUE(inOrder(
        serial, {SerialStart, "---Instrument Download Finished---. Date = <date>[Time = <time>]",
                 "---Trouble Events Download Finished---. Date = <date>[Time = "
                 "<time>]",
                 SerialRemoved, "---Auto Power OFF Finished---.",
                 "Serial Port Standby. Date = <date>", SerialComplete}));
    // With the default settings the power events are not downloaded; the next test shows they come
    // only with the switch.
    EXPECT_FALSE(serial.contains("---Power Events Download Start Sequence---. Date = <date>"));
    // Everything stored, then erased on the instrument, which is switched off.
    EXPECT_EQ(w.rows("Trouble_Event"), 1);
    EXPECT_EQ(w.rows("Interval_Event"), 4);
    EXPECT_TRUE(w.fake.intervals.empty());
    EXPECT_TRUE(w.fake.poweredOff);
    // The window is back at its start, waiting for the next instrument.
    EXPECT_TRUE(w.window->downloadPage->chkAutoLoad[0]->isEnabled());
    EXPECT_TRUE(w.window->downloadPage->chkAutoLoad[0]->isChecked());
    EXPECT_TRUE(w.window->downloadPage->chkAutoLoad[1]->isEnabled());
    // All eleven download buttons are expected disabled once the run is back at its start.
    EXPECT_EQ(w.enabledDownloadButtons(), std::vector<bool>(11, false));
    EXPECT_FALSE(w.window->setPage->cmdOption[0]->isEnabled());
    EXPECT_EQ(download::ActivityCode, 0);
    EXPECT_FALSE(w.window->frmUpload->isVisible());
    EXPECT_TRUE(w.window->fields.LogTreeDirty);
    EXPECT_FALSE(w.window->busy.busy());
    EXPECT_TRUE(w.rig.dialogs.messages.empty());

    // The next instrument (here the same one, switched on again) gets its own run.
    w.switchOn();
    w.mark();
    ASSERT_TRUE(w.runOnce());
    EXPECT_TRUE(w.statusTexts(w.from_).contains("QM-73 Interval Trend No Data."));
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
    EXPECT_TRUE(w.fake.poweredOff);
}

TEST(AutomaticRun, WithoutRemovalNothingIsClearedAndPowerEventsComeOnlyWithTheSwitch) {
    for (const bool switchR : {false, true}) {
        SCOPED_TRACE(switchR ? "-R" : "no switch");
        // Built with removal off, once without and once with the switch.
        AutomaticWindow w(false, FakeQM73::Typical(), switchR);
        ASSERT_TRUE(w.runOnce());
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
        EXPECT_FALSE(w.fake.intervals.empty());
        // The power events request DO,R, is sent only with the switch, and then two Power_Event
        // rows are stored.
        EXPECT_EQ(w.rig.serial.engine.requests.contains("DO,R,"), switchR);
        EXPECT_EQ(w.rows("Power_Event"), switchR ? 2 : 0);
        EXPECT_EQ(w.statusLines().back(), std::make_pair(AutoComplete, ColorStatusDone));
        EXPECT_TRUE(w.fake.poweredOff);
    }
}

TEST(AutomaticRun, ACancelledRunStillSwitchesTheInstrumentOff) {
    AutomaticWindow w(true);
    // The cancel is tied to the request DR,R,. After it, neither DJ,R, nor the erase XC,W, is
    // sent, but the power off still runs and the run ends failed.
    w.cancelAt("DR,R,");
    const qsizetype serialFrom = serialLines(w.serialLog()).size();
    ASSERT_TRUE(w.runOnce());
    EXPECT_EQ(ownLines(w.statusLines()),
              joined({{{Connected, ColorStatusConnected}, {AutoStart, ColorStatusStart}},
                      InstrumentRead,
                      {{"QM-73 Interval Trend Download.", Green},
                       {"Cominucation Canceled.", Red},
                       {PowerOffComplete, Green},
                       {AutoFailed, Red}}}));
    const QStringList serial = serialLines(w.serialLog()).mid(serialFrom);
    EXPECT_TRUE(inOrder(serial, {SerialStart, "---Auto Power OFF Finished---.", SerialFailed}));
    EXPECT_FALSE(w.rig.serial.engine.requests.contains("DJ,R,"));
    EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
    EXPECT_TRUE(w.fake.poweredOff);
    // Nothing was erased, since the run stopped before the removal.
    EXPECT_FALSE(w.fake.intervals.empty());
    EXPECT_EQ(download::ActivityCode, 0);
    EXPECT_FALSE(w.window->frmUpload->isVisible());
}

TEST(AutomaticRun, NothingIsErasedThatWasNotStoredWhole) {
    // Each row spoils one part of the download. None of them may lead to an erase, though some
    // runs still end complete.
    struct Case {
        const char* name;
        std::function<void(AutomaticWindow&)> spoil;
        QString result;
    };
    const std::vector<Case> cases = {
        {"a store that fails", [](AutomaticWindow& w) { w.db().exec("Drop Table Alarm_Event"); },
         AutoFailed},
        {"a record that did not decode",
         [](AutomaticWindow& w) {
             // Sets the global switch so that the power events, with one that does not decode, are
             // downloaded.
             core::SwitchR = true;
             w.fake.powerEvents.push_back({"241399", "250000", true});
         },
         AutoComplete},
        {"a calibration-history line that did not decode",
         [](AutomaticWindow& w) {
             w.fake.history.push_back({"241399", "250000", "  0.0", " 50.0", "CH4"});
         },
         AutoComplete},
        // The information is kept without its calibrations, and the logs are downloaded; but the
        // run has failed, and nothing is erased.
        {"a latest calibration that did not arrive",
         [](AutomaticWindow& w) {
             // onRequest sees each request body as it is sent. On SO,R, the fault list is replaced
             // by one bad checksum, so that answer cannot be read.
             w.onRequest = [&w](const QString& body) {
                 if (body == "SO,R,")
                     w.rig.serial.engine.faults.assign(1, Fault{Fault::BadChecksum, 0});
             };
         },
         AutoFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomaticWindow w(true);
        c.spoil(w);
        ASSERT_TRUE(w.runOnce());
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
        EXPECT_FALSE(w.fake.intervals.empty());
        EXPECT_TRUE(w.fake.poweredOff);
        EXPECT_EQ(w.statusTexts().last(), c.result);
    }
}

// A run whose trend files cannot be stored ends failed, telling why, and erases nothing: the
// instrument keeps what the disk could not.
TEST(AutomaticRun, TrendFilesThatCannotBeStoredFailTheRunWithTheReasonAndEraseNothing) {
    // Each folder trouble is made in the data folder, and make returns the function that undoes
    // it.
    for (const testsupport::FolderTrouble& trouble : testsupport::folderTroubles()) {
        SCOPED_TRACE(trouble.name);
        AutomaticWindow w(true);
        const QString data = w.rig.folder.paths().dataFolder();
        const auto undo = trouble.make(data);
        const bool ended = w.runOnce();
        // The trouble is undone before the ASSERT, because an ASSERT failure returns at once and
        // would leave the folder broken for the next case.
        undo();
        ASSERT_TRUE(ended);
        // The reason expected is the one for the data folder and its "/24/05" subfolder, as
        // FolderTroubleReason builds it.
        const QString reason =
            testsupport::FolderTroubleReason(trouble.folder(data, data + "/24/05"), trouble.cause);
        const Lines lines = ownLines(w.statusLines());
        const Lines interval = {{"QM-73 Interval Trend Download.", Green},
                                {"Interval Trend Update Database.", Green},
                                {"QM-73 Interval Trend Download Failed.", Red},
                                {reason, Red}};
        // std::search requires the four interval lines to appear together and in this order among
        // the status lines.
        EXPECT_NE(std::search(lines.begin(), lines.end(), interval.begin(), interval.end()),
                  lines.end());
        EXPECT_EQ(lines.back(), std::make_pair(AutoFailed, Red));
        EXPECT_FALSE(w.statusTexts().contains("QM-73 Interval Trend Download Complete."));
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
        EXPECT_FALSE(w.fake.intervals.empty());
        EXPECT_FALSE(w.fake.alarms.empty());
        EXPECT_TRUE(w.fake.poweredOff);
        // No Log_Head row of types 1 or 2 may remain after the failed store.
        EXPECT_EQ(w.db().query("Select SeqNo From Log_Head Where Types In (1, 2)").rowCount(), 0);
        testsupport::ExpectDataFolderUntouched(data);
    }
}

TEST(AutomaticRun, AFailedClearFailsTheRun) {
    AutomaticWindow w(true);
    // The fake refuses the erase write XC. The last three status lines are then the removal's
    // failure, the power off and the failed run.
    w.fake.refusedWrites << "XC";
    const qsizetype serialFrom = serialLines(w.serialLog()).size();
    ASSERT_TRUE(w.runOnce());
    const Lines lines = ownLines(w.statusLines());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(
        Lines(lines.end() - 3, lines.end()),
        (Lines{{"QM-73 Data Removal Failed.", Red}, {PowerOffComplete, Green}, {AutoFailed, Red}}));
    EXPECT_TRUE(inOrder(serialLines(w.serialLog()).mid(serialFrom),
                        {"--- Data Remove Failed---.", SerialFailed}));
    EXPECT_TRUE(w.fake.poweredOff);
}

TEST(AutomaticRun, AConnectionDuringACommandIsHandledWhenTheCommandEnds) {
    // Removal is off here; the run only needs to download and switch off.
    AutomaticWindow w(false);
    // A command of the window holds the busy counter while the instrument connects.
    {
        // While the BusyScope lives, the instrument connects but no run starts. Ending the scope
        // at the closing brace releases the busy counter, and the run follows.
        mainwindow::BusyScope command(w.window->busy, platform::UserInput::Allowed);
        for (int i = 0; i < 20 && !w.window->uclVY5103.Connected(); ++i)
            w.tick();
        ASSERT_TRUE(w.window->uclVY5103.Connected());
        w.tick(3);
        EXPECT_FALSE(w.statusTexts().contains(AutoStart));
    }
    ASSERT_TRUE(w.runOnce());
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
    EXPECT_TRUE(w.fake.poweredOff);
}

TEST(AutomaticRun, NothingStartsWhileTheUserIsAskedAndTheAnswerKeepsWhatCameAfter) {
    AutomaticWindow w(true);
    // The line is down first, so the instrument only comes while the question is open.
    w.rig.serial.plugged = false;
    w.tick(3);
    // A download stored before: the question to delete everything is about it.
    w.db().exec("Insert Into Log_Head (SeqNo, Types, Names) Values (9000, 5, 'before')");
    w.db().exec("Insert Into Alarm_Event (RelNo) Values (9000)");
    w.window->askPassword = [] { return true; };
    // The library's question is a real box on screen, answered by the user after an
    // instrument with new recordings has been plugged in and has connected.
    platform::QtDialogs screen;
    // shownBy sends every message to a real QtDialogs box, whose modal event loop runs the
    // single-shot timer below.
    w.rig.dialogs.shownBy = [&screen](const testsupport::ScriptedDialogs::Message& m) {
        return screen.message(m.text, m.title, m.icon, m.buttons);
    };
    bool connectedDuringBox = false, startedDuringBox = true, answered = false;
    int interval = -1;
    // The timer fires inside the box's loop. It plugs the instrument in, ticks sixty times and
    // records what happened before it clicks Yes.
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An ASSERT here returns only from the lambda; answered then stays false, and the check
        // after the trigger catches it.
        ASSERT_NE(box, nullptr);
        w.rig.serial.plugged = true;
        for (int i = 0; i < 60; ++i)
            w.tick();
        connectedDuringBox = w.window->uclVY5103.Connected();
        startedDuringBox = w.statusTexts().contains(AutoStart);
        interval = w.rows("Interval_Event");
        box->button(QMessageBox::Yes)->click();
        answered = true;
    });
    w.window->libraryPage->mnuDelete->setData(QStringLiteral("0 #"));
    w.window->libraryPage->mnuDelete->trigger();
    w.rig.dialogs.shownBy = nullptr;
    ASSERT_TRUE(answered);
    EXPECT_TRUE(connectedDuringBox);
    EXPECT_FALSE(startedDuringBox);
    // Zero interval rows show that nothing was downloaded while the box was open.
    EXPECT_EQ(interval, 0);
    EXPECT_FALSE(w.fake.poweredOff);
    // The answer deleted what it was about; the instrument's run follows once the box is gone.
    EXPECT_EQ(
        w.db().query("Select Count(*) As n From Log_Head Where SeqNo = 9000").longValue(0, "n"), 0);
    EXPECT_EQ(w.rows("Alarm_Event"), 0);
    ASSERT_TRUE(w.runOnce());
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
    EXPECT_EQ(w.rows("Interval_Event"), 4);
    EXPECT_EQ(w.rows("Trouble_Event"), 1);
    EXPECT_TRUE(w.fake.intervals.empty());
    EXPECT_TRUE(w.fake.poweredOff);
}

// A question the window system minimizes (and restores) is still open: an instrument that
// connects meanwhile is run only once the user has answered.
TEST(AutomaticRun, AQuestionMinimizedByTheWindowSystemStillHoldsTheRun) {
    AutomaticWindow w(true);
    w.rig.serial.plugged = false;
    w.tick(3);
    w.window->askPassword = [] { return true; };
    platform::QtDialogs screen;
    w.rig.dialogs.shownBy = [&screen](const testsupport::ScriptedDialogs::Message& m) {
        return screen.message(m.text, m.title, m.icon, m.buttons);
    };
    bool startedWhileMinimized = true, answered = false;
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Delivered as the window system delivers it (sendEvent would make it the program's own).
        QHideEvent minimized;
        QSpontaneKeyEvent::setSpontaneous(&minimized);
        QApplication::instance()->notify(box, &minimized);
        w.rig.serial.plugged = true;
        w.tick(60);
        startedWhileMinimized = w.statusTexts().contains(AutoStart);
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        QApplication::instance()->notify(box, &restored);
        // The No leaves the library untouched, and the run that was held starts once the box is
        // gone.
        box->button(QMessageBox::No)->click();
        answered = true;
    });
    w.window->libraryPage->mnuDelete->setData(QStringLiteral("0 #"));
    w.window->libraryPage->mnuDelete->trigger();
    w.rig.dialogs.shownBy = nullptr;
    ASSERT_TRUE(answered);
    EXPECT_TRUE(w.window->uclVY5103.Connected());
    EXPECT_FALSE(startedWhileMinimized);
    ASSERT_TRUE(w.runOnce());
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
}

// The program as it runs: real timers, the real event loop, nothing ticked by the test.
TEST(AutomaticRun, UnderTheRealEventLoopTheRunAndItsWaitsEnd) {
    InstrumentWindow w;
    // Clearing the pump's tick and enabling the link's timer leave the run to real timers and to
    // the event loop run by qWaitFor.
    w.rig.pump.tick = nullptr;
    w.window->uclVY5103.setTimerEnabled(true);
    w.rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    w.window->downloadPage->chkAutoLoad[0]->click();
    w.window->downloadPage->chkAutoLoad[1]->click();
    // Whenever the run writes a line, the link is not inside one of its own handlers.
    int linesInsideLink = 0, lines = 0;
    // Each change to the log document is one line written. linesInsideLink counts those written
    // while the link is inside one of its handlers.
    QObject::connect(w.window->downloadPage->rtbLog->document(), &QTextDocument::contentsChanged,
                     [&] {
                         ++lines;
                         if (w.window->uclVY5103.InsideHandler()) ++linesInsideLink;
                     });
    // qWaitFor runs the event loop for up to 60 s until the run ends either way.
    const bool ended = QTest::qWaitFor(
        [&] {
            return w.statusTexts().contains(AutoComplete) || w.statusTexts().contains(AutoFailed);
        },
        60000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
    EXPECT_GT(lines, 10);
    EXPECT_EQ(linesInsideLink, 0);
    EXPECT_TRUE(w.fake.poweredOff);
    EXPECT_TRUE(w.fake.intervals.empty());
    EXPECT_FALSE(w.window->busy.busy());
}

// Cancel is looked at whenever the run could stop: between two downloads, in the pauses and
// during the removal.
TEST(AutomaticRun, ACancelAtAnyMomentFailsTheRunAndStopsWhatHasNotStarted) {
    // Each row says when Cancel is pressed, whether the instrument must end up erased and which
    // request must not be sent after the Cancel.
    struct Case {
        const char* name;
        // Whether to press Cancel now: looked at before every tick and after every status line.
        std::function<bool(AutomaticWindow&)> when;
        bool erased;
        const char* notAsked;  // a request the run must not send after the Cancel
    };
    const std::vector<Case> cases = {
        {"between two downloads, when no exchange waits",
         [](AutomaticWindow& w) {
             return w.statusTexts().contains("QM-73 Interval Trend Download Complete.");
         },
         false, "DJ,R,"},
        {"as the last download ends",
         [](AutomaticWindow& w) {
             return w.statusTexts().contains("QM-73 Trouble Events Download Complete.");
         },
         false, "XC,W,"},
        // The pause has begun once the window's clock was set back to count its two seconds.
        {"in the pause before the removal",
         [pauseBegan = false, lastTicks = int64_t(0)](AutomaticWindow& w) mutable {
             const int64_t ticks = w.window->fields.TimerTicks;
             if (w.statusTexts().contains("QM-73 Trouble Events Download Complete.") &&
                 ticks < lastTicks)
                 pauseBegan = true;
             lastTicks = ticks;
             return pauseBegan && ticks >= 5;
         },
         false, "XC,W,"},
        {"while the removal waits for the instrument",
         [](AutomaticWindow& w) { return w.rig.serial.engine.requests.contains("XC,C,"); }, false,
         nullptr},
        {"as the removal is asked for",
         [](AutomaticWindow& w) { return w.rig.serial.engine.requests.contains("XC,W,"); }, false,
         nullptr},
        {"in the pause before the power off",
         [](AutomaticWindow& w) {
             return w.statusTexts().contains(RemovalComplete) && w.window->fields.TimerTicks >= 5;
         },
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomaticWindow w(true);
        bool pressed = false;
        // Cancel is the upload frame's button, pressed at most once and only while the frame is
        // shown.
        const auto pressWhenDue = [&] {
            if (!pressed && w.window->frmUpload->isVisible() && c.when(w)) {
                pressed = true;
                w.window->frmUpload->cmdUpload->click();
            }
        };
        QObject::connect(w.window->downloadPage->rtbLog->document(),
                         &QTextDocument::contentsChanged, pressWhenDue);
        // The original tick is copied before it is replaced, so the wrapper calls it rather than
        // itself.
        const auto tick = w.rig.pump.tick;
        w.rig.pump.tick = [&] {
            pressWhenDue();
            tick();
        };
        ASSERT_TRUE(w.runOnce());
        EXPECT_TRUE(pressed);
        if (c.notAsked) {
            EXPECT_FALSE(w.rig.serial.engine.requests.contains(c.notAsked));
        }
        // Only the last row's run erased the instrument. Every row must end failed, with the
        // instrument switched off.
        EXPECT_EQ(w.fake.intervals.empty(), c.erased);
        EXPECT_EQ(w.statusTexts().contains(RemovalComplete), c.erased);
        EXPECT_EQ(w.statusLines().back(), std::make_pair(AutoFailed, Red));
        EXPECT_TRUE(w.fake.poweredOff);
    }
}
