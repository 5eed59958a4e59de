#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <vector>

#include "link/Exchange.h"
#include "link/Frame.h"
#include "tests/link/StepPump.h"

// The exchange alone, without a link or a port: what it puts on the line and when, counted in
// ticks; how its wait ends; and the polls that confirm a service.

using comm::Exchange;

namespace {

struct Sent {
    QString frame;
    bool first;
    int64_t tick;
};

struct Rig {
    std::vector<Sent> sent;
    QStringList log;
    bool ready = true;
    int64_t connection = 1;
    int reasked = 0;
    testsupport::StepPump pump;
    Exchange exchange{{[this](const QString& frame, bool first) {
                           sent.push_back({frame, first, exchange.ticks()});
                       },
                       [this](const QString& line) { log << line; }, [this] { return ready; },
                       [this] { return connection; }, [this] { ++reasked; }}};

    Rig() { exchange.setPump(&pump); }
    // One link tick on a connected link.
    void tick() {
        exchange.clockTick();
        exchange.timeOutTick();
    }
};

QString request(const char* body) {
    return comm::BuildFrame(QString::fromLatin1(body), comm::EOT);
}

// A late answer is asked for again once per time-out (the time-out armed anew by each send),
// the retries counted, and once they are spent the request fails at the next time-out.
struct TimeOutCase {
    const char* name;
    int32_t status;
    QString frame;  // the last frame sent
    QString retry;  // what the first retry puts on the line
    int32_t finalStatus;
};

void PrintTo(const TimeOutCase& c, std::ostream* os) {
    *os << c.name;
}

class ExchangeTimeOut : public ::testing::TestWithParam<TimeOutCase> {};

TEST_P(ExchangeTimeOut, AsksAgainEachTimeOutUntilTheRetriesAreSpent) {
    const TimeOutCase& c = GetParam();
    Rig rig;
    rig.exchange.setTimeoutTicks(3);
    rig.exchange.setRetries(2);
    rig.exchange.send(c.frame, true);
    rig.exchange.setStatus(c.status);
    for (int i = 0; i < 11; ++i)
        rig.tick();
    ASSERT_EQ(rig.sent.size(), 3u);
    // Three ticks of time-out, then the retry on the fourth; its send arms the time-out anew.
    EXPECT_EQ(rig.sent[1].tick, 4);
    EXPECT_EQ(rig.sent[2].tick, 8);
    EXPECT_EQ(rig.sent[1].frame, c.retry);
    EXPECT_FALSE(rig.sent[1].first);
    EXPECT_EQ(rig.exchange.retryCount(), 2);
    EXPECT_EQ(rig.reasked, 2);
    EXPECT_EQ(rig.exchange.status(), c.status);
    rig.tick();
    EXPECT_EQ(rig.exchange.status(), c.finalStatus);
    EXPECT_EQ(rig.sent.size(), 3u);
}

const QString blockAck = comm::BuildFrame(QStringLiteral("IT,R,") + comm::ACK, comm::ETB);

INSTANTIATE_TEST_SUITE_P(
    Requests, ExchangeTimeOut,
    ::testing::Values(TimeOutCase{"Read", Exchange::StatusSingleRead, request("VP,R,"),
                                  request("VP,R,"), Exchange::StatusFailed},
                      TimeOutCase{"Write", Exchange::StatusWrite, request("XC,W,"),
                                  request("XC,W,"), Exchange::StatusFailed},
                      TimeOutCase{"LongRead", Exchange::StatusMultiRead, request("IT,R,"),
                                  request("IT,R,"), Exchange::StatusFailed},
                      TimeOutCase{"LongReadBlock", Exchange::StatusMultiRead, blockAck,
                                  comm::BuildFrame(QStringLiteral("IT,R,") + comm::NAK, comm::ETB),
                                  Exchange::StatusFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExchangeTimeOutEnd, ACancelledRequestBecomesIdleAndADoneOneStaysDone) {
    for (const auto& [status, after] : {std::pair{Exchange::StatusCancelled, Exchange::StatusIdle},
                                        std::pair{Exchange::StatusDone, Exchange::StatusDone},
                                        std::pair{Exchange::StatusIdle, Exchange::StatusIdle}}) {
        Rig rig;
        rig.exchange.send(request("VP,R,"), true);
        rig.exchange.setStatus(status);
        rig.tick();
        EXPECT_EQ(rig.exchange.status(), after) << status;
        // Nothing is asked again without retries, whatever the status.
        EXPECT_EQ(rig.sent.size(), 1u);
    }
}

// The wait ends with the request's answer, the host's cancel or the loss of the connection it
// started on; a loss in the same pass as the answer fails it all the same.
struct WaitCase {
    const char* name;
    std::function<void(Rig&)> happen;
    int32_t status;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExchangeWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ExchangeWait, EndsAsTheFirstThingThatDecidesIt) {
    Rig rig;
    rig.exchange.setRetries(3);
    rig.exchange.resetRetries();
    ASSERT_TRUE(rig.exchange.countRetry());
    rig.pump.step = [&] {
        // A few passes go by with nothing, then what decides the wait.
        if (rig.pump.passes == 3) GetParam().happen(rig);
    };
    const int32_t status =
        rig.exchange.sendAndWait(QStringLiteral("VP,R,"), Exchange::StatusSingleRead);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(rig.pump.passes, 3);
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].frame, request("VP,R,"));
    EXPECT_TRUE(rig.sent[0].first);
    // A first send counts the retries anew.
    EXPECT_EQ(rig.exchange.retryCount(), 0);
    EXPECT_EQ(rig.exchange.lastFrame(), request("VP,R,"));
    EXPECT_EQ(rig.log.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExchangeWait,
    ::testing::Values(
        WaitCase{"Answered", [](Rig& r) { r.exchange.setStatus(Exchange::StatusDone); },
                 Exchange::StatusDone},
        WaitCase{"Refused", [](Rig& r) { r.exchange.setStatus(Exchange::StatusFailed); },
                 Exchange::StatusFailed},
        WaitCase{"Cancelled", [](Rig& r) { r.exchange.setCancel(true); },
                 Exchange::StatusCancelled},
        WaitCase{"ConnectionLost", [](Rig& r) { r.connection = -1; }, Exchange::StatusFailed},
        WaitCase{"AnotherConnection", [](Rig& r) { r.connection = 2; }, Exchange::StatusFailed},
        WaitCase{"AnsweredAndLost",
                 [](Rig& r) {
                     r.exchange.setStatus(Exchange::StatusDone);
                     r.connection = -1;
                 },
                 Exchange::StatusFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExchangeWrite, GoesOutOnlyWhenTheLinkIsReadyAndIsCounted) {
    Rig rig;
    rig.ready = false;
    rig.exchange.setStatus(Exchange::StatusFailed);
    EXPECT_EQ(rig.exchange.write(QStringLiteral("XC,W,")), Exchange::StatusFailed);
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.exchange.writesSent(), 0);
    rig.ready = true;
    rig.pump.step = [&] { rig.exchange.setStatus(Exchange::StatusDone); };
    EXPECT_EQ(rig.exchange.write(QStringLiteral("XC,W,")), Exchange::StatusDone);
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].frame, request("XC,W,"));
    EXPECT_EQ(rig.exchange.writesSent(), 1);
}

// Each pass of the pump is one tick, and a poll sent is answered at the next pass.
void answerPolls(Rig& rig) {
    rig.pump.step = [&rig] {
        if (rig.exchange.status() == Exchange::StatusWrite)
            rig.exchange.setStatus(Exchange::StatusDone);
        else
            rig.tick();
    };
}

TEST(ExchangeConfirm, PollsWithAPauseBetweenUntilDone) {
    Rig rig;
    answerPolls(rig);
    EXPECT_TRUE(
        rig.exchange.confirm(QStringLiteral("XC,C,"), [&] { return rig.sent.size() == 3; }));
    ASSERT_EQ(rig.sent.size(), 3u);
    for (size_t i = 1; i < rig.sent.size(); ++i) {
        EXPECT_EQ(rig.sent[i].frame, request("XC,C,"));
        EXPECT_EQ(rig.sent[i].tick - rig.sent[i - 1].tick, Exchange::PollPauseTicks);
    }
    EXPECT_EQ(rig.exchange.writesSent(), 3);
}

TEST(ExchangeConfirm, ACancelBetweenPollsEndsItAndIsLowered) {
    Rig rig;
    answerPolls(rig);
    EXPECT_FALSE(rig.exchange.confirm(QStringLiteral("XC,C,"), [&] {
        rig.exchange.setCancel(true);
        return false;
    }));
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusCancelled);
    EXPECT_FALSE(rig.exchange.cancelled());
    EXPECT_EQ(rig.sent.size(), 1u);
}

TEST(ExchangeConfirm, StopsWaitingOnceTheCeilingHasPassed) {
    Rig rig;
    answerPolls(rig);
    rig.pump.passes = -100000;  // the whole ceiling goes by in passes
    EXPECT_FALSE(rig.exchange.confirm(QStringLiteral("XC,C,"), [] { return false; }));
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusFailed);
    EXPECT_GT(rig.exchange.ticks(), Exchange::PollCeilingTicks);
    EXPECT_LE(rig.sent.back().tick, Exchange::PollCeilingTicks);
}

TEST(ExchangeConfirm, APauseEndsWithTheConnection) {
    Rig rig;
    rig.pump.step = [&] {
        rig.exchange.clockTick();
        rig.connection = -1;
    };
    rig.exchange.pause(50);
    EXPECT_EQ(rig.exchange.ticks(), 1);
}

}  // namespace

// A request asked once fails as its time-out runs out, however many retries the link allows:
// no second copy of it goes out, so no second answer can follow it into the next request's wait.
// The next request is asked for again as ever.
TEST(ExchangeAskOnce, ALateAnswerIsNotAskedForAgain) {
    Rig rig;
    rig.exchange.setTimeoutTicks(3);
    rig.exchange.setRetries(3);
    rig.pump.step = [&] { rig.tick(); };
    EXPECT_EQ(rig.exchange.askOnce(QStringLiteral("IN,R,"), Exchange::StatusSingleRead),
              Exchange::StatusFailed);
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].tick, 0);
    EXPECT_EQ(rig.reasked, 0);
    EXPECT_EQ(rig.exchange.sendAndWait(QStringLiteral("VP,R,"), Exchange::StatusSingleRead),
              Exchange::StatusFailed);
    EXPECT_EQ(rig.sent.size(), 1u + 1 + 3);
}
