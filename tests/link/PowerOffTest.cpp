#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/SerialLog.h"
#include "link/InstrumentTarget.h"
#include "link/ServicePolls.h"
#include "tests/support/EndToEndHost.h"

// The power off through the whole link against the fake instrument: the instrument is given its
// wait, and only then asked for its serial number by the connect sequence; what answers then, or
// its lines dropping meanwhile, tells whether it switched off.

using comm::CradleAnswer;
using comm::InstrumentTarget;
using comm::ServicePolls;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;
using testsupport::Fault;
using After = comm::ConnectSequence::AfterPowerOff;

namespace {

// A connected host whose instrument's settings were read. It counts the ticks since the
// instrument received the power off, and runs `during` on each of them.
struct Host : EndToEndHost {
    qsizetype from = 0;
    int sinceOff = -1;  // ticks since "RO,W," reached the instrument; -1 before
    std::function<void(Host&, int tick)> during;
    // Runs on each request the instrument receives after the power off, before it answers.
    std::function<void(Host&, const QString& body)> afterOff;

    Host() {
        EXPECT_TRUE(connect());
        EXPECT_TRUE(link.GetInstrument(instrument));
        from = port.engine.requests.size();
        const auto answer = port.engine.responder;
        port.engine.responder = [this, answer](const QString& body) {
            if (sinceOff >= 0 && afterOff) afterOff(*this, body);
            if (body == "RO,W,") sinceOff = 0;
            return answer(body);
        };
        onTick = [this] {
            if (sinceOff < 0) return;
            ++sinceOff;
            if (during) during(*this, sinceOff);
        };
    }
    // The requests the instrument received from the power off on.
    QStringList fromPowerOff() const {
        const QStringList sent = port.engine.requests.mid(from);
        return sent.mid(sent.indexOf("RO,W,"));
    }
    // Whether the serial number was asked after the power off on a connection already made
    // (not as an instrument connected).
    bool askedAfterPowerOff() const {
        const QStringList sent = fromPowerOff();
        for (qsizetype i = 1; i < sent.size(); ++i)
            if (sent[i] == "IN,R," && sent[i - 1] != "RC,R,") return true;
        return false;
    }
    QString serialLog() const {
        core::FlushLog();
        QFile f(link.serialLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The instrument is taken from its cradle and `next` put in, its lines on again.
void replace(Host& host, FakeQM73 next) {
    host.fake = std::move(next);
    host.port.plugged = true;
}

struct Case {
    const char* name;
    std::function<void(Host&)> prepare;
    After found;
    // The instrument in the cradle was asked for its serial number after the power off.
    bool asked;
    // What the question found of the instrument in the cradle, when it ended the connection.
    std::optional<CradleAnswer::Kind> answer;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PowerOffJudged : public ::testing::TestWithParam<Case> {};

// Switched off only when, given its wait, the instrument is silent or its lines dropped; the
// one meant still answering is on, another serial number another instrument, and an answer that
// cannot be read neither of those nor off. An instrument that connected during the wait is a
// connection of its own: the one meant had its lines drop, and the new one is not asked for it.
TEST_P(PowerOffJudged, AfterItsWait) {
    const Case& c = GetParam();
    Host host;
    InstrumentTarget target(host.link, host.link.Identity());
    c.prepare(host);
    const int ticksBefore = host.pump.ticks;

    const bool off = host.link.BodyPowerOff();

    ASSERT_GE(host.sinceOff, 0);
    EXPECT_EQ(host.link.AfterPowerOff(), c.found);
    EXPECT_EQ(off, c.found == After::Off);
    EXPECT_EQ(host.link.StillOnAfterPowerOff(), c.found == After::StillOn);
    EXPECT_EQ(host.link.OperationOk(), off);
    // The wait, then one question at most: never much longer than the wait.
    const int ticks = host.pump.ticks - ticksBefore;
    EXPECT_GE(ticks, ServicePolls::PowerOffTicks);
    EXPECT_LE(ticks, ServicePolls::PowerOffTicks + 10 * host.link.Timeout() + 5);
    // Asked once, and only at the end of the wait.
    EXPECT_EQ(host.askedAfterPowerOff(), c.asked) << host.fromPowerOff().join(' ').toStdString();
    if (c.answer) {
        EXPECT_EQ(host.link.LastAnswer().kind, *c.answer);
        EXPECT_TRUE(target.refused());
    } else {
        EXPECT_FALSE(target.refused());
    }
    if (c.found == After::Another) {
        EXPECT_EQ(host.link.LastAnswer().serialNo, "QM73-000456");
    }
    if (off) {
        // The link is down, the ports closed until the host opens them again.
        EXPECT_FALSE(host.link.Connected());
        EXPECT_FALSE(host.port.portOpen());
        EXPECT_EQ(host.link.Status(), comm::uclVyif::StatusNone);
        EXPECT_TRUE(host.serialLog().contains("---Auto Power OFF Finished---."));
    } else {
        EXPECT_FALSE(host.serialLog().contains("---Auto Power OFF Finished---."));
        EXPECT_TRUE(host.port.portOpen());
        // Only the one meant stays connected; any other answer ended the connection.
        EXPECT_EQ(host.link.Identity().sameAs(target.meant()), c.found == After::StillOn);
    }
}

// Each answer of the question after the power off garbled.
void garbleTheQuestion(Host& host) {
    host.afterOff = [](Host& h, const QString& body) {
        if (body == "IN,R,") h.port.engine.faults.push_front({Fault::BadChecksum});
    };
}

INSTANTIATE_TEST_SUITE_P(
    PowerOff, PowerOffJudged,
    ::testing::Values(Case{"SilentAfterOneAndAHalfSeconds",
                           [](Host& h) {
                               h.fake.offAfterTicks = 15;
                               h.linesStayOn = true;
                           },
                           After::Off, true, std::nullopt},
                      Case{"LinesDropAfterOneAndAHalfSeconds",
                           [](Host& h) { h.fake.offAfterTicks = 15; }, After::Off, false,
                           std::nullopt},
                      Case{"NeverGoesOff", [](Host& h) { h.fake.staysOn = true; }, After::StillOn,
                           true, std::nullopt},
                      Case{"GarbledAnswerAtTheEnd",
                           [](Host& h) {
                               h.fake.staysOn = true;
                               garbleTheQuestion(h);
                           },
                           After::Unreadable, true, CradleAnswer::NoSerial},
                      Case{"SwappedInTheCradleDuringTheWait",
                           [](Host& h) {
                               h.fake.staysOn = true;
                               h.during = [](Host& host, int tick) {
                                   if (tick == 10) host.fake = FakeQM73::Another();
                               };
                           },
                           After::Another, true, CradleAnswer::Another},
                      Case{"AnotherConnectedDuringTheWait",
                           [](Host& h) {
                               h.fake.staysOn = true;
                               h.during = [](Host& host, int tick) {
                                   if (tick == 5) host.port.plugged = false;
                                   if (tick == 15) replace(host, FakeQM73::Another());
                                   // It is connected well before the wait ends.
                                   if (tick == ServicePolls::PowerOffTicks - 5) {
                                       EXPECT_TRUE(host.link.Connected());
                                       EXPECT_EQ(host.link.Identity().serialNo, "QM73-000456");
                                   }
                               };
                           },
                           After::Off, false, std::nullopt},
                      Case{"PutBackOnANewConnectionDuringTheWait",
                           [](Host& h) {
                               h.fake.staysOn = true;
                               h.during = [](Host& host, int tick) {
                                   if (tick == 5) host.port.plugged = false;
                                   if (tick == 15) replace(host, FakeQM73::Typical());
                                   if (tick == ServicePolls::PowerOffTicks - 5) {
                                       EXPECT_TRUE(host.link.Connected());
                                   }
                               };
                           },
                           After::Off, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What one power off found tells nothing of the next: a power off that finds its instrument
// still on, then one that does not go out at all, is not told as still on.
TEST(PowerOff, TheNextPowerOffIsJudgedOnItsOwn) {
    const struct {
        const char* name;
        std::function<void(Host&)> trouble;
        std::function<std::optional<comm::InstrumentIdentity>(Host&)> meant;
    } cases[] = {
        {"not connected",
         [](Host& h) {
             h.port.plugged = false;
             int ticks = 0;
             h.pump.waitWhile([&] { return h.link.Connected() && ++ticks < 20; });
         },
         [](Host& h) { return h.link.Identity(); }},
        {"meant for another connection", [](Host&) {},
         [](Host& h) {
             return comm::InstrumentIdentity{h.link.Identity().connection + 1, "QM73-000456"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.fake.staysOn = true;
        {
            InstrumentTarget first(host.link, host.link.Identity());
            EXPECT_FALSE(host.link.BodyPowerOff());
            ASSERT_TRUE(host.link.StillOnAfterPowerOff());
        }
        const comm::InstrumentIdentity meant = *c.meant(host);
        c.trouble(host);
        InstrumentTarget second(host.link, meant);
        const qsizetype sent = host.port.engine.requests.size();
        EXPECT_FALSE(host.link.BodyPowerOff());
        EXPECT_EQ(host.port.engine.requests.size(), sent);
        EXPECT_TRUE(second.refused());
        EXPECT_FALSE(host.link.StillOnAfterPowerOff());
        EXPECT_EQ(host.link.AfterPowerOff(), std::nullopt);
    }
}

}  // namespace
