#include <gtest/gtest.h>

#include <map>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"

using download::ColorStatusConnected;
using download::ColorStatusFailed;
using download::ColorStatusProgress;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::Fault;
using testsupport::InstrumentWindow;
using testsupport::Lines;

namespace {

const int32_t LampOnFill = rt::RGB(0, 255, 0), LampOnBorder = rt::RGB(0, 192, 0);
const int32_t LampIdleFill = rt::RGB(160, 160, 160), LampIdleBorder = rt::RGB(128, 128, 128);
const int32_t LampErrorFill = rt::RGB(254, 0, 0), LampErrorBorder = rt::RGB(192, 0, 0);

std::pair<int32_t, int32_t> lamp(const InstrumentWindow& w, int index) {
    const auto* shape = w.window->downloadPage->shpStatus[index];
    return {shape->FillColor(), shape->BorderColor()};
}

std::vector<bool> setPageButtons(const InstrumentWindow& w) {
    std::vector<bool> enabled;
    for (int i = 0; i < 3; ++i)
        enabled.push_back(w.window->setPage->cmdOption[i]->isEnabled());
    return enabled;
}

const QString PortLostText =
    "The connection to the instrument's USB serial adapter was lost. The port is opened again "
    "as soon as the adapter is plugged in.";

// The adapter plugged in again at `port`, among the adapters `found`: the instrument connects
// on it within `ticks`, as at the start.
void plugInAgain(InstrumentWindow& w, const std::vector<platform::PortRecord>& found, int port,
                 int ticks) {
    w.rig.finder.ports = found;
    w.rig.serial.openFailure.clear();
    w.rig.serial.onlyPort = port;
    const size_t back = w.statusLines().size();
    ASSERT_TRUE(w.connect(ticks));
    EXPECT_EQ(w.rig.serial.openedPorts.back(), port);
    EXPECT_EQ(w.statusLines(back).back(),
              std::make_pair(QString("QM-73...Connection Successful."), ColorStatusConnected));
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
}

}  // namespace

TEST(LinkEvents, AManualConnectionEnablesItsButtonsAndLightsTheLamp) {
    for (const bool switchR : {false, true}) {
        SCOPED_TRACE(switchR ? "-R" : "no switch");
        InstrumentWindow w(FakeQM73::Typical(),
                           [switchR](testsupport::WindowRig&) { core::SwitchR = switchR; });
        EXPECT_EQ(lamp(w, 1), std::make_pair(LampIdleFill, LampIdleBorder));
        ASSERT_TRUE(w.connect());
        EXPECT_EQ(w.statusLines().back(),
                  std::make_pair(QString("QM-73...Connection Successful."), ColorStatusConnected));
        EXPECT_EQ(lamp(w, 1), std::make_pair(LampOnFill, LampOnBorder));
        std::vector<bool> expected(11, false);
        for (int i : {0, 1, 8})
            expected[i] = true;
        if (switchR) expected[9] = expected[10] = true;
        EXPECT_EQ(w.enabledDownloadButtons(), expected);
        EXPECT_EQ(setPageButtons(w), std::vector<bool>(3, true));
    }
}

TEST(LinkEvents, EveryFifthUnansweredAttemptIsCounted) {
    InstrumentWindow w;
    w.window->uclVY5103.setRetry(30);
    w.rig.serial.engine.faults.assign(12, Fault{Fault::Silence, 0});
    for (int i = 0; i < 400 && !w.window->uclVY5103.Connected(); ++i)
        w.tick();
    ASSERT_TRUE(w.window->uclVY5103.Connected());
    const Lines lines = w.statusLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              std::make_pair(QString("Connect Sequence QM-73...(1)"), ColorStatusProgress));
    EXPECT_EQ(lines[1],
              std::make_pair(QString("Connect Sequence QM-73...(2)"), ColorStatusProgress));
    EXPECT_EQ(lines[2].first, "QM-73...Connection Successful.");
}

TEST(LinkEvents, ALostLineDisablesTheCommandsUntilTheNextConnection) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    w.click(1);  // every button enabled
    w.rig.serial.plugged = false;
    w.tick(2);
    EXPECT_EQ(w.enabledDownloadButtons(), std::vector<bool>(11, false));
    EXPECT_FALSE(w.window->setPage->cmdOption[0]->isEnabled());
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
    EXPECT_EQ(lamp(w, 1), std::make_pair(LampIdleFill, LampIdleBorder));
    for (int i : {2, 3})
        EXPECT_TRUE(w.window->downloadPage->shpStatus[i]->isHidden());
    for (int i : {8, 9})
        EXPECT_TRUE(w.window->downloadPage->lblStatus[i]->isHidden());

    // Plugged in again: connected, the commands back.
    w.rig.serial.plugged = true;
    ASSERT_TRUE(w.connect());
    EXPECT_TRUE(w.enabledDownloadButtons()[0]);
}

TEST(LinkEvents, AUnlockAfterALostLineLeavesTheDownloadButtonsOff) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    // The line drops while the interval trend comes in.
    w.onRequest = [&w](const QString& body) {
        if (body == "DR,R,") w.rig.serial.plugged = false;
    };
    w.click(1);
    w.window->downloadCommands->cmdDown_Click(2);
    EXPECT_FALSE(w.window->uclVY5103.Connected());
    EXPECT_EQ(w.enabledDownloadButtons(), std::vector<bool>(11, false));
    EXPECT_EQ(w.statusLines().back().second, ColorStatusFailed);
}

// A pulled adapter: the download that ran fails and stores nothing, the user is told, and the
// port is looked up and opened again, one attempt per connect interval, until the adapter is
// back, also under another device name; then the instrument connects as at the start.
TEST(LinkEvents, APortLostMidDownloadComesBackWithoutARestart) {
    struct Case {
        const char* name;
        platform::PortRecord replugged;
        int port;
    };
    const std::vector<Case> cases = {
        {"the same device", {"/dev/ttyUSB0", "CP2102", "COM1"}, 1},
        {"another device", {"/dev/ttyUSB1", "CP2102", "COM2"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        ASSERT_TRUE(w.connect());
        w.click(1);  // the instrument read: the log downloads enabled
        const int logHeads = w.rows("Log_Head");
        // The adapter goes while the interval trends are asked for.
        w.onRequest = [&w](const QString& body) {
            if (body != "DR,R,") return;
            w.onRequest = nullptr;
            w.rig.serial.engine.faults.assign(1, Fault{Fault::Late, 5});
            w.rig.finder.ports.clear();
            w.rig.serial.openFailure = "No such device";
            w.rig.serial.fail("/dev/ttyUSB0: Input/output error");
        };
        const size_t from = w.statusLines().size();
        w.click(2);
        w.settle();
        const Lines lines = testsupport::ownLines(w.statusLines(from));
        EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                              std::make_pair(QString("QM-73 Interval Trend Download Failed."),
                                             ColorStatusFailed)) != lines.end());
        EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                              std::make_pair(PortLostText, ColorStatusFailed)) != lines.end());
        EXPECT_EQ(w.rows("Log_Head"), logHeads);
        EXPECT_EQ(lamp(w, 0), std::make_pair(LampErrorFill, LampErrorBorder));
        EXPECT_EQ(lamp(w, 1), std::make_pair(LampIdleFill, LampIdleBorder));
        EXPECT_EQ(w.enabledDownloadButtons(), std::vector<bool>(11, false));
        EXPECT_FALSE(w.rig.serial.portOpen());

        // While the adapter is away the finder is asked once per connect interval, and the log
        // says once that the port cannot be opened.
        w.rig.finder.finds = 0;
        w.tick(10 * comm::uclVyif::ReopenTicks);
        EXPECT_GE(w.rig.finder.finds, 9);
        EXPECT_LE(w.rig.finder.finds, 11);
        w.rig.finder.ports = {{"/dev/ttyUSB9", "CP2102", "COM10"}};
        w.tick(3 * comm::uclVyif::ReopenTicks);
        EXPECT_LE(w.serialLog().count("cannot be opened"), 1);
        EXPECT_FALSE(w.window->uclVY5103.Connected());

        ASSERT_NO_FATAL_FAILURE(
            plugInAgain(w, {c.replugged}, c.port, 3 * comm::uclVyif::ReopenTicks));
        EXPECT_EQ(lamp(w, 1), std::make_pair(LampOnFill, LampOnBorder));
        EXPECT_TRUE(w.enabledDownloadButtons()[0]);
        EXPECT_TRUE(w.serialLog().contains("The serial port is open again."));
        // And the instrument downloads as before.
        w.click(1);
        w.click(2);
        EXPECT_EQ(w.statusTexts().last(), "QM-73 Interval Trend Download Complete.");
        EXPECT_GT(w.rows("Log_Head"), logHeads);
    }
}

// However the adapter went (pulled from under the open port, or in the moment the link had
// closed the port after an unanswered connect attempt), the loss is told in red once, the
// adapter is looked for every connect interval, and its port is opened when it is back, under
// its name or another, also while another adapter of its kind is plugged in: each is tried in
// turn until the instrument answers.
TEST(LinkEvents, TheAdapterComesBackWhicheverWayItWent) {
    using platform::PortRecord;
    const PortRecord other{"/dev/ttyUSB1", "CP2102", "COM2"};
    const PortRecord sameName{"/dev/ttyUSB0", "CP2102", "COM1"};
    const PortRecord newName{"/dev/ttyUSB4", "CP2102", "COM5"};
    struct Case {
        const char* name;
        bool whileClosedByTheLink;
        std::vector<PortRecord> away, back;
        int port;
    };
    const std::vector<Case> cases = {
        {"pulled from the open port, back under a new name beside another adapter",
         false,
         {other},
         {other, newName},
         5},
        {"pulled from the open port, back under a new name listed before another adapter",
         false,
         {other},
         {newName, other},
         5},
        {"pulled while the link had closed the port, back under its name", true, {}, {sameName}, 1},
        {"pulled while the link had closed the port, back under a new name beside another "
         "adapter",
         true,
         {other},
         {other, newName},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        w.rig.serial.otherAdapters = {2};
        const size_t from = w.statusLines().size();
        if (c.whileClosedByTheLink) {
            // The first connect attempt goes unanswered: the link closes the port to open it
            // again at the next tick, and the adapter goes in that moment.
            w.rig.serial.engine.faults.assign(1, Fault{Fault::Silence, 0});
            for (int i = 0; i < 40 && w.rig.serial.portOpen(); ++i)
                w.tick();
            ASSERT_FALSE(w.rig.serial.portOpen());
            w.rig.finder.ports = c.away;
            w.rig.serial.onlyPort = 99;
        } else {
            ASSERT_TRUE(w.connect());
            w.rig.finder.ports = c.away;
            w.rig.serial.onlyPort = 99;
            w.rig.serial.fail("/dev/ttyUSB0: Input/output error");
        }
        w.rig.finder.finds = 0;
        w.tick(10 * comm::uclVyif::ReopenTicks);
        const Lines lines = testsupport::ownLines(w.statusLines(from));
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), std::make_pair(PortLostText, ColorStatusFailed)),
            1);
        // Red while no adapter of the kind is there; green while the other is tried.
        EXPECT_EQ(lamp(w, 0), c.away.empty() ? std::make_pair(LampErrorFill, LampErrorBorder)
                                             : std::make_pair(LampOnFill, LampOnBorder));
        EXPECT_GE(w.rig.finder.finds, 4);
        EXPECT_LE(w.rig.finder.finds, 11);
        EXPECT_FALSE(w.window->uclVY5103.Connected());
        EXPECT_LE(w.serialLog().count("cannot be opened"), 1);

        ASSERT_NO_FATAL_FAILURE(plugInAgain(w, c.back, c.port, 4 * comm::uclVyif::ReopenTicks));
        EXPECT_FALSE(w.window->uclVY5103.PortLostState());
        // Once there, it stays: no more look-ups, no other adapter tried.
        const size_t openings = w.rig.serial.openedPorts.size();
        w.tick(3 * comm::uclVyif::ReopenTicks);
        EXPECT_EQ(w.rig.serial.openedPorts.size(), openings);
        EXPECT_TRUE(w.window->uclVY5103.Connected());
    }
}

// At the start the program opens only adapters of the instrument's kind, each with the
// instrument's line settings, and keeps the one where the instrument answers: never a device at
// a default port number (here a device of another kind at port 1, which would open), never a
// lone adapter of the kind on which nothing answers, while the instrument's own is plugged in
// beside it. With none the user is told so; with several, that they are tried in turn, once.
TEST(LinkEvents, OnlyAdaptersOfTheKindAreOpenedAndTheOneWhereTheInstrumentAnswersIsKept) {
    using platform::PortRecord;
    const PortRecord other{"/dev/ttyUSB1", "CP2102", "COM2"};
    const PortRecord instrument{"/dev/ttyUSB4", "CP2102", "COM5"};
    const QString None =
        "No USB serial adapter of the QM-73's kind is plugged in. The program keeps looking for "
        "one and connects once the instrument answers on it.";
    enum Device { LinesOff, LinesOn };
    const struct {
        const char* name;
        std::vector<PortRecord> atStart, later;
        std::map<int, Device> foreign;  // devices with no instrument behind them
    } cases[] = {
        {"none at the start, a device of another kind at port 1",
         {},
         {instrument},
         {{1, LinesOff}}},
        {"none at the start, a device of another kind at port 1 with its lines on",
         {},
         {instrument},
         {{1, LinesOn}}},
        {"two at the start, the instrument behind the second",
         {other, instrument},
         {other, instrument},
         {{1, LinesOn}, {2, LinesOff}}},
        {"two at the start, the instrument behind the first",
         {instrument, other},
         {instrument, other},
         {{1, LinesOn}, {2, LinesOn}}},
        {"two at the start, the other's lines on",
         {other, instrument},
         {other, instrument},
         {{2, LinesOn}}},
        {"a lone other adapter at the start, the instrument's plugged in beside it",
         {other},
         {other, instrument},
         {{1, LinesOn}, {2, LinesOff}}},
        {"a lone other adapter with its lines on, the instrument's plugged in beside it",
         {other},
         {other, instrument},
         {{2, LinesOn}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool instrumentAtStart =
            std::any_of(c.atStart.begin(), c.atStart.end(),
                        [&](const PortRecord& r) { return r.portName == instrument.portName; });
        InstrumentWindow w(FakeQM73::Typical(), [&](testsupport::WindowRig& rig) {
            rig.finder.ports = c.atStart;
            for (const auto& [port, device] : c.foreign)
                (device == LinesOn ? rig.serial.linesOnDevices : rig.serial.otherAdapters)
                    .insert(port);
            rig.serial.onlyPort = instrumentAtStart ? 5 : 99;
        });
        const Lines start = w.statusLines();
        if (c.atStart.empty()) {
            ASSERT_FALSE(start.empty());
            EXPECT_EQ(start[0], std::make_pair(None, ColorStatusFailed));
            EXPECT_EQ(lamp(w, 0), std::make_pair(LampErrorFill, LampErrorBorder));
        } else {
            EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
        }
        w.tick(3 * comm::uclVyif::ReopenTicks);
        w.rig.finder.ports = c.later;
        w.rig.serial.onlyPort = 5;
        ASSERT_TRUE(w.connect(8 * comm::uclVyif::ReopenTicks));
        EXPECT_EQ(w.rig.serial.commPort(), 5);
        EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
        EXPECT_EQ(core::IrCommNum, 5);
        // Nothing reached a device that is no adapter of the kind; every opening had the
        // instrument's line settings.
        EXPECT_EQ(std::count(w.rig.serial.openedPorts.begin(), w.rig.serial.openedPorts.end(), 1),
                  0);
        EXPECT_EQ(w.rig.serial.writtenTo[1], 0);
        for (const QString& settings : w.rig.serial.openedSettings)
            EXPECT_EQ(settings, "921600,n,8,1");
        // Once there it stays.
        const size_t openings = w.rig.serial.openedPorts.size();
        w.tick(5 * comm::uclVyif::ReopenTicks);
        EXPECT_EQ(w.rig.serial.openedPorts.size(), openings);
        EXPECT_TRUE(w.window->uclVY5103.Connected());

        const Lines lines = w.statusLines();
        const auto count = [&lines](const QString& head) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&head](const auto& line) { return line.first.startsWith(head); });
        };
        EXPECT_EQ(count("More than one USB serial"), c.later.size() > 1 ? 1 : 0);
        EXPECT_EQ(count("No USB serial adapter"), c.atStart.empty() ? 1 : 0);
        EXPECT_EQ(count("No single"), 0);
        EXPECT_LE(count("QM-73 No Response."), 1);
        // No loss was told: nothing had been lost.
        EXPECT_EQ(count("The connection to the instrument's USB"), 0);
        // The box of several adapters comes only for several at the start.
        EXPECT_EQ(w.rig.dialogs.messages.size(), c.atStart.size() > 1 ? 1u : 0u);
    }
}

// After a loss the adapter plugged back with the detector switched off (its lines on, nothing
// answering) is tried at pauses that grow to about a minute: over ten minutes the loss and
// "No Response" are told once each, the connect requests stay few, and the port lamp shows the
// adapter there. When the detector is switched on it connects within the longest pause.
TEST(LinkEvents, AnAdapterWhereNothingAnswersDoesNotFloodTheStatusLog) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    const size_t from = w.statusLines().size();
    w.rig.serial.fail("/dev/ttyUSB0: Input/output error");
    w.rig.finder.ports.clear();
    w.rig.serial.onlyPort = 99;
    w.tick(2 * comm::uclVyif::ReopenTicks);
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampErrorFill, LampErrorBorder));
    w.rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"}};
    w.rig.serial.onlyPort = 1;
    w.rig.serial.linesOnDevices = {1};
    const qint64 written = w.rig.serial.writtenTo[1];
    const qsizetype serialLog = w.serialLog().size();
    w.tick(6000);
    // The instrument's own lines ("No Response") included.
    const Lines lines = w.statusLines(from);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), std::make_pair(PortLostText, ColorStatusFailed)), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.first.startsWith("QM-73 No Response."); }),
              1);
    EXPECT_LE(lines.size(), 3u);
    // Fourteen bytes a connect request: at most a few dozen in ten minutes.
    EXPECT_LE((w.rig.serial.writtenTo[1] - written) / 14, 60);
    EXPECT_LE(w.serialLog().size() - serialLog, 20000);
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));

    w.rig.serial.linesOnDevices.clear();
    ASSERT_TRUE(w.connect(comm::PortKeeper::LongestPauseTicks + 5 * comm::uclVyif::ReopenTicks));
    EXPECT_EQ(lamp(w, 1), std::make_pair(LampOnFill, LampOnBorder));
}

// Two cradles stay plugged in and the instrument is moved from one to the other: it connects in
// the other within a few connect intervals, whether the cradle it left drops its lines or keeps
// them on; nothing is told lost, since no adapter went.
TEST(LinkEvents, TheInstrumentMovedToTheOtherCradleConnectsThere) {
    for (const bool linesStayOn : {false, true}) {
        SCOPED_TRACE(linesStayOn ? "the cradle left keeps its lines on" : "its lines drop");
        InstrumentWindow w(FakeQM73::Typical(), [](testsupport::WindowRig& rig) {
            rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"},
                                {"/dev/ttyUSB1", "CP2102", "COM2"}};
            rig.serial.otherAdapters = {2};
        });
        ASSERT_TRUE(w.connect(4 * comm::uclVyif::ReopenTicks));
        ASSERT_EQ(w.rig.serial.commPort(), 1);
        const size_t from = w.statusLines().size();

        w.rig.serial.otherAdapters.clear();
        (linesStayOn ? w.rig.serial.linesOnDevices : w.rig.serial.otherAdapters).insert(1);
        int ticks = 0;
        for (; ticks < 12 * comm::uclVyif::ReopenTicks &&
               !(w.window->uclVY5103.Connected() && w.rig.serial.commPort() == 2);
             ++ticks)
            w.tick();
        w.settle();
        ASSERT_EQ(w.rig.serial.commPort(), 2);
        ASSERT_TRUE(w.window->uclVY5103.Connected());
        EXPECT_LE(ticks, 8 * comm::uclVyif::ReopenTicks);
        const Lines lines = w.statusLines(from);
        EXPECT_EQ(lines.back(),
                  std::make_pair(QString("QM-73...Connection Successful."), ColorStatusConnected));
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.first.startsWith("The connection to the instrument's USB");
        }));
        EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
        EXPECT_EQ(lamp(w, 1), std::make_pair(LampOnFill, LampOnBorder));
    }
}

// An adapter of the instrument's kind whose lines are on but where nothing answers has failed
// its trials and waits for the next one; the instrument's own adapter beside it is pulled. The
// loss is told once, and the port lamp then shows the adapter still plugged in, as it did at
// the start, not the loss until the other adapter's next trial.
TEST(LinkEvents, ThePortLampShowsAnAdapterOfTheKindStillPluggedInAfterALoss) {
    using platform::PortRecord;
    const PortRecord other{"/dev/ttyUSB1", "CP2102", "COM2"};
    const PortRecord instrument{"/dev/ttyUSB0", "CP2102", "COM1"};
    InstrumentWindow w(FakeQM73::Typical(), [&](testsupport::WindowRig& rig) {
        rig.finder.ports = {other};
        rig.serial.linesOnDevices = {2};
        rig.serial.onlyPort = 99;
    });
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
    // Its trials fail until it waits the longest pause between them.
    w.tick(3000);
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
    w.rig.finder.ports = {other, instrument};
    w.rig.serial.onlyPort = 1;
    ASSERT_TRUE(w.connect(comm::PortKeeper::LongestTrialTicks + 4 * comm::uclVyif::ReopenTicks));
    ASSERT_EQ(w.rig.serial.commPort(), 1);

    const size_t from = w.statusLines().size();
    w.rig.finder.ports = {other};
    w.rig.serial.onlyPort = 99;
    w.rig.serial.fail("/dev/ttyUSB0: Input/output error");
    w.tick(2 * comm::uclVyif::ReopenTicks);
    const Lines lines = testsupport::ownLines(w.statusLines(from));
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), std::make_pair(PortLostText, ColorStatusFailed)), 1);
    EXPECT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder));
    EXPECT_EQ(lamp(w, 1), std::make_pair(LampIdleFill, LampIdleBorder));
    // And stays so while the other adapter waits for its trials and fails them.
    for (int i = 0; i < comm::PortKeeper::LongestPauseTicks + 100; ++i) {
        w.tick();
        ASSERT_EQ(lamp(w, 0), std::make_pair(LampOnFill, LampOnBorder)) << i;
    }
    EXPECT_FALSE(w.window->uclVY5103.Connected());
}

// Two adapters of the instrument's kind at the start, the instrument behind the second: the
// first one's trial fails (its lines on and nothing answering, or pulled out while on trial)
// and adds no line; the instrument connects on the other. The loss line belongs to a port on
// which the instrument answered.
TEST(LinkEvents, AFailedTrialOfAnotherAdapterAddsNoLine) {
    using platform::PortRecord;
    const PortRecord foreign{"/dev/ttyUSB0", "CP2102", "COM1"};
    const PortRecord instrument{"/dev/ttyUSB1", "CP2102", "COM2"};
    for (const bool pulled : {false, true}) {
        SCOPED_TRACE(pulled ? "pulled out while on trial" : "nothing answers");
        InstrumentWindow w(FakeQM73::Typical(), [&](testsupport::WindowRig& rig) {
            rig.finder.ports = {foreign, instrument};
            rig.serial.linesOnDevices = {1};
        });
        if (pulled) {
            for (int i = 0; i < 50 && !(w.rig.serial.portOpen() && w.rig.serial.commPort() == 1);
                 ++i)
                w.tick();
            ASSERT_EQ(w.rig.serial.commPort(), 1);
            w.rig.finder.ports = {instrument};
            w.rig.serial.fail("/dev/ttyUSB0: Input/output error");
        }
        ASSERT_TRUE(
            w.connect(comm::PortKeeper::LongestTrialTicks + 6 * comm::uclVyif::ReopenTicks));
        ASSERT_EQ(w.rig.serial.commPort(), 2);
        w.tick(3);
        // Neither a red line nor the instrument's "No Response" (in a colour of its own) nor a
        // loss.
        QStringList told;
        for (const auto& [line, colour] : w.statusLines())
            if (colour == ColorStatusFailed || line.startsWith("QM-73 No Response.") ||
                line == PortLostText)
                told << line;
        EXPECT_EQ(told, QStringList()) << told.join('\n').toStdString();
        EXPECT_EQ(w.statusTexts().last(), "QM-73...Connection Successful.");

        // The instrument's own adapter pulled out: that loss is told.
        const size_t from = w.statusLines().size();
        w.rig.finder.ports.clear();
        w.rig.serial.fail("/dev/ttyUSB1: Input/output error");
        w.tick(2 * comm::uclVyif::ReopenTicks);
        const Lines lines = testsupport::ownLines(w.statusLines(from));
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), std::make_pair(PortLostText, ColorStatusFailed)),
            1);
    }
}

TEST(LinkEvents, OnlyTheInfraredPortErrorsThatStopTheProgramAreShown) {
    for (const int code : {10048, 10060, 10049}) {
        SCOPED_TRACE(code);
        InstrumentWindow w;
        const auto portLamp = lamp(w, 0);
        w.rig.infrared.detail = code;
        w.rig.infrared.raiseEvent(platform::InfraredPort::SocketError);
        w.settle();
        const bool shown = code != 10049;
        if (shown) {
            EXPECT_EQ(w.statusLines().back(),
                      std::make_pair(QString("Cominucation Ports Error. Restart this program."),
                                     ColorStatusFailed));
            EXPECT_EQ(lamp(w, 0), std::make_pair(LampErrorFill, LampErrorBorder));
            EXPECT_EQ(lamp(w, 1), std::make_pair(LampIdleFill, LampIdleBorder));
            ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
            EXPECT_EQ(w.rig.dialogs.messages[0].text,
                      "Cominucation Ports Error. Restart this program.");
            EXPECT_EQ(w.rig.dialogs.messages[0].title, "Port Error.");
            EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::None);
            EXPECT_EQ(w.rig.dialogs.messages[0].buttons, platform::MsgButtons::OK);
        } else {
            EXPECT_TRUE(w.statusLines().empty());
            EXPECT_EQ(lamp(w, 0), portLamp);
            EXPECT_TRUE(w.rig.dialogs.messages.empty());
        }
    }
}

TEST(LinkEvents, LiveReadingsOfGasesThatAreOffAreNoValue) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    w.click(1);
    download::LinkEvents& events = *w.window->linkEvents;
    // The typical instrument has only gases 3 and 4; the reading of gas 0 is sent as 0.
    ASSERT_FALSE(w.window->instrument().GasEnabled(0));
    ASSERT_TRUE(w.window->instrument().GasEnabled(3));
    events.ReadingArrived = false;
    w.window->uclVY5103.tmrDenst_Timer();
    w.tick(2);
    EXPECT_TRUE(events.ReadingArrived);
    for (int gas : {0, 1, 2, 5})
        EXPECT_EQ(events.LiveReadings[gas], -101.0f) << gas;
    EXPECT_NE(events.LiveReadings[3], -101.0f);
    EXPECT_TRUE(w.rig.serial.engine.requests.contains("DN,R,"));
}

TEST(LinkEvents, TheDumpListsProgressIsShownInTheProgressWindow) {
    InstrumentWindow w;
    w.window->frmUpload->Show(1);
    w.window->frmUpload->cmdUpload->click();
    EXPECT_EQ(w.window->frmUpload->lblUpload->text(), "Now Cancel Processing");
    emit w.window->uclVY5103.DumpMessage("Block 3/40");
    EXPECT_EQ(w.window->frmUpload->lblUpload->text(), "Block 3/40");
    w.window->frmUpload->Unload();
}
