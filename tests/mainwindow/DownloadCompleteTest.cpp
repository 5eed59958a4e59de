#include <gtest/gtest.h>

#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "core/ModMain.h"
#include "platform/FileSteps.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/InstrumentWindow.h"

// The complete download: every log in its order, a step that fails or is cancelled, the
// commands locked while it runs; and the instrument information, whole only with the
// instrument's calibrations.

using namespace downloadtest;

namespace {

// The serial log of an information download that failed: started, failed, never finished.
void expectFailedInTheSerialLog(const QStringList& log) {
    EXPECT_TRUE(inOrder(log, {"---Instrument Download Start Sequence---. Date = <date>",
                              "---Instrument Download Failed---. Date = <date>[Time = <time>]"}));
    EXPECT_FALSE(log.contains("---Instrument Download Finished---. Date = <date>[Time = <time>]"));
}

// Nothing is asked of the instrument after a Cancel pressed while `request` ran; cancelled in its
// calibration history, the instrument information stores nothing.
void expectNothingAfterTheCancel(const InstrumentWindow& w, const QString& request) {
    const QStringList& sent = w.rig.serial.engine.requests;
    EXPECT_FALSE(sent.mid(sent.indexOf(request)).contains("IN,R,")) << sent.join(' ').toStdString();
    if (request == "IH,R,4,") {
        EXPECT_EQ(w.rows("cHistory"), 0);
        EXPECT_EQ(w.rows("cLatestHist"), 0);
    }
}

}  // namespace

// ---- the complete download -------------------------------------------------------------------

TEST(CompleteDownload, StoresEverythingInOrderAndPowerEventsOnlyWithTheSwitch) {
    for (const bool switchR : {false, true}) {
        SCOPED_TRACE(switchR ? "-R" : "no switch");
        InstrumentWindow w(FakeQM73::Typical(),
                           [switchR](testsupport::WindowRig&) { core::SwitchR = switchR; });
        ASSERT_TRUE(w.connect());
        EXPECT_EQ(w.enabledDownloadButtons(), connectedButtons(switchR));
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.window->fields.LogTreeDirty = false;
        w.click(0);

        Lines analog;
        if (switchR) {
            analog.push_back(
                {"QM-73 Analog to Digital Converter Values List", download::ColorStatusAnalog});
            const double volts = 0x0100 / 1000.0;
            analog.push_back({QStringLiteral("ch0 POS.  AMP(L)\t: %1V").arg(volts, 0, 'f', 3),
                              download::ColorStatusAnalog});
        }
        Lines expected = joined({{{InstrumentStart, Green}},
                                 analog,
                                 {{InstrumentComplete, Green}},
                                 stored(kinds()[0]),
                                 stored(kinds()[1]),
                                 stored(kinds()[2]),
                                 stored(kinds()[3])});
        if (switchR) expected = joined({expected, stored(kinds()[4])});
        expected.push_back(allStoredEnd(switchR ? 6 : 5));
        Lines shown = ownLines(w.statusLines(from));
        if (switchR) {
            // Channels 1 to 7 of the converter list are not compared here.
            ASSERT_GE(shown.size(), 10u);
            EXPECT_TRUE(shown[9].first.startsWith("ch7 NOT USED\t: "))
                << shown[9].first.toStdString();
            shown.erase(shown.begin() + 3, shown.begin() + 10);
        }
        EXPECT_EQ(shown, expected);

        QStringList serial = {AllStart, "---Instrument Download Start Sequence---. Date = <date>",
                              "---Instrument Download Finished---. Date = <date>[Time = <time>]"};
        for (int k = 0; k < (switchR ? 5 : 4); ++k)
            serial << kinds()[k].serialStart << kinds()[k].serialFinished;
        serial << AllFinished;
        const QStringList log = serialLines(w.serialLog()).mid(serialFrom);
        EXPECT_TRUE(inOrder(log, serial));
        EXPECT_EQ(log.count(AllFinished), 1);

        EXPECT_EQ(w.rows("Power_Event"), switchR ? 2 : 0);
        EXPECT_EQ(w.rows("Trouble_Event"), 1);
        EXPECT_EQ(w.rows("cHistory"), 3);
        EXPECT_EQ(w.enabledDownloadButtons(), allButtons(true));
        EXPECT_TRUE(w.window->cmdInst[4]->isEnabled());
        EXPECT_TRUE(w.window->cmdInst[5]->isEnabled());
        EXPECT_TRUE(w.window->fields.LogTreeDirty);
        EXPECT_EQ(download::ActivityCode, 0);
        EXPECT_FALSE(w.window->frmUpload->isVisible());
    }
}

// A row of every table keyed at the end of a Long or beyond it (a damaged or hand-edited
// database) takes no download's place: every kind is stored, twice over, each new row under a
// free key of a Long, and the odd rows stay as they are.
TEST(CompleteDownload, GoesOnWhateverKeysAreStored) {
    const QStringList tables = {"Log_Head",    "Interval_Data", "Interval_Event", "Alarm_Data",
                                "cHistory",    "cLatestHist",   "Alarm_Event",    "Trouble_Event",
                                "Power_Event", "SensorHistory"};
    for (const int64_t odd : {2147483647LL, 4294967296LL}) {
        SCOPED_TRACE(odd);
        InstrumentWindow w(FakeQM73::Typical(),
                           [](testsupport::WindowRig&) { core::SwitchR = true; });
        for (const QString& table : tables)
            w.db().exec(QStringLiteral("Insert Into %1 (SeqNo) Values (?)").arg(table), {odd});
        w.db().exec("Update Log_Head Set Names = 'odd', Types = 1, FolderID = '01/20'");
        ASSERT_TRUE(w.connect());
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const size_t from = w.statusLines().size();
            w.click(0);
            const Lines shown = ownLines(w.statusLines(from));
            for (const auto& [text, color] : shown)
                EXPECT_NE(color, Red) << text.toStdString();
        }
        EXPECT_EQ(logHeads(w, 1), 3);  // the odd one, the stored trend and its sensor history
        EXPECT_EQ(w.rows("Trouble_Event"), 2);
        EXPECT_EQ(w.rows("Power_Event"), 3);
        EXPECT_EQ(w.rows("cHistory"), 4);
        EXPECT_EQ(w.rows("cLatestHist"), 2);
        for (const QString& table : tables) {
            SCOPED_TRACE(table.toStdString());
            const platform::ResultSet keys =
                w.db().query(QStringLiteral("Select SeqNo From %1 Order By SeqNo").arg(table));
            // The new rows (none of held samples) under keys of their own, the odd row last.
            EXPECT_GE(keys.wholeNumber(0, "SeqNo").value_or(0), 1);
            EXPECT_EQ(keys.wholeNumber(keys.rowCount() - 1, "SeqNo"), odd);
        }
    }
}

TEST(CompleteDownload, AStepThatFailsEndsTheRunWithTheButtonsOfWhatWasRead) {
    struct Case {
        const char* name;
        QString request;  // the request whose answers are spoiled
        Lines lines;
        QString notRequested;  // the next step's request, never sent
        // The information was read whole before the failed step: every command is usable, as
        // after its own download.
        bool informationRead = false;
    };
    const std::vector<Case> cases = {
        {"instrument information",
         "HC,R,",
         {{InstrumentStart, Green}, {InstrumentFailed, Red}, {Unreadable, Red}, stoppedEnd(5, 0)},
         "DR,R,"},
        {"alarm trend", "DJ,R,",
         joined({{{InstrumentStart, Green}, {InstrumentComplete, Green}},
                 stored(kinds()[0]),
                 {{kinds()[1].start, Green}, {kinds()[1].failed, Red}, {Unreadable, Red}},
                 {stoppedEnd(5, 2)}}),
         "VE,R,", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        ASSERT_TRUE(w.connect());
        w.onRequest = [&w, &c](const QString& body) {
            if (body == c.request)
                w.rig.serial.engine.faults.assign(50, Fault{Fault::BadChecksum, 0});
        };
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.click(0);
        EXPECT_EQ(ownLines(w.statusLines(from)), c.lines);
        const QStringList log = serialLines(w.serialLog()).mid(serialFrom);
        EXPECT_FALSE(log.contains(AllFinished));
        EXPECT_FALSE(w.rig.serial.engine.requests.contains(c.notRequested));
        expectNothingAfterTheCancel(w, c.request);
        EXPECT_EQ(w.enabledDownloadButtons(),
                  c.informationRead ? allButtons(true) : connectedButtons(false));
        EXPECT_EQ(download::ActivityCode, 0);
        EXPECT_FALSE(w.window->frmUpload->isVisible());
    }
}

TEST(CompleteDownload, ACancelEndsTheRunAfterTheStepItStopped) {
    struct Case {
        const char* name;
        QString request;  // Cancel is pressed while this transfer runs
        Lines lines;
        QString notRequested;
        bool informationRead = false;  // read whole before the Cancel
    };
    const std::vector<Case> cases = {
        {"instrument information",
         "HC,R,",
         {{InstrumentStart, Green}, {Canceled, Red}, canceledEnd(5, 0)},
         "DR,R,"},
        // A part cancelled in its calibration history stores nothing of itself, and is told
        // cancelled, not as answers that could not be read.
        {"calibration history",
         "IH,R,4,",
         {{InstrumentStart, Green}, {Canceled, Red}, canceledEnd(5, 0)},
         "DR,R,"},
        {"alarm trend", "DJ,R,",
         joined({{{InstrumentStart, Green}, {InstrumentComplete, Green}},
                 stored(kinds()[0]),
                 {{kinds()[1].start, Green}, {Canceled, Red}, canceledEnd(5, 2)}}),
         "VE,R,", true},
        {"trouble events", "TV,R,",
         joined({{{InstrumentStart, Green}, {InstrumentComplete, Green}},
                 stored(kinds()[0]),
                 stored(kinds()[1]),
                 stored(kinds()[2]),
                 {{kinds()[3].start, Green}, {Canceled, Red}, canceledEnd(5, 4)}}),
         "DO,R,", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        ASSERT_TRUE(w.connect());
        w.cancelAt(c.request);
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.window->fields.LogTreeDirty = false;
        w.click(0);
        EXPECT_EQ(ownLines(w.statusLines(from)), c.lines);
        const QStringList log = serialLines(w.serialLog()).mid(serialFrom);
        EXPECT_EQ(log.count(AllFinished), 1);
        EXPECT_EQ(log.count("---Process to Canceled---. Date = <date>"), 1);
        EXPECT_FALSE(w.rig.serial.engine.requests.contains(c.notRequested));
        expectNothingAfterTheCancel(w, c.request);
        EXPECT_EQ(w.enabledDownloadButtons(),
                  c.informationRead ? allButtons(true) : connectedButtons(false));
        EXPECT_TRUE(w.window->fields.LogTreeDirty);
        EXPECT_EQ(download::ActivityCode, 0);
        EXPECT_FALSE(w.window->frmUpload->isVisible());
        // The next command starts clean: the cancel does not carry over.
        w.onRequest = {};
        w.click(1);
        EXPECT_EQ(w.statusTexts().last(), InstrumentComplete);
    }
}

TEST(CompleteDownload, EveryCommandIsLockedWhileItRuns) {
    ReadWindow w;
    std::vector<bool> during;
    bool menu = true, exit = true, boxes = true;
    w.onRequest = [&](const QString& body) {
        if (body != "DR,R,") return;
        during = w.enabledDownloadButtons();
        menu = w.window->cmdInst[4]->isEnabled();
        exit = w.window->cmdInst[5]->isEnabled();
        boxes = w.window->downloadPage->chkAutoLoad[0]->isEnabled();
    };
    w.click(0);
    EXPECT_EQ(during, allButtons(false));
    EXPECT_FALSE(menu);
    EXPECT_FALSE(exit);
    EXPECT_FALSE(boxes);
    EXPECT_TRUE(w.window->cmdInst[5]->isEnabled());
    EXPECT_TRUE(w.window->downloadPage->chkAutoLoad[0]->isEnabled());
    EXPECT_FALSE(w.window->downloadPage->chkAutoLoad[1]->isEnabled());  // box 0 not ticked
}

TEST(CompleteDownload, ACloseRequestWhileItRunsIsRefusedWithoutAQuestion) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    w.onRequest = [&w](const QString& body) {
        if (body == "DJ,R,")
            QMetaObject::invokeMethod(
                w.window.get(), [&w] { w.window->close(); }, Qt::QueuedConnection);
    };
    w.click(0);
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
    // The download went on to its end.
    const QStringList texts = w.statusTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], kinds()[3].complete);
    EXPECT_EQ(texts.last(), allStoredEnd(5).first);
}

// ---- the instrument information ------------------------------------------------------------

// An information download is whole only with the instrument's calibrations: when the line is
// lost before the latest calibration is read, the download fails with its reason right after
// its "Failed" line, stores nothing of the calibrations, and ends a complete download there.
// The settings read whole before still count as read.
TEST(InstrumentDownload, FailsWhenTheLatestCalibrationIsNotRead) {
    const QString stoppedAnswering =
        "Reason: the instrument stopped answering. Check the adapter, the cable and the "
        "instrument, then download again.";
    const std::pair<const char*, Fault::Kind> losses[] = {
        {"taken out as it is asked", Fault::DropLines},
        {"no answer", Fault::Silence},
    };
    for (const int button : {1, 0}) {
        for (const auto& [loss, fault] : losses) {
            SCOPED_TRACE(std::string(button == 0 ? "complete download, " : "information, ") + loss);
            InstrumentWindow w;
            ASSERT_TRUE(w.connect());
            w.onRequest = [&w, fault = fault](const QString& body) {
                if (body == "SO,R,") w.rig.serial.engine.faults.assign(50, Fault{fault, 0});
            };
            const size_t from = w.window->downloadPage->statusLog().lines().size();
            const qsizetype serialFrom = serialLines(w.serialLog()).size();
            w.click(button);
            w.settle();

            const Lines all = w.window->downloadPage->statusLog().lines();
            const Lines shown = ownLines(Lines(all.begin() + from, all.end()));
            // The reason right after "Failed", then the empty line that closes the download.
            Lines expected = {{InstrumentStart, Green},
                              {InstrumentFailed, Red},
                              {stoppedAnswering, Red},
                              {QString(), Red}};
            // A complete download ends with its own line, and its empty line.
            if (button == 0) expected = joined({expected, {stoppedEnd(5, 0), {QString(), Red}}});
            EXPECT_EQ(shown, expected);
            for (const auto& line : shown)
                EXPECT_NE(line.first, InstrumentComplete);
            const QStringList log = serialLines(w.serialLog()).mid(serialFrom);
            expectFailedInTheSerialLog(log);
            EXPECT_FALSE(log.contains(AllFinished));
            // Nothing of the calibrations, nor anything after them, was asked for or stored.
            for (const char* request : {"IH,R,4,", "DR,R,"})
                EXPECT_FALSE(w.rig.serial.engine.requests.contains(request)) << request;
            EXPECT_EQ(w.rows("cHistory"), 0);
            EXPECT_EQ(w.rows("cLatestHist"), 0);
            EXPECT_EQ(w.rows("Log_Head"), 0);
            // The settings were read whole: the pages still show them as the instrument's.
            EXPECT_EQ(w.window->logs.shown.identity().serialNo, "SN000001");
            EXPECT_EQ(download::ActivityCode, 0);
            EXPECT_FALSE(w.window->frmUpload->isVisible());
        }
    }
}

// The latest calibration is stored right before the calibration history, both once the history
// was read and the instrument asked after it: when its store is refused, the history stored after
// it does not make the information download whole. It fails with the
// latest calibration's reason, never tells itself complete, and ends a complete download there.
TEST(InstrumentDownload, ARefusedLatestCalibrationFailsItThoughTheHistoryIsStored) {
    const struct {
        const char* name;
        // Sets the trouble up before the download; `latestStoring` tells when the download stores
        // the latest calibration.
        std::function<void(InstrumentWindow&, std::function<bool()> latestStoring)> trouble;
        QString reason;  // with <db> for the database's path
    } troubles[] = {
        {"its table lost",
         [](InstrumentWindow& w, std::function<bool()>) { w.db().exec("Drop Table cLatestHist"); },
         "Reason: the database <db> could not save it (the system refused it; the details are in "
         "the serial log)."},
        {"its COMMIT refused for want of room",
         [](InstrumentWindow& w, std::function<bool()> latestStoring) {
             const QString database = w.rig.folder.paths().database();
             platform::setFileStepWatcher(
                 [database, latestStoring](platform::FileStep step, const QString& at) {
                     return step == platform::FileStep::Commit && at.startsWith(database) &&
                                    latestStoring()
                                ? ENOSPC
                                : 0;
                 });
         },
         "Reason: the disk is full. Make room on it, then download again."},
    };
    for (const auto& t : troubles) {
        for (const int button : {1, 0}) {
            SCOPED_TRACE(std::string(t.name) + (button == 0 ? ", complete download" : ""));
            const auto restore = qScopeGuard([] { platform::setFileStepWatcher({}); });
            InstrumentWindow w;
            ASSERT_TRUE(w.connect());
            // Once the history was asked for, the download's first COMMIT is the latest
            // calibration's.
            std::atomic<bool> historyAsked = false;
            std::atomic<int> commits = 0;
            w.onRequest = [&](const QString& body) {
                if (body == "IH,R,4,") historyAsked = true;
            };
            t.trouble(w, [&] { return historyAsked && commits++ == 0; });
            const size_t from = w.statusLines().size();
            const qsizetype serialFrom = serialLines(w.serialLog()).size();
            w.click(button);
            w.settle();
            platform::setFileStepWatcher({});

            Lines expected = {
                {InstrumentStart, Green},
                {InstrumentFailed, Red},
                {QString(t.reason).replace("<db>", w.rig.folder.paths().database()), Red}};
            if (button == 0) expected.push_back(stoppedEnd(5, 0));
            EXPECT_EQ(ownLines(w.statusLines(from)), expected);
            EXPECT_FALSE(w.statusTexts(from).contains(InstrumentComplete));
            // The history was asked for and stored whole; nothing after it was asked for.
            EXPECT_TRUE(historyAsked);
            EXPECT_EQ(w.rows("cHistory"), 3);
            EXPECT_FALSE(w.rig.serial.engine.requests.contains("DR,R,"));
            expectFailedInTheSerialLog(serialLines(w.serialLog()).mid(serialFrom));
            EXPECT_FALSE(w.window->downloads->RunWhole());
        }
    }
}
