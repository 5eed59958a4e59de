#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <vector>

#include "link/AnswerKeys.h"
#include "link/Exchange.h"
#include "link/Frame.h"
#include "link/LiveReadings.h"
#include "tests/link/StepPump.h"

// The live readings alone, on an exchange whose frames go nowhere: when a poll goes out, that
// no second one follows while it waits, and that only its own request is given up.

using comm::Exchange;
using comm::LiveReadings;

namespace {

struct Rig {
    std::vector<QString> sent;
    QStringList log;
    bool connected = true;
    int restarted = 0, seconds = 0;
    testsupport::StepPump pump;
    Exchange exchange{{[this](const QString& frame, bool) { sent.push_back(frame); },
                       [](const QString&) {}, [] { return true; }, [] { return int64_t(1); },
                       [] {}}};
    LiveReadings live{exchange,
                      {[this](const QString& line) { log << line; }, [this] { return connected; },
                       [this] { ++restarted; }, [this] { ++seconds; }}};

    Rig() {
        exchange.setPump(&pump);
        exchange.setRetries(3);
    }
    // What the poll's answer does to the exchange (the intake ends it done).
    void answered() { exchange.setStatus(Exchange::StatusDone); }
};

const QString poll = comm::BuildFrame(comm::keys::LiveReadings.request(), comm::EOT);

// A poll goes out only while connected and while no other request waits for its answer.
struct PollCase {
    const char* name;
    bool connected;
    int32_t status;
    bool sent;
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class LivePoll : public ::testing::TestWithParam<PollCase> {};

TEST_P(LivePoll, GoesOutOnlyOnAFreeConnectedLink) {
    const PollCase& c = GetParam();
    Rig rig;
    rig.connected = c.connected;
    rig.exchange.setStatus(c.status);
    rig.exchange.setRetries(3);
    rig.exchange.resetRetries();
    ASSERT_TRUE(rig.exchange.countRetry());
    rig.live.poll();
    if (c.sent) {
        ASSERT_EQ(rig.sent.size(), 1u);
        EXPECT_EQ(rig.sent[0], poll);
        EXPECT_EQ(rig.exchange.status(), Exchange::StatusSingleRead);
        // The poll is asked with its retries counted anew.
        EXPECT_EQ(rig.exchange.retryCount(), 0);
    } else {
        EXPECT_TRUE(rig.sent.empty());
        EXPECT_EQ(rig.exchange.status(), c.status);
        EXPECT_EQ(rig.exchange.retryCount(), 1);
    }
    EXPECT_TRUE(rig.log.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    States, LivePoll,
    ::testing::Values(PollCase{"Idle", true, Exchange::StatusIdle, true},
                      PollCase{"AfterADoneRequest", true, Exchange::StatusDone, true},
                      PollCase{"NotConnected", false, Exchange::StatusIdle, false},
                      PollCase{"AReadWaits", true, Exchange::StatusSingleRead, false},
                      PollCase{"ADownloadWaits", true, Exchange::StatusMultiRead, false},
                      PollCase{"AWriteWaits", true, Exchange::StatusWrite, false},
                      PollCase{"AFailedOne", true, Exchange::StatusFailed, false},
                      PollCase{"NothingYet", true, Exchange::StatusNone, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A poll unanswered by the next second is logged and given up; no second poll goes out in that
// second, and the one after asks again.
TEST(LiveReadingsAlone, AnUnansweredPollIsGivenUpBeforeTheNextGoesOut) {
    Rig rig;
    rig.exchange.setStatus(Exchange::StatusIdle);
    rig.live.poll();
    ASSERT_EQ(rig.sent.size(), 1u);
    rig.live.poll();
    EXPECT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusIdle);
    EXPECT_EQ(rig.log.size(), 1);
    rig.live.poll();
    EXPECT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusSingleRead);
    // Answered in time, the next second polls at once.
    rig.answered();
    rig.live.poll();
    EXPECT_EQ(rig.sent.size(), 3u);
    EXPECT_EQ(rig.log.size(), 1);
}

// A read of an operation holds the exchange as the poll does; the clock never gives it up.
TEST(LiveReadingsAlone, AnOperationsReadIsNeverGivenUp) {
    Rig rig;
    rig.exchange.setStatus(Exchange::StatusSingleRead);
    for (int i = 0; i < 3; ++i)
        rig.live.poll();
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusSingleRead);
    EXPECT_TRUE(rig.log.isEmpty());
}

// Once the poll is answered, a read of an operation that starts within the same second is the
// operation's: the next second neither gives it up nor logs it as the poll's time-out.
TEST(LiveReadingsAlone, AReadStartedAfterAnAnsweredPollIsNotGivenUp) {
    Rig rig;
    rig.exchange.setStatus(Exchange::StatusIdle);
    rig.live.poll();
    rig.answered();
    // An operation's read goes out within the same second.
    rig.exchange.setStatus(Exchange::StatusSingleRead);
    rig.exchange.send(comm::BuildFrame("GS,R,", comm::EOT), true);
    rig.live.poll();
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusSingleRead);
    EXPECT_TRUE(rig.log.isEmpty());
}

// Starting restarts the connect wait; stopping waits for the poll that is out, and only for it.
TEST(LiveReadingsAlone, StoppingWaitsForThePollOut) {
    Rig rig;
    rig.live.setRunning(true);
    EXPECT_TRUE(rig.live.running());
    EXPECT_EQ(rig.restarted, 1);
    rig.live.setRunning(true);
    EXPECT_EQ(rig.restarted, 1);
    rig.exchange.setStatus(Exchange::StatusIdle);
    rig.live.poll();
    rig.pump.step = [&] {
        if (rig.pump.passes == 3) rig.answered();
    };
    rig.live.setRunning(false);
    EXPECT_FALSE(rig.live.running());
    EXPECT_EQ(rig.pump.passes, 3);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusDone);
    EXPECT_EQ(rig.sent.size(), 1u);

    // Stopped with an operation's read out: nothing to wait for.
    Rig other;
    other.live.setRunning(true);
    other.exchange.setStatus(Exchange::StatusSingleRead);
    other.live.setRunning(false);
    EXPECT_FALSE(other.live.running());
    EXPECT_EQ(other.pump.passes, 0);
}

}  // namespace
