#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "link/InstrumentTarget.h"
#include "tests/link/ReadHost.h"
#include "tests/support/EndToEndHost.h"

// After the last request of a command that changes the instrument, the instrument in the cradle
// is asked once more for its serial number: only its answer tells that the last request reached
// the instrument meant. It is asked only after a last request that was answered, and never after
// the user's Cancel. Against the fake instrument, each command ended in each way.

using comm::InstrumentTarget;
using comm::WriteJournal;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;
using testsupport::Fault;

namespace {

// A connected host whose instrument's settings were read; it keeps what it sends from then on.
using Host = linktest::ReadHost;

// A command that changes the instrument, and the key of the last request it sends.
struct Command {
    const char* name;
    std::function<bool(EndToEndHost&)> run;
    QString last;
    bool polled;  // its last requests are polls that confirm it
};

std::vector<Command> commands() {
    return {
        {"update",
         [](EndToEndHost& h) {
             h.instrument.setUserID("NEWUSER");
             h.instrument.setAlarmMode(1);
             return h.link.SetInstrument(h.instrument);
         },
         "DW,W", false},
        {"date/time set", [](EndToEndHost& h) { return h.link.SetDateTime(rt::OleDate::now()); },
         "HC,W", false},
        {"default set", [](EndToEndHost& h) { return h.link.SetInitValue(h.instrument); }, "XC,C",
         true},
        {"zero", [](EndToEndHost& h) { return h.link.ZeroCal("1111"); }, "SZ,C", true},
        {"span", [](EndToEndHost& h) { return h.link.SpanCal("0001,*****,*****,*****,  500"); },
         "S2,C", true},
    };
}

QStringList keys(const std::deque<WriteJournal::Entry>& entries) {
    QStringList found;
    for (const WriteJournal::Entry& e : entries)
        found << e.key;
    return found;
}

// How the last request ends.
enum class End {
    Answered,
    Unanswered,             // no answer, however often it is sent again
    CancelledWhileWaiting,  // the user's Cancel comes before its answer
    CancelledAsAnswered,    // the user's Cancel comes in the same pass as its answer, after it
    CancelledAfterPoll,     // the same, with polls still to come
    AnotherAfter,           // answered, and another instrument in the cradle when asked after it
};

// The host's waits, with the user's Cancel raised, once armed, in the pass of events that took
// the answer in, right after it.
struct CancelWithAnswer : platform::EventPump {
    explicit CancelWithAnswer(EndToEndHost& host) : host(host) {}
    void waitWhile(const std::function<bool()>& busy) override {
        host.pump.waitWhile([&] {
            if (armed && host.link.Status() == comm::uclVyif::StatusDone) {
                armed = false;
                host.link.setCancel(true);
            }
            return busy();
        });
    }
    EndToEndHost& host;
    bool armed = false;
};

}  // namespace

// Only an answered last request is asked after, and only without a Cancel: what no question
// follows stays a request that may have reached the instrument meant or not (acknowledged or
// not), never one it received. Once another instrument answers the question after it, the last
// request is the one that may have reached either, and those before it were received.
TEST(QuestionAfterLast, IsAskedOnlyAfterAnAnsweredLastRequestAndNeverAfterACancel) {
    const struct {
        const char* name;
        End end;
    } ends[] = {{"answered", End::Answered},
                {"unanswered", End::Unanswered},
                {"cancelled while it waits", End::CancelledWhileWaiting},
                {"cancelled as it is answered", End::CancelledAsAnswered},
                {"cancelled between two polls", End::CancelledAfterPoll},
                {"another instrument asked after it", End::AnotherAfter}};
    for (const Command& c : commands()) {
        for (const auto& e : ends) {
            if (e.end == End::CancelledAfterPoll && !c.polled) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            Host host;
            // One poll confirms the service, unless the Cancel is to come between two.
            if (e.end != End::CancelledAfterPoll) host.fake.clearPolls = 0;
            if (e.end != End::CancelledAfterPoll) host.fake.calibrationPolls = 0;
            CancelWithAnswer pump(host);
            host.link.setEventPump(&pump);
            InstrumentTarget target(host.link, host.link.Identity());
            bool lastSent = false;
            host.onRequest([&](const QString& body) {
                if (body.startsWith(c.last + ",")) {
                    lastSent = true;
                    if (e.end == End::Unanswered)
                        host.port.engine.faults.push_front({Fault::Silence});
                    if (e.end == End::CancelledWhileWaiting) host.link.setCancel(true);
                    if (e.end == End::CancelledAsAnswered || e.end == End::CancelledAfterPoll)
                        pump.armed = true;
                } else if (lastSent && body == "IN,R," && e.end == End::AnotherAfter) {
                    host.fake = FakeQM73::Another();
                }
            });
            const bool done = c.run(host);
            EXPECT_EQ(done, e.end == End::Answered);
            const QStringList sent = host.sent();
            const qsizetype last = sent.lastIndexOf(QRegularExpression("^..,[WC],.*"));
            ASSERT_GE(last, 0);
            EXPECT_TRUE(sent[last].startsWith(c.last + ",")) << sent[last].toStdString();
            const QStringList after = sent.mid(last + 1);
            const bool asked = e.end == End::Answered || e.end == End::AnotherAfter;
            EXPECT_EQ(after.value(0), asked ? "IN,R," : "") << after.join(' ').toStdString();
            EXPECT_EQ(after.filter(QRegularExpression("^..,[WC],")), QStringList());

            // The requests before the last one were received: each was asked after.
            const QStringList received = keys(target.received());
            if (e.end == End::Answered) {
                EXPECT_EQ(received.value(received.size() - 1), c.last);
                EXPECT_TRUE(target.unconfirmed().empty());
                continue;
            }
            EXPECT_FALSE(received.contains(c.last)) << received.join(' ').toStdString();
            const auto unconfirmed = target.unconfirmed();
            EXPECT_EQ(keys(unconfirmed), QStringList{c.last});
            if (unconfirmed.size() != 1) continue;
            // An answer that came after the Cancel is not taken in.
            EXPECT_EQ(unconfirmed.front().acknowledged,
                      e.end != End::Unanswered && e.end != End::CancelledWhileWaiting);
            EXPECT_EQ(target.refused(), e.end == End::AnotherAfter);
            if (e.end != End::AnotherAfter) continue;
            // Told as such: what was received, and the last request as one that may have
            // reached either instrument.
            const QString told = target.refusal("Command", 1);
            EXPECT_EQ(told.contains("That instrument received " +
                                    comm::WrittenNames(target.received()) + "."),
                      !received.isEmpty())
                << told.toStdString();
            EXPECT_TRUE(told.contains("Sent after that instrument last answered, " +
                                      comm::WrittenNames(unconfirmed) +
                                      " may have reached it or the instrument now in the cradle."))
                << told.toStdString();
        }
    }
}

// A command names only its own requests: those of an earlier one, answered for or not, are
// neither among those its instrument received nor among those that may have reached either.
TEST(QuestionAfterLast, TheRequestsOfAnEarlierCommandAreNeverNamedAmongThoseOfThisOne) {
    for (const bool earlierAnswered : {true, false}) {
        for (const int swapAt : {1, 2}) {
            SCOPED_TRACE(std::string(earlierAnswered ? "the clock set before"
                                                     : "the clock set before, unanswered") +
                         (swapAt == 1 ? ", refused at once" : ", cut short"));
            Host host;
            {
                InstrumentTarget earlier(host.link, host.link.Identity());
                host.onRequest([&](const QString& body) {
                    if (!earlierAnswered && body.startsWith("HC,W,"))
                        host.port.engine.faults.push_front({Fault::Silence});
                });
                EXPECT_EQ(host.link.SetDateTime(rt::OleDate::now()), earlierAnswered);
            }
            int questions = 0;
            host.onRequest([&](const QString& body) {
                if (body == "IN,R," && ++questions == swapAt) host.fake = FakeQM73::Another();
            });
            InstrumentTarget target(host.link, host.link.Identity());
            host.instrument.setUserID("NEWUSER");
            host.instrument.setAlarmMode(1);
            EXPECT_FALSE(host.link.SetInstrument(host.instrument));
            EXPECT_TRUE(target.refused());
            EXPECT_EQ(target.cutShort(), swapAt > 1);
            EXPECT_EQ(keys(target.received()), QStringList());
            EXPECT_EQ(keys(target.unconfirmed()), swapAt > 1 ? QStringList{"XZ,W"} : QStringList());
            EXPECT_FALSE(target.refusal("Update", 1).contains("clock"))
                << target.refusal("Update", 1).toStdString();
        }
    }
}
