#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

#include "link/AnswerKeys.h"
#include "link/ConnectSequence.h"
#include "link/Exchange.h"
#include "link/Frame.h"
#include "tests/link/StepPump.h"

// The connect sequence alone, on an exchange whose frames go nowhere: its steps tick by tick,
// the identity an instrument gives as it connects, and the target held against it.

using comm::ConnectSequence;
using comm::Exchange;
using comm::InstrumentIdentity;

namespace {

struct Told {
    int connected = 0, noResponse = 0, unidentified = 0, lost = 0, answered = 0, closed = 0,
        reopened = 0;
    std::vector<int16_t> retrying;
};

struct Rig {
    std::vector<QString> sent;
    std::vector<int64_t> sentAt;
    QStringList log;
    Told told;
    bool portThere = true;
    testsupport::StepPump pump;
    Exchange exchange{{[this](const QString& frame, bool) {
                           sent.push_back(frame);
                           sentAt.push_back(exchange.ticks());
                       },
                       [](const QString&) {}, [this] { return sequence.ready(); },
                       [this] { return sequence.connection(); }, [] {}}};
    ConnectSequence sequence{
        exchange,
        {[this](const QString& line) { log << line; }, [this] { ++told.connected; },
         [this](int16_t count) { told.retrying.push_back(count); }, [this] { ++told.noResponse; },
         [this] { ++told.unidentified; }, [this] { ++told.lost; }, [this] { ++told.answered; },
         [this] {
             ++told.closed;
             return true;
         },
         [this] {
             ++told.reopened;
             return portThere;
         },
         [] { return std::nullopt; }}};

    Rig() {
        exchange.setPump(&pump);
        exchange.setRetries(10);
        sequence.setState(ConnectSequence::LinkConnecting);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            exchange.clockTick();
            sequence.tick();
        }
    }
    // The request out is answered; a frame of the sequence's own moves it on.
    void done() {
        exchange.setStatus(Exchange::StatusDone);
        sequence.requestDone();
    }
    void answerConnect() {
        ASSERT_TRUE(sequence.connectAnswered(comm::BuildFrame(
            comm::keys::Connect.request() + QStringLiteral("QM-73,01"), comm::EOT)));
        done();
    }
    void answerSerialNo(const QString& serialNo) {
        ASSERT_TRUE(sequence.asking());
        sequence.identityAnswered(serialNo);
        done();
    }
    // Connects the instrument `serialNo` from the first tick on.
    void connect(const QString& serialNo) {
        tick();
        answerConnect();
        answerSerialNo(serialNo);
        ASSERT_TRUE(sequence.connected());
    }
};

QString request(const QString& body) {
    return comm::BuildFrame(body, comm::EOT);
}

TEST(ConnectSequence, ConnectsOnceTheInstrumentHasGivenItsSerialNumber) {
    Rig rig;
    rig.tick();
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0], ConnectSequence::ConnectRequest());
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusSingleRead);
    EXPECT_EQ(rig.exchange.retryCount(), 1);
    rig.answerConnect();
    EXPECT_EQ(rig.told.answered, 1);
    EXPECT_FALSE(rig.sequence.connected());
    ASSERT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(rig.sent[1], request(comm::keys::SerialNo.request()));
    EXPECT_EQ(rig.sequence.identity().connection, 0);
    rig.answerSerialNo(QStringLiteral("A123"));
    EXPECT_TRUE(rig.sequence.connected());
    EXPECT_EQ(rig.told.connected, 1);
    EXPECT_EQ(rig.sequence.identity().connection, 1);
    EXPECT_EQ(rig.sequence.identity().serialNo, QStringLiteral("A123"));
    EXPECT_EQ(rig.sequence.connection(), 1);
    // Connected, the ticks send nothing more.
    rig.tick(30);
    EXPECT_EQ(rig.sent.size(), 2u);
}

TEST(ConnectSequence, AnUnansweredAttemptReopensThePortAndTheSpentOnesAreToldOnce) {
    Rig rig;
    rig.exchange.setRetries(2);
    rig.tick();
    rig.tick(ConnectSequence::ConnectAnswerTicks);
    EXPECT_EQ(rig.told.closed, 0);
    rig.tick();
    EXPECT_EQ(rig.told.closed, 1);
    EXPECT_EQ(rig.sequence.state(), ConnectSequence::LinkReopen);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusNone);
    rig.tick();
    EXPECT_EQ(rig.told.reopened, 1);
    EXPECT_EQ(rig.sequence.state(), ConnectSequence::LinkConnecting);
    // The second attempt, then the one that finds the retries spent.
    rig.tick(ConnectSequence::ConnectAnswerTicks + 4);
    EXPECT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(rig.sequence.state(), ConnectSequence::LinkNone);
    EXPECT_EQ(rig.told.noResponse, 1);
    rig.tick(50);
    EXPECT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(rig.told.noResponse, 1);
}

TEST(ConnectSequence, APortThatDoesNotOpenAgainStopsTheAttempts) {
    Rig rig;
    rig.portThere = false;
    rig.tick(ConnectSequence::ConnectAnswerTicks + 2);
    rig.tick(30);
    EXPECT_EQ(rig.told.reopened, 1);
    EXPECT_NE(rig.sequence.state(), ConnectSequence::LinkConnecting);
    EXPECT_EQ(rig.sent.size(), 1u);
}

TEST(ConnectSequence, EveryFifthAttemptInARowIsTold) {
    Rig rig;
    for (int attempt = 0; attempt < 10; ++attempt)
        rig.tick(ConnectSequence::ConnectAnswerTicks + 2);
    EXPECT_EQ(rig.told.retrying, (std::vector<int16_t>{1, 2}));
}

TEST(ConnectSequence, AnInstrumentWithoutSerialNumberIsToldOnceAndAskedOnceAnInterval) {
    Rig rig;
    const int attempts = ConnectSequence::QuickIdentifyAttempts + 2;
    while (rig.sent.size() < 2u * attempts && rig.exchange.ticks() < 1000) {
        rig.tick();
        if (rig.exchange.status() == Exchange::StatusSingleRead &&
            rig.sent.back() == ConnectSequence::ConnectRequest()) {
            rig.answerConnect();
            rig.answerSerialNo(QString());
            EXPECT_FALSE(rig.sequence.connected());
        }
    }
    ASSERT_EQ(rig.sent.size(), 2u * attempts);
    EXPECT_EQ(rig.told.unidentified, 1);
    EXPECT_EQ(rig.told.connected, 0);
    // The quick attempts follow at once (the reopening between); the later ones are an interval
    // apart, counted from the start of the one before.
    for (int i = 1; i < attempts; ++i) {
        const int64_t apart = rig.sentAt[2 * i] - rig.sentAt[2 * (i - 1)];
        if (i < ConnectSequence::QuickIdentifyAttempts)
            EXPECT_LT(apart, ConnectSequence::IdentifyIntervalTicks) << i;
        else
            EXPECT_EQ(apart, ConnectSequence::IdentifyIntervalTicks) << i;
    }
    // A new episode asks at once again, and tells again.
    rig.sequence.forgetUnidentified();
    const size_t before = rig.sent.size();
    rig.tick(2);
    EXPECT_GT(rig.sent.size(), before);
}

TEST(ConnectSequence, ACommandForAnotherInstrumentIsRefusedAndLoggedOnce) {
    Rig rig;
    rig.connect(QStringLiteral("A123"));
    rig.sequence.setTarget(InstrumentIdentity{7, QStringLiteral("B456")});
    for (int i = 0; i < 2; ++i) {
        rig.exchange.setStatus(Exchange::StatusIdle);
        EXPECT_FALSE(rig.sequence.ready());
        EXPECT_EQ(rig.exchange.status(), Exchange::StatusFailed);
    }
    EXPECT_EQ(rig.log.filter(QStringLiteral("nothing sent")).size(), 1);
    ASSERT_TRUE(rig.sequence.refusedFor());
    EXPECT_TRUE(rig.sequence.refusedFor()->sameAs(rig.sequence.identity()));
    rig.sequence.setTarget(rig.sequence.identity());
    EXPECT_TRUE(rig.sequence.ready());
    EXPECT_FALSE(rig.sequence.refusedFor());
}

TEST(ConnectSequence, WithoutAConnectionNothingIsReady) {
    Rig rig;
    EXPECT_FALSE(rig.sequence.ready());
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusFailed);
    EXPECT_EQ(rig.log.filter(QStringLiteral("Not connected")).size(), 1);
}

// Before each request that changes the instrument, the one in the cradle is asked again, once:
// its own serial number lets the command go on; any other answer ends the connection as a lost
// line does, and is kept as what was found: another serial number, an answer without one (or
// none that could be read), or no answer within the time-out.
struct SwapCase {
    const char* name;
    // What the instrument does while the question waits, each pass of the wait.
    std::function<void(Rig&)> answer;
    comm::CradleAnswer::Kind found;
    QString serialNo;  // the one it gave
};

void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.name;
}

// A tick of the link while it is connected: the clock and the time-out of the request out.
void tickConnected(Rig& rig) {
    rig.exchange.clockTick();
    rig.exchange.timeOutTick();
}

class ConnectSequenceConfirm : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ConnectSequenceConfirm, TheInstrumentInTheCradleIsAskedAgainOnce) {
    const SwapCase& c = GetParam();
    Rig rig;
    rig.connect(QStringLiteral("A123"));
    rig.exchange.setTimeoutTicks(30);
    rig.sequence.setTarget(rig.sequence.identity());
    const size_t before = rig.sent.size();
    rig.pump.step = [&] { c.answer(rig); };
    const bool meant = c.found == comm::CradleAnswer::Meant;
    EXPECT_EQ(rig.sequence.confirmIdentity(), meant);
    // Asked once: a late answer is not asked for again, whatever the retries allow.
    ASSERT_EQ(rig.sent.size(), before + 1);
    EXPECT_EQ(rig.sent.back(), request(comm::keys::SerialNo.request()));
    EXPECT_FALSE(rig.sequence.asking());
    EXPECT_EQ(rig.sequence.lastAnswer().kind, c.found);
    EXPECT_EQ(rig.sequence.lastAnswer().serialNo, c.serialNo);
    if (meant) {
        EXPECT_TRUE(rig.sequence.connected());
        EXPECT_EQ(rig.told.lost, 0);
    } else {
        EXPECT_EQ(rig.sequence.state(), ConnectSequence::LinkConnecting);
        EXPECT_EQ(rig.told.lost, 1);
        ASSERT_TRUE(rig.sequence.refusedFor());
        EXPECT_EQ(rig.sequence.refusedFor()->connection, 2);
        EXPECT_EQ(rig.sequence.refusedFor()->serialNo, c.serialNo);
        EXPECT_TRUE(rig.sequence.lastAnswer().inCradle());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectSequenceConfirm,
    ::testing::Values(SwapCase{"Same", [](Rig& r) { r.answerSerialNo(QStringLiteral("A123")); },
                               comm::CradleAnswer::Meant, QStringLiteral("A123")},
                      SwapCase{"Another", [](Rig& r) { r.answerSerialNo(QStringLiteral("B456")); },
                               comm::CradleAnswer::Another, QStringLiteral("B456")},
                      SwapCase{"None", [](Rig& r) { r.answerSerialNo(QString()); },
                               comm::CradleAnswer::NoSerial, QString()},
                      // Answers come, but none could be read: the time-out ends the question.
                      SwapCase{"Unreadable",
                               [](Rig& r) {
                                   r.exchange.noteHeard();
                                   tickConnected(r);
                               },
                               comm::CradleAnswer::NoSerial, QString()},
                      SwapCase{"Silent", tickConnected, comm::CradleAnswer::NotInTime, QString()},
                      // The answer comes after the time-out: the question has failed by then.
                      SwapCase{"Late",
                               [](Rig& r) {
                                   tickConnected(r);
                                   if (r.exchange.ticks() > 40)
                                       r.answerSerialNo(QStringLiteral("A123"));
                               },
                               comm::CradleAnswer::NotInTime, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// The question answered with the serial number meant stands for the next request only while
// nothing else has gone out and no tick has passed: a command asks before it tells that it
// starts, and its first request goes out on that answer.
TEST(ConnectSequence, AnAnswerStandsForTheNextRequestOnlyWhileNothingWentOutSince) {
    const struct {
        const char* name;
        std::function<void(Rig&)> between;
        bool askedAgain;
    } cases[] = {
        {"nothing between", [](Rig&) {}, false},
        {"a frame sent", [](Rig& r) { r.exchange.send(request(QStringLiteral("DN,R,")), true); },
         true},
        {"a tick passed", [](Rig& r) { r.exchange.clockTick(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.connect(QStringLiteral("A123"));
        rig.sequence.setTarget(rig.sequence.identity());
        rig.pump.step = [&] { rig.answerSerialNo(QStringLiteral("A123")); };
        ASSERT_TRUE(rig.sequence.confirmIdentity());
        c.between(rig);
        const size_t before = rig.sent.size();
        EXPECT_TRUE(rig.sequence.confirmIdentity());
        EXPECT_EQ(rig.sent.size(), before + (c.askedAgain ? 1 : 0));
    }
}

// A cancel while the question waits ends the command, but not the connection: it is no answer
// of the instrument's.
TEST(ConnectSequence, ACancelWhileTheQuestionWaitsIsNoSwap) {
    Rig rig;
    rig.connect(QStringLiteral("A123"));
    rig.sequence.setTarget(rig.sequence.identity());
    rig.pump.step = [&] { rig.exchange.setCancel(true); };
    EXPECT_FALSE(rig.sequence.confirmIdentity());
    EXPECT_EQ(rig.sequence.lastAnswer().kind, comm::CradleAnswer::Cancelled);
    EXPECT_TRUE(rig.sequence.connected());
    EXPECT_EQ(rig.told.lost, 0);
    EXPECT_FALSE(rig.sequence.refusedFor());
}

}  // namespace
