#include <gtest/gtest.h>

#include "link/Frame.h"
#include "tests/link/LinkRig.h"

using comm::uclVyif;
using testsupport::Fault;
using testsupport::LinkRig;

namespace {

constexpr int Interval = uclVyif::ReopenTicks;

// The link with a search for its adapter: `plugged` lists the port numbers of the adapters of
// the instrument's kind plugged in now, as the finder would give them.
struct SearchRig : LinkRig {
    std::vector<int> plugged = {1};
    int lookUps = 0;
    QStringList lost;
    int reopened = 0;

    SearchRig() {
        port.setCommPort(1);
        link.setPortSearch({[this] {
                                ++lookUps;
                                return plugged;
                            },
                            [this](int number) { port.setCommPort(number); }});
        QObject::connect(&link, &uclVyif::PortLost, [this](const QString& r) { lost << r; });
        QObject::connect(&link, &uclVyif::PortReopened, [this] { ++reopened; });
    }
    // The instrument's adapter goes: it is no longer listed and no longer opens.
    void pull(const std::vector<int>& stillPlugged = {}) {
        plugged = stillPlugged;
        port.onlyPort = 99;
    }
    // It is back at `number`.
    void plugIn(const std::vector<int>& nowPlugged, int number) {
        plugged = nowPlugged;
        port.onlyPort = number;
    }
    bool tickUntilConnected(int limit) {
        for (int i = 0; i < limit && !link.Connected(); ++i)
            tick();
        return link.Connected();
    }
};

}  // namespace

// A connect attempt without an answer closes the port on purpose and opens it at the next tick.
// An adapter pulled in that moment is a lost port like any other: told once, looked for once
// per connect interval, and opened when it is back under another name.
TEST(PortKeeper, AnAdapterPulledWhileTheLinkHadClosedItsPortIsLookedForUntilItIsBack) {
    SearchRig rig;
    rig.port.engine.faults.assign(1, Fault{Fault::Silence, 0});
    rig.link.setPortOpen(true);
    for (int i = 0; i < 40 && rig.port.portOpen(); ++i)
        rig.tick();
    ASSERT_FALSE(rig.port.portOpen());
    ASSERT_EQ(rig.link.LinkState(), uclVyif::LinkReopen);

    rig.pull();
    rig.tick();
    EXPECT_EQ(rig.lost, QStringList{"No such device"});
    EXPECT_EQ(rig.commLost, 1);
    EXPECT_EQ(rig.link.LinkState(), uclVyif::LinkNone);
    EXPECT_TRUE(rig.link.PortLostState());
    rig.lookUps = 0;
    rig.tick(10 * Interval);
    EXPECT_GE(rig.lookUps, 9);
    EXPECT_LE(rig.lookUps, 11);
    // Told once; no connect attempts go to the closed port meanwhile.
    EXPECT_EQ(rig.lost.size(), 1);
    EXPECT_TRUE(rig.alarmMessages.isEmpty());
    EXPECT_EQ(rig.port.engine.requests.size(), 1);
    EXPECT_EQ(rig.logLines().filter("The serial port was lost: No such device").size(), 1);

    rig.plugIn({4}, 4);
    ASSERT_TRUE(rig.tickUntilConnected(2 * Interval));
    EXPECT_EQ(rig.port.openedPorts.back(), 4);
    EXPECT_EQ(rig.reopened, 1);
    EXPECT_FALSE(rig.link.PortLostState());
    EXPECT_EQ(rig.logLines().filter("The serial port is open again").size(), 1);
}

// With other adapters of the instrument's kind plugged in, each found is tried in turn; the one
// where the instrument answers is kept. An adapter whose lines stay off is asked nothing and
// stays open while it is the only one; one whose lines are on but which never answers is closed
// after its trial and tried again only after a pause.
TEST(PortKeeper, AdaptersOfTheSameKindAreTriedInTurnUntilTheInstrumentAnswers) {
    const struct {
        const char* name;
        std::vector<int> back;
        bool otherLinesOn;
    } cases[] = {{"the other listed first", {2, 5}, false},
                 {"the instrument's listed first", {5, 2}, false},
                 {"the other, its lines on, listed first", {2, 5}, true},
                 {"the instrument's listed first, the other's lines on", {5, 2}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRig rig;
        if (c.otherLinesOn)
            rig.port.linesOnDevices = {2};
        else
            rig.port.otherAdapters = {2};
        rig.connect();
        ASSERT_TRUE(rig.link.Connected());

        rig.pull({2});
        rig.port.fail("/dev/ttyUSB0: Input/output error");
        rig.tick(6 * Interval);
        EXPECT_EQ(rig.lost, QStringList{"/dev/ttyUSB0: Input/output error"});
        EXPECT_GE(std::count(rig.port.openedPorts.begin(), rig.port.openedPorts.end(), 2), 1);
        EXPECT_TRUE(rig.link.PortLostState());
        EXPECT_EQ(rig.reopened, 0);
        // Asked only when its lines are on, and then told once that nothing answers.
        EXPECT_EQ(rig.port.writtenTo[2] > 0, c.otherLinesOn);
        EXPECT_EQ(rig.alarmMessages.size(), c.otherLinesOn ? 1 : 0);

        rig.plugIn(c.back, 5);
        ASSERT_TRUE(rig.tickUntilConnected(4 * Interval));
        EXPECT_EQ(rig.port.commPort(), 5);
        EXPECT_EQ(rig.reopened, 1);
        EXPECT_EQ(rig.lost.size(), 1);
        EXPECT_FALSE(rig.link.PortLostState());
        const size_t openings = rig.port.openedPorts.size();
        rig.tick(3 * Interval);
        EXPECT_EQ(rig.port.openedPorts.size(), openings);
        EXPECT_TRUE(rig.link.Connected());
    }
}

// With no adapter plugged in nothing is opened, under no number; the adapters are looked up
// once per interval, and the instrument connects on the one plugged in. A port the host
// closes is looked for no more.
TEST(PortKeeper, NothingIsOpenedWithoutAnAdapterAndAPortClosedByTheHostIsNotLookedFor) {
    SearchRig rig;
    rig.pull();
    rig.port.onlyPort = 0;  // any number would open
    rig.link.setPortOpen(true);
    EXPECT_FALSE(rig.link.PortOpen());
    EXPECT_FALSE(rig.link.PortThere());
    EXPECT_EQ(rig.link.LastOpenError(), "");
    rig.tick(3 * Interval);
    EXPECT_EQ(rig.port.opens, 0);
    EXPECT_TRUE(rig.lost.isEmpty());
    EXPECT_GE(rig.lookUps, 3);
    rig.plugIn({3}, 3);
    ASSERT_TRUE(rig.tickUntilConnected(2 * Interval));
    EXPECT_EQ(rig.port.openedPorts, std::vector<int>{3});
    EXPECT_TRUE(rig.link.PortThere());
    // Nothing had been lost: nothing is told back.
    EXPECT_EQ(rig.reopened, 0);

    rig.link.setPortOpen(false);
    EXPECT_FALSE(rig.link.PortLostState());
    rig.lookUps = 0;
    const int opens = rig.port.opens;
    rig.tick(3 * Interval);
    EXPECT_EQ(rig.lookUps, 0);
    EXPECT_EQ(rig.port.opens, opens);
}

// An adapter whose lines are on but where nothing answers (the cradle with the detector switched
// off, a device of another kind) is tried at pauses that grow to about a minute: the connect
// requests stay few, "No Response" is told once, and the adapter counts as there all along.
// Once the detector is switched on it connects within the longest pause.
TEST(PortKeeper, AnAdapterWhereNothingAnswersIsTriedAtGrowingPausesAndToldOnce) {
    SearchRig rig;
    rig.port.linesOnDevices = {1};
    QList<bool> presence;
    QObject::connect(&rig.link, &uclVyif::PortPresence, [&](bool there) { presence << there; });
    rig.link.setPortOpen(true);
    constexpr int TenMinutes = 6000;
    rig.tick(TenMinutes);
    EXPECT_EQ(rig.alarmMessages, QStringList{"QM-73 No Response. Check Port,Cable And Power.\r\n"});
    const auto openings = std::count(rig.port.openedPorts.begin(), rig.port.openedPorts.end(), 1);
    // A trial is one connect sequence: its openings are those of its attempts.
    const qint64 requests =
        rig.port.writtenTo[1] / comm::FrameBytes(comm::BuildFrame("RC,R,", comm::EOT)).size();
    EXPECT_LE(requests, 3 * 20);
    EXPECT_GE(openings, 10);
    EXPECT_TRUE(rig.link.PortThere());
    EXPECT_FALSE(presence.contains(false));
    EXPECT_LE(rig.logLines().size(), 400);

    rig.port.linesOnDevices.clear();  // the detector is switched on
    ASSERT_TRUE(rig.tickUntilConnected(comm::PortKeeper::LongestPauseTicks + 4 * Interval));
    EXPECT_EQ(rig.alarmMessages.size(), 1);
}

// Two cradles stay plugged in; the instrument is taken from the one it answered in and set in
// the other: the kept port gives way and the instrument connects there within a few intervals.
TEST(PortKeeper, TheInstrumentMovedToTheOtherPresentAdapterConnectsThere) {
    for (const bool otherLinesOn : {false, true}) {
        SCOPED_TRACE(otherLinesOn ? "the empty cradle's lines on" : "its lines off");
        SearchRig rig;
        rig.plugged = {1, 2};
        rig.port.otherAdapters = {2};
        rig.link.setPortOpen(true);
        ASSERT_TRUE(rig.tickUntilConnected(4 * Interval));
        EXPECT_EQ(rig.port.commPort(), 1);

        rig.port.otherAdapters.clear();
        if (otherLinesOn)
            rig.port.linesOnDevices = {1};
        else
            rig.port.otherAdapters = {1};
        rig.tick(2);
        if (!otherLinesOn) {
            EXPECT_FALSE(rig.link.Connected());
        }
        int ticks = 0;
        for (; ticks < 10 * Interval && !(rig.link.Connected() && rig.port.commPort() == 2);
             ++ticks)
            rig.tick();
        ASSERT_TRUE(rig.link.Connected() && rig.port.commPort() == 2);
        EXPECT_LE(ticks, 8 * Interval);
        EXPECT_TRUE(rig.lost.isEmpty());
        EXPECT_LE(rig.alarmMessages.size(), 1);
    }
}

// A loss is told once until the instrument answers again: the adapter found by the search that
// goes away before the instrument answers on it is no second loss; one after the instrument
// answered again is.
TEST(PortKeeper, ALossDuringATrialIsNotToldAgain) {
    SearchRig rig;
    rig.connect();
    ASSERT_TRUE(rig.link.Connected());
    rig.pull();
    rig.port.fail("/dev/ttyUSB0: Input/output error");
    rig.tick(2 * Interval);
    ASSERT_EQ(rig.lost.size(), 1);
    EXPECT_FALSE(rig.link.PortThere());

    // An adapter comes, quiet (its lines off): it is on trial; and goes again.
    rig.port.otherAdapters = {4};
    rig.plugIn({4}, 4);
    rig.tick(2 * Interval);
    ASSERT_TRUE(rig.port.portOpen());
    EXPECT_TRUE(rig.link.PortThere());
    rig.pull();
    rig.port.fail("/dev/ttyUSB3: Input/output error");
    rig.tick(2 * Interval);
    EXPECT_EQ(rig.lost.size(), 1);
    EXPECT_FALSE(rig.link.PortThere());
    EXPECT_EQ(rig.logLines().filter("The serial port was lost").size(), 2);

    rig.plugIn({5}, 5);
    ASSERT_TRUE(rig.tickUntilConnected(3 * Interval));
    EXPECT_EQ(rig.reopened, 1);
    rig.pull();
    rig.port.fail("/dev/ttyUSB4: Input/output error");
    rig.tick(2);
    EXPECT_EQ(rig.lost.size(), 2);
}

// A trial that fails beside another adapter of the kind not yet tried is no news: neither "No
// Response" nor a loss is told while the instrument may answer on the other. Once every adapter
// has failed its trial, "No Response" is told once; and the loss of the port on which the
// instrument answered is told.
TEST(PortKeeper, AFailedTrialBesideAnotherAdapterIsNoNews) {
    const struct {
        const char* name;
        bool pulled;  // the first adapter goes while on trial; else nothing answers there
    } cases[] = {{"nothing answers", false}, {"pulled out while on trial", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRig rig;
        rig.plugged = {1, 2};
        rig.port.linesOnDevices = {1};
        rig.link.setPortOpen(true);
        if (c.pulled) {
            ASSERT_TRUE(rig.port.portOpen());
            ASSERT_EQ(rig.port.commPort(), 1);
            rig.tick(3);
            rig.plugged = {2};
            rig.port.fail("/dev/ttyUSB0: Input/output error");
        }
        ASSERT_TRUE(rig.tickUntilConnected(comm::PortKeeper::LongestTrialTicks + 6 * Interval));
        EXPECT_EQ(rig.port.commPort(), 2);
        EXPECT_EQ(rig.alarmMessages, QStringList());
        EXPECT_EQ(rig.lost, QStringList());

        rig.plugged.clear();
        rig.port.onlyPort = 99;
        rig.port.fail("/dev/ttyUSB1: Input/output error");
        rig.tick(2 * Interval);
        EXPECT_EQ(rig.lost.size(), 1);
    }
    // With the detector switched off in both cradles every trial fails: told once.
    SearchRig rig;
    rig.plugged = {1, 2};
    rig.port.linesOnDevices = {1, 2};
    rig.link.setPortOpen(true);
    rig.tick(3000);
    EXPECT_EQ(rig.alarmMessages, QStringList{"QM-73 No Response. Check Port,Cable And Power.\r\n"});
}
