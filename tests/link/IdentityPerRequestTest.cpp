#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "link/InstrumentTarget.h"
#include "tests/link/IdentityTexts.h"
#include "tests/link/ReadHost.h"
#include "tests/support/EndToEndHost.h"

// Each request that changes the instrument is asked for right before it: the instrument in the
// cradle gives its serial number on the command's connection, once. Against the fake instrument,
// changed in place (its lines on) at every kind of request, or answering the question badly.

using comm::CradleAnswer;
using comm::InstrumentTarget;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;
using testsupport::Fault;

namespace {

bool changes(const QString& request) {
    return request.mid(2, 3) == ",W," || request.mid(2, 3) == ",C,";
}

QStringList changeRequests(const QStringList& requests) {
    QStringList found;
    for (const QString& r : requests)
        if (changes(r)) found << r;
    return found;
}

struct Command {
    const char* name;
    std::function<bool(EndToEndHost&)> run;
};

// The commands that change or erase the instrument; the settings update with three groups.
std::vector<Command> commands() {
    return {
        {"erase", [](EndToEndHost& h) { return h.link.BodyDataClear(); }},
        {"power off", [](EndToEndHost& h) { return h.link.BodyPowerOff(); }},
        {"clock", [](EndToEndHost& h) { return h.link.SetDateTime(rt::OleDate::now()); }},
        {"update",
         [](EndToEndHost& h) {
             h.instrument.setUserID("NEWUSER");
             h.instrument.setAlarmMode(1);
             h.instrument.setIntervals(30);
             return h.link.SetInstrument(h.instrument);
         }},
        {"default set", [](EndToEndHost& h) { return h.link.SetInitValue(h.instrument); }},
        {"zero", [](EndToEndHost& h) { return h.link.ZeroCal("1111"); }},
        {"span", [](EndToEndHost& h) { return h.link.SpanCal("0001,*****,*****,*****,  500"); }},
    };
}

// A connected host whose instrument's settings were read, with the command's target set.
using Host = linktest::ReadHost;

}  // namespace

// The same instrument throughout (or a clone that gives its serial number) gets every request
// of every command, each right after one question; nothing else changes.
TEST(IdentityPerRequest, EveryRequestThatChangesTheInstrumentIsAskedForRightBeforeIt) {
    for (const Command& command : commands()) {
        for (const bool clone : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (clone ? ", a clone" : ""));
            Host host;
            // Its lines kept on once it is off: the power off is asked after too, at the end of
            // its wait.
            host.linesStayOn = true;
            InstrumentTarget target(host.link, host.link.Identity());
            if (clone) {
                host.fake = FakeQM73::Another();
                host.fake.serial = "SN000001";
            }
            EXPECT_TRUE(command.run(host));
            EXPECT_FALSE(target.refused());
            const QStringList sent = host.sent();
            const QStringList changing = changeRequests(sent);
            ASSERT_FALSE(changing.isEmpty());
            for (qsizetype i = 0; i < sent.size(); ++i)
                if (changes(sent[i])) {
                    EXPECT_EQ(sent.value(i - 1), "IN,R,") << sent[i].toStdString();
                }
            // One question a request, one after the last, and no other.
            EXPECT_EQ(sent.count("IN,R,"), changing.size() + 1) << sent.join(' ').toStdString();
            EXPECT_EQ(sent.last(), "IN,R,");
        }
    }
}

// The instrument in the cradle is changed in place right before the question before one request
// of a command of many requests: that request and every later one go nowhere, the new instrument
// keeps all it holds, and the command tells exactly which requests the instrument meant received,
// and which one went out after its last answer, so that it may have reached either.
TEST(IdentityPerRequest, AChangeBeforeAnyRequestEndsTheCommandThere) {
    const QString defaults = "Default Set";
    struct Case {
        const char* name;
        bool defaultSet;   // else the update of three groups
        QString before;    // the request the instrument is changed before ("": right before none)
        bool cutShort;     // something was sent before
        QString received;  // the list told as received
        QString inGap;     // the request told as sent after the last answer
    };
    const std::vector<Case> cases = {
        {"default set, before its first write", true, "XZ,W,", false, "", ""},
        {"default set, before the manufacture number", true, "HN,W,", true, "", "the user ID"},
        {"default set, before the alarm pattern", true, "AP,W,", true, "the user ID",
         "the manufacture number"},
        {"default set, before the clock", true, "HC,W,", true, "",
         "the order to keep the new settings"},
        {"default set, before the erase", true, "XC,W,", true, "", "the clock"},
        {"default set, between the erase and its poll", true, "XC,C,", true, "", "the erase"},
        {"update, before its second write", false, "AP,W,", true, "", "the user ID"},
        {"update, before the order to keep it", false, "DW,W,", true,
         "the user ID and the alarm pattern", "the interval trend time"},
    };
    const auto prepare = [](Host& host, bool defaultSet) {
        if (defaultSet) return;
        host.instrument.setUserID("NEWUSER");
        host.instrument.setAlarmMode(1);
        host.instrument.setIntervals(30);
    };
    const auto run = [](Host& host, bool defaultSet) {
        return defaultSet ? host.link.SetInitValue(host.instrument)
                          : host.link.SetInstrument(host.instrument);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests of the command, as the same instrument throughout receives them.
        QStringList order;
        {
            Host whole;
            prepare(whole, c.defaultSet);
            InstrumentTarget target(whole.link, whole.link.Identity());
            ASSERT_TRUE(run(whole, c.defaultSet));
            order = changeRequests(whole.sent());
        }
        const qsizetype at = order.indexOf(QRegularExpression("^" + c.before + ".*"));
        ASSERT_GE(at, 0);
        Host host;
        prepare(host, c.defaultSet);
        InstrumentTarget target(host.link, host.link.Identity());
        bool swapped = false;
        host.onRequest([&](const QString& body) {
            // The question right before the request `c.before`.
            if (swapped || body != "IN,R," || changeRequests(host.sent()).size() != at) return;
            swapped = true;
            host.fake = FakeQM73::Another();
        });
        const bool done = run(host, c.defaultSet);
        ASSERT_TRUE(swapped);
        EXPECT_FALSE(done);
        EXPECT_TRUE(target.refused());
        EXPECT_EQ(target.cutShort(), c.cutShort);
        EXPECT_EQ(host.link.LastAnswer().kind, CradleAnswer::Another);
        // Nothing after the question that found the other instrument but its own connection.
        const QStringList sent = host.sent();
        const qsizetype last = sent.lastIndexOf(QRegularExpression("^..,[WC],.*"));
        for (const QString& r : sent.mid(last + 1))
            EXPECT_TRUE(r == "IN,R," || r == "RC,R,") << r.toStdString();
        EXPECT_FALSE(sent.mid(last + 1).contains(c.before));
        // The instrument in the cradle now holds what it held, its own serial number too.
        const FakeQM73 another = FakeQM73::Another();
        EXPECT_EQ(host.fake.serial, another.serial);
        EXPECT_EQ(host.fake.user, another.user);
        EXPECT_EQ(host.fake.alarmMode, another.alarmMode);
        EXPECT_EQ(host.fake.clock, another.clock);
        EXPECT_EQ(host.fake.intervals.size(), another.intervals.size());
        EXPECT_FALSE(host.fake.poweredOff);
        // An erase the instrument acknowledged is known as such.
        EXPECT_EQ(host.link.EraseAcknowledged(), c.before == "XC,C,");
        const QString told = target.refusal(defaults, 1);
        if (!c.cutShort) {
            EXPECT_TRUE(told.contains("was not carried out")) << told.toStdString();
            continue;
        }
        EXPECT_TRUE(
            told.startsWith("\"Default Set\" was cut short: asked again for its serial "
                            "number, the instrument in the cradle gave QM73-000456, not "
                            "the serial number of the instrument it was meant for "
                            "(SN000001). "))
            << told.toStdString();
        EXPECT_EQ(told.contains("That instrument received " + c.received + "."),
                  !c.received.isEmpty())
            << told.toStdString();
        if (c.before == "HC,W,") {
            EXPECT_TRUE(told.contains(" and the over-scale settings. Sent after"))
                << told.toStdString();
        }
        EXPECT_TRUE(told.contains("Sent after that instrument last answered, " + c.inGap +
                                  " may have reached it or the instrument now in the cradle."))
            << told.toStdString();
        // Only an erase that may have reached the instrument in the cradle asks for it to be
        // downloaded first.
        EXPECT_EQ(told.contains("The instrument now in the cradle (serial number QM73-000456) "
                                "may have been erased: download it before anything else."),
                  c.inGap == "the erase")
            << told.toStdString();
        EXPECT_TRUE(
            told.endsWith("Nothing more was sent. Put the instrument it was meant for (serial "
                          "number SN000001) back in its cradle and ask again once it has "
                          "connected."))
            << told.toStdString();
    }
}

// A serial number that Default Set writes becomes the one the instrument goes by only once the
// instrument that gave the old one right before has acknowledged it.
TEST(IdentityPerRequest, AWrittenSerialNumberIsExpectedOnlyOnceAcknowledged) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the write refused" : "the write acknowledged");
        Host host;
        host.instrument.setSerialNo("SN999999");
        if (refused) host.fake.refusedWrites << "IN";
        InstrumentTarget target(host.link, host.link.Identity());
        EXPECT_EQ(host.link.SetInitValue(host.instrument), !refused);
        EXPECT_FALSE(target.refused());
        EXPECT_EQ(host.link.Identity().serialNo, refused ? "SN000001" : "SN999999");
        EXPECT_EQ(host.fake.intervals.empty(), !refused);
        // After a refused write, nothing more of the command went out but the question after
        // it, which holds the instrument's sensor ID and user ID too, asked before its serial
        // number, once a new serial number was sent.
        if (refused) {
            const QStringList sent = host.sent();
            EXPECT_TRUE(sent.value(sent.size() - 4).startsWith("IN,W,"));
            EXPECT_EQ(sent.mid(sent.size() - 3), QStringList({"XK,R,", "XZ,R,", "IN,R,"}));
        }
    }
}

// An instrument that answers the question without a serial number, garbled, too late or only
// every other time does not identify itself: the command ends at that question, nothing of it is
// sent after, not even again, and the user is told as much, never that it was taken away.
TEST(IdentityPerRequest, AnInstrumentThatDoesNotIdentifyItselfEndsTheCommandThere) {
    struct Case {
        const char* name;
        // Applied to each answer of the question, counted from 1.
        std::function<void(EndToEndHost&, int)> answer;
        CradleAnswer::Kind found;
        QString told;
    };
    const std::vector<Case> cases = {
        {"no serial number", [](EndToEndHost& h, int) { h.fake.serial.clear(); },
         CradleAnswer::NoSerial, identitytest::EraseNoSerial},
        {"garbled",
         [](EndToEndHost& h, int) { h.port.engine.faults.push_front({Fault::BadChecksum}); },
         CradleAnswer::NoSerial, identitytest::EraseNoSerial},
        {"late by 9 s",
         [](EndToEndHost& h, int) {
             h.port.engine.faults.push_front({Fault::Late, 90});
         },
         CradleAnswer::NotInTime, identitytest::EraseNotInTime},
        {"every other time",
         [](EndToEndHost& h, int n) {
             if (n % 2 == 1) h.port.engine.faults.push_front({Fault::Silence});
         },
         CradleAnswer::NotInTime, identitytest::EraseNotInTime},
    };
    for (const Command& command : commands()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command.name) + ", " + c.name);
            Host host;
            InstrumentTarget target(host.link, host.link.Identity());
            int questions = 0;
            host.onRequest([&](const QString& body) {
                if (body == "IN,R,") c.answer(host, ++questions);
            });
            EXPECT_FALSE(command.run(host));
            EXPECT_TRUE(target.refused());
            EXPECT_EQ(host.link.LastAnswer().kind, c.found);
            // A while later, whatever answers came late: no request was sent twice, none after
            // the question that failed.
            host.pump.waitWhile([&, n = 0]() mutable { return ++n < 300; });
            const QStringList sent = host.sent();
            const QStringList changing = changeRequests(sent);
            for (const QString& r : changing)
                EXPECT_EQ(changing.count(r), 1) << r.toStdString();
            const qsizetype failed =
                sent.indexOf("IN,R,", sent.lastIndexOf(QRegularExpression("^..,[WC],.*")));
            ASSERT_GE(failed, 0);
            for (const QString& r : sent.mid(failed))
                EXPECT_TRUE(r == "IN,R," || r == "RC,R,") << r.toStdString();
            if (!target.cutShort()) {
                EXPECT_EQ(target.refusal("Erase", 1), c.told);
            } else {
                EXPECT_TRUE(target.refusal("Erase", 1).contains("was cut short"));
            }
            EXPECT_FALSE(host.fake.poweredOff);
        }
    }
}
