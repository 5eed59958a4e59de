// An instrument that answers the connect request but does not give its serial number (no
// answer, one too late, one with no field or a blank one, one that cannot be read) is never
// connected: it is told once, asked again at spaced intervals and sent nothing else, and it
// connects as soon as it gives its serial number.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/EndToEndHost.h"

using comm::uclVyif;
using testsupport::EndToEndHost;
using testsupport::Fault;

namespace {

// 40 s of link ticks.
constexpr int FortySeconds = 400;

// How the instrument answers the request for its serial number.
struct Answer {
    const char* name;
    std::function<std::optional<QStringList>(EndToEndHost&)> answer;
    int requestsPerAttempt;  // the connect request, the serial number's and its repeats
};

const std::vector<Answer>& faultyAnswers() {
    static const std::vector<Answer> all = {
        {"no answer", [](EndToEndHost&) { return std::optional<QStringList>(); }, 2},
        {"an answer 3 s late",
         [](EndToEndHost& h) {
             h.port.engine.faults.push_front(Fault{Fault::Late, 30});
             return h.fake.answer("IN,R,");
         },
         2},
        {"an answer with no field",
         [](EndToEndHost&) { return std::optional<QStringList>(QStringList{"IN,R,"}); }, 2},
        {"a blank serial number",
         [](EndToEndHost&) { return std::optional<QStringList>(QStringList{"IN,R,    "}); }, 2},
        // Asked again as any garbled answer is, before the attempt ends.
        {"an answer that cannot be read",
         [](EndToEndHost& h) {
             h.port.engine.faults.push_front(Fault{Fault::BadChecksum, 0});
             return h.fake.answer("IN,R,");
         },
         5},
    };
    return all;
}

// A host whose instrument answers the connect request, and the request for its serial number
// with `answer` while `faulty` holds; what the link tells and what the instrument receives.
struct UnidentifiedHost {
    EndToEndHost host;
    bool faulty = true;
    std::vector<std::pair<int, QString>> requests;  // the tick each came at, and its body
    int unidentified = 0, noResponse = 0, connects = 0;

    explicit UnidentifiedHost(const Answer& answer) {
        host.port.engine.responder = [this, &answer](const QString& body) {
            requests.emplace_back(host.pump.ticks, body);
            if (body == "IN,R," && faulty) return answer.answer(host);
            return host.fake.answer(body);
        };
        QObject::connect(&host.link, &uclVyif::Unidentified, [this] { ++unidentified; });
        QObject::connect(&host.link, &uclVyif::AlarmMessage, [this] { ++noResponse; });
        QObject::connect(&host.link, &uclVyif::OnConnect, [this] { ++connects; });
        host.link.setPortOpen(true);
    }
    // Runs `ticks` ticks, or until the link connects when `untilConnected`.
    void run(int ticks, bool untilConnected = false) {
        const int end = host.pump.ticks + ticks;
        host.pump.waitWhile(
            [&] { return host.pump.ticks < end && !(untilConnected && host.link.Connected()); });
    }
    // The ticks at which the connect attempts began.
    std::vector<int> attempts() const {
        std::vector<int> at;
        for (const auto& [tick, body] : requests)
            if (body == "RC,R,") at.push_back(tick);
        return at;
    }
};

// 40 s of an instrument answering `answer`, then giving its serial number.
void toldOnceAskedSparinglyThenConnected(const Answer& answer) {
    UnidentifiedHost h(answer);
    h.run(FortySeconds);
    EXPECT_FALSE(h.host.link.Connected());
    EXPECT_EQ(h.connects, 0);
    EXPECT_EQ(h.unidentified, 1);
    EXPECT_EQ(h.noResponse, 0);

    // A few attempts at once, then one every interval: never flooded, never given up.
    const std::vector<int> attempts = h.attempts();
    EXPECT_GE(attempts.size(), size_t(uclVyif::QuickIdentifyAttempts));
    int closest = FortySeconds;
    for (size_t i = uclVyif::QuickIdentifyAttempts; i < attempts.size(); ++i)
        closest = std::min(closest, attempts[i] - attempts[i - 1]);
    EXPECT_GE(closest, uclVyif::IdentifyIntervalTicks);
    const size_t spaced = FortySeconds / uclVyif::IdentifyIntervalTicks;
    EXPECT_LE(attempts.size(), uclVyif::QuickIdentifyAttempts + spaced);
    EXPECT_GE(attempts.size(), spaced - 1);
    EXPECT_LE(h.requests.size(), attempts.size() * answer.requestsPerAttempt);

    // Nothing else is sent to it: an operation fails before it sends.
    const size_t before = h.requests.size();
    EXPECT_FALSE(h.host.link.GetInstrument(h.host.instrument));
    EXPECT_EQ(h.requests.size(), before);

    // It gives its serial number: connected within an interval, as any instrument is.
    h.faulty = false;
    h.run(uclVyif::IdentifyIntervalTicks + 20, true);
    ASSERT_TRUE(h.host.link.Connected());
    h.run(2);
    EXPECT_EQ(h.connects, 1);
    EXPECT_EQ(h.host.link.Identity().serialNo, "SN000001");
    EXPECT_EQ(h.unidentified, 1);
    EXPECT_EQ(h.noResponse, 0);
}

}  // namespace

TEST(Unidentified, AnInstrumentThatGivesNoSerialNumberIsToldOnceAskedSparinglyAndThenConnects) {
    for (const Answer& answer : faultyAnswers()) {
        SCOPED_TRACE(answer.name);
        toldOnceAskedSparinglyThenConnected(answer);
    }
}

// Told again only once something changed: the instrument gave its serial number in between, its
// lines dropped, or its port was lost.
TEST(Unidentified, ItIsToldAgainOnlyAfterSomethingChanged) {
    struct Change {
        const char* name;
        std::function<void(UnidentifiedHost&)> happen;
        int told;
    };
    const std::vector<Change> changes = {
        {"nothing", [](UnidentifiedHost&) {}, 1},
        {"its lines dropped and came on again",
         [](UnidentifiedHost& h) {
             h.host.port.plugged = false;
             h.run(5);
             h.host.port.plugged = true;
         },
         2},
        {"it gave its serial number once, then was taken out and put back",
         [](UnidentifiedHost& h) {
             h.faulty = false;
             h.run(uclVyif::IdentifyIntervalTicks + 20, true);
             h.faulty = true;
             h.host.port.plugged = false;
             h.run(5);
             h.host.port.plugged = true;
         },
         2},
        {"its port was lost and came back",
         [](UnidentifiedHost& h) { h.host.port.fail("/dev/ttyUSB0: Input/output error"); }, 2},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        UnidentifiedHost h(faultyAnswers().front());
        h.run(FortySeconds / 4);
        EXPECT_EQ(h.unidentified, 1);
        change.happen(h);
        h.run(FortySeconds);
        EXPECT_FALSE(h.host.link.Connected());
        EXPECT_EQ(h.unidentified, change.told);
        EXPECT_EQ(h.noResponse, 0);
    }
}
