#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <ostream>
#include <vector>

#include "link/Exchange.h"
#include "link/Frame.h"
#include "link/FrameReceiver.h"
#include "link/ServicePolls.h"
#include "runtime/Strings.h"
#include "tests/link/StepPump.h"

// The services alone, on an exchange whose instrument answers each request from a script: what
// goes on the line in which order, what the polls find, and what the link is asked to do.

using comm::Exchange;
using comm::ServicePolls;

namespace {

struct Rig {
    QStringList sent;  // request bodies, in order
    std::vector<std::string> told;
    bool identity = true;
    comm::ConnectSequence::AfterPowerOff afterPowerOff = comm::ConnectSequence::AfterPowerOff::Off;
    int64_t askedAt = -1;  // the tick the question after the power off was asked at
    bool operationOk = false;
    // The answers of each request key, taken in order; none left: the request goes unanswered.
    std::map<QString, QStringList> script;
    testsupport::StepPump pump;
    comm::FrameReceiver receiver{{[](const QString&) {}}};
    Exchange exchange{{[this](const QString& frame, bool) { sent << rt::Mid(frame, 6, 5); },
                       [](const QString&) {}, [] { return true; }, [] { return int64_t(1); },
                       [] {}}};
    ServicePolls services{
        exchange,
        operationOk,
        {[](const QString&) {}, [] { return true; },
         [this] {
             told.push_back("identity");
             return identity;
         },
         [this] {
             told.push_back("after");
             return identity;
         },
         [this] {
             told.push_back("after power off");
             askedAt = exchange.ticks();
             return afterPowerOff;
         },
         [this] { told.push_back("portsOff"); }, [this] { told.push_back("linkDown"); },
         [this] { told.push_back("portsOn"); }}};

    Rig() {
        exchange.setPump(&pump);
        exchange.setRetries(0);
        pump.step = [this] { step(); };
    }
    // Each pass: the answer of the request that waits, if the script has one; else a tick.
    void step() {
        const QString key = rt::Mid(exchange.lastFrame(), 6, 4);
        QStringList& answers = script[key];
        if (exchange.status() != Exchange::StatusWrite || answers.isEmpty()) {
            exchange.clockTick();
            exchange.timeOutTick();
            return;
        }
        const QString body = answers.takeFirst();
        const comm::FrameReceiver::Answer a =
            receiver.open(comm::BuildFrame(body, comm::EOT), exchange.lastFrame(), false);
        const bool taken = services.answer(a.key, a).value_or(a.resultChar == comm::ACK);
        exchange.setStatus(taken ? Exchange::StatusDone : Exchange::StatusFailed);
    }
};

const QString ack = QString(comm::ACK);
const QString nak = QString(comm::NAK);

TEST(ServicePolls, ACalibrationIsPolledUntilItsResultComes) {
    Rig rig;
    rig.script[QStringLiteral("SZ,W")] = {QStringLiteral("SZ,W,") + ack};
    rig.script[QStringLiteral("SZ,C")] = {QStringLiteral("SZ,C,") + comm::SUB,
                                          QStringLiteral("SZ,C,0010")};
    EXPECT_TRUE(rig.services.zeroCal(QStringLiteral("1111")));
    EXPECT_EQ(rig.sent, (QStringList{"SZ,W,", "SZ,C,", "SZ,C,"}));
    EXPECT_TRUE(rig.operationOk);
    EXPECT_EQ(rig.services.zeroResult(), QStringLiteral("0010"));
    const std::vector<bool> passed = {rig.services.zeroStatus(0), rig.services.zeroStatus(1),
                                      rig.services.zeroStatus(2), rig.services.zeroStatus(3),
                                      rig.services.zeroStatus(4)};
    EXPECT_EQ(passed, (std::vector<bool>{true, true, false, true, false}));
    // The span's result is its own.
    EXPECT_EQ(rig.services.spanResult(), QString());
    EXPECT_FALSE(rig.services.spanStatus(0));
}

TEST(ServicePolls, ACalibrationTheInstrumentRefusesIsNotPolled) {
    Rig rig;
    rig.script[QStringLiteral("S2,W")] = {QStringLiteral("S2,W,") + nak};
    EXPECT_FALSE(rig.services.spanCal(QStringLiteral("0001")));
    EXPECT_EQ(rig.sent, QStringList{"S2,W,"});
    EXPECT_FALSE(rig.operationOk);
}

// The erase asks first which instrument is in the cradle; once the instrument acknowledged it,
// it is known as accepted, whatever its polls then find.
struct EraseCase {
    const char* name;
    bool identity;
    QStringList writeAnswers;
    QStringList pollAnswers;
    QStringList sent;
    bool done;
    bool acknowledged;
};

void PrintTo(const EraseCase& c, std::ostream* os) {
    *os << c.name;
}

class Erase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(Erase, IsAcknowledgedThenConfirmed) {
    const EraseCase& c = GetParam();
    Rig rig;
    rig.identity = c.identity;
    rig.script[QStringLiteral("XC,W")] = c.writeAnswers;
    rig.script[QStringLiteral("XC,C")] = c.pollAnswers;
    EXPECT_EQ(rig.services.dataClear(), c.done);
    // Asked before the erase, and after its last request when one went out.
    const std::vector<std::string> told = c.sent.isEmpty()
                                              ? std::vector<std::string>{"identity"}
                                              : std::vector<std::string>{"identity", "after"};
    EXPECT_EQ(rig.told, told);
    EXPECT_EQ(rig.sent, c.sent);
    EXPECT_EQ(rig.operationOk, c.done);
    EXPECT_EQ(rig.services.eraseAcknowledged(), c.acknowledged);
    EXPECT_EQ(rig.services.clearDone(), c.done);
}

INSTANTIATE_TEST_SUITE_P(
    Clear, Erase,
    ::testing::Values(
        EraseCase{"Confirmed",
                  true,
                  {"XC,W," + ack},
                  {"XC,C," + nak, "XC,C," + ack},
                  {"XC,W,", "XC,C,", "XC,C,"},
                  true,
                  true},
        EraseCase{"AnotherInstrument", false, {"XC,W," + ack}, {}, {}, false, false},
        EraseCase{"Refused", true, {"XC,W," + nak}, {}, {"XC,W,"}, false, false},
        EraseCase{"PollsUnanswered", true, {"XC,W," + ack}, {}, {"XC,W,", "XC,C,"}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The power off goes out once the instrument is the one meant; then it is given its wait, with
// the ports open, and only then asked again. Only when it is switched off are the ports closed,
// nothing connected and the ports let open again. An instrument that still answers is not
// switched off, and one whose answer cannot be read is not known to be.
TEST(ServicePolls, APowerOffIsJudgedAfterItsWait) {
    using After = comm::ConnectSequence::AfterPowerOff;
    Rig rig;
    rig.script[QStringLiteral("RO,W")] = {QStringLiteral("RO,W,") + ack};
    EXPECT_TRUE(rig.services.powerOff());
    EXPECT_EQ(rig.sent, QStringList{"RO,W,"});
    EXPECT_EQ(rig.told, (std::vector<std::string>{"identity", "after power off", "portsOff",
                                                  "linkDown", "portsOn"}));
    EXPECT_EQ(rig.askedAt, ServicePolls::PowerOffTicks);
    EXPECT_EQ(rig.exchange.ticks(), ServicePolls::PowerOffTicks);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusNone);
    EXPECT_EQ(rig.services.afterPowerOff(), After::Off);
    EXPECT_FALSE(rig.services.stillOn());

    Rig other;
    other.identity = false;
    EXPECT_FALSE(other.services.powerOff());
    EXPECT_TRUE(other.sent.isEmpty());
    EXPECT_EQ(other.told, std::vector<std::string>{"identity"});
    EXPECT_EQ(other.services.afterPowerOff(), std::nullopt);

    for (const After after : {After::StillOn, After::Another, After::Unreadable}) {
        Rig answered;
        answered.afterPowerOff = after;
        answered.script[QStringLiteral("RO,W")] = {QStringLiteral("RO,W,") + ack};
        EXPECT_FALSE(answered.services.powerOff());
        EXPECT_EQ(answered.told, (std::vector<std::string>{"identity", "after power off"}));
        EXPECT_EQ(answered.askedAt, ServicePolls::PowerOffTicks);
        EXPECT_EQ(answered.services.afterPowerOff(), after);
        EXPECT_EQ(answered.services.stillOn(), after == After::StillOn);
        EXPECT_FALSE(answered.operationOk);
    }
}

}  // namespace
