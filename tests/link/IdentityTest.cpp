#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <functional>

#include "link/InstrumentTarget.h"
#include "link/ShownSerialNo.h"
#include "tests/link/IdentityTexts.h"
#include "tests/support/EndToEndHost.h"

using comm::InstrumentIdentity;
using comm::InstrumentTarget;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;

namespace {

// The instrument in the cradle is taken out, and `serial` (another instrument, or the same one
// again) put in: its lines drop, come on again, and it connects.
// The instrument is taken out of its cradle: its lines drop.
bool takeOut(EndToEndHost& host) {
    host.port.plugged = false;
    int ticks = 0;
    host.pump.waitWhile([&] { return host.link.Connected() && ++ticks < 20; });
    return !host.link.Connected();
}

bool replaceInstrument(EndToEndHost& host, const QString& serial) {
    if (!takeOut(host)) return false;
    host.fake = FakeQM73::Typical();
    host.fake.serial = serial;
    host.port.plugged = true;
    int ticks = 0;
    host.pump.waitWhile([&] { return !host.link.Connected() && ++ticks < 100; });
    return host.link.Connected();
}

QStringList requestsFrom(const EndToEndHost& host, qsizetype from) {
    return host.port.engine.requests.mid(from);
}

struct Operation {
    const char* name;
    std::function<bool(EndToEndHost&)> run;
    const char* request;  // the request it sends first
};

// The commands that change or erase the instrument.
std::vector<Operation> changingOperations() {
    return {
        {"erase", [](EndToEndHost& h) { return h.link.BodyDataClear(); }, "XC,W,"},
        {"power off", [](EndToEndHost& h) { return h.link.BodyPowerOff(); }, "RO,W,"},
        {"clock", [](EndToEndHost& h) { return h.link.SetDateTime(rt::OleDate::now()); }, "HC,W,"},
        {"settings",
         [](EndToEndHost& h) {
             h.instrument.setUserID("NEWUSER");
             return h.link.SetInstrument(h.instrument);
         },
         "XZ,W,"},
        {"defaults", [](EndToEndHost& h) { return h.link.SetInitValue(h.instrument); }, "XZ,W,"},
        {"zero calibration", [](EndToEndHost& h) { return h.link.ZeroCal("1111"); }, "SZ,W,"},
        {"span calibration",
         [](EndToEndHost& h) { return h.link.SpanCal("0001,*****,*****,*****,  500"); }, "S2,W,"},
    };
}

}  // namespace

TEST(Identity, EachConnectionIsNumberedAndNamedByTheSerialNumberItGivesAsItConnects) {
    std::vector<InstrumentIdentity> atConnect;
    EndToEndHost host;
    QObject::connect(&host.link, &comm::uclVyif::OnConnect,
                     [&] { atConnect.push_back(host.link.Identity()); });
    EXPECT_FALSE(host.link.Identity().connected());
    ASSERT_TRUE(host.connect());
    const InstrumentIdentity first = host.link.Identity();
    EXPECT_EQ(first.connection, 1);
    EXPECT_EQ(first.serialNo, "SN000001");

    // The same instrument plugged in again is a new connection; another one is named by its
    // own serial number.
    ASSERT_TRUE(replaceInstrument(host, "SN000001"));
    const InstrumentIdentity again = host.link.Identity();
    EXPECT_EQ(again.connection, 2);
    EXPECT_FALSE(again.sameAs(first));
    ASSERT_TRUE(replaceInstrument(host, "QM73-000456"));
    EXPECT_EQ(host.link.Identity().connection, 3);
    EXPECT_EQ(host.link.Identity().serialNo, "QM73-000456");

    // Each connection is told once, and only once its serial number is known.
    QCoreApplication::processEvents();
    ASSERT_EQ(atConnect.size(), 3u);
    EXPECT_EQ(atConnect[0].serialNo, "SN000001");
    EXPECT_EQ(atConnect[2].serialNo, "QM73-000456");
    EXPECT_EQ(host.port.engine.requests.count("IN,R,"), 3);
}

// An instrument that does not give its serial number is not connected: nothing could be meant
// for it. The port is opened again, as for a connect request left unanswered.
TEST(Identity, AnInstrumentThatDoesNotGiveItsSerialNumberIsNotConnected) {
    EndToEndHost host;
    host.port.engine.responder = [](const QString& body) -> std::optional<QStringList> {
        if (body == "RC,R,") return QStringList{"RC,R,QM-73"};
        return std::nullopt;
    };
    int connects = 0;
    QObject::connect(&host.link, &comm::uclVyif::OnConnect, [&] { ++connects; });
    host.link.setPortOpen(true);
    int ticks = 0;
    host.pump.waitWhile([&] { return ++ticks < 40; });
    EXPECT_FALSE(host.link.Connected());
    EXPECT_EQ(connects, 0);
    EXPECT_GE(host.port.closes, 1);
    EXPECT_GE(host.port.engine.requests.count("RC,R,"), 2);
    EXPECT_GE(host.port.engine.requests.count("IN,R,"), 2);
}

// A command meant for one instrument sends nothing to another one that took its place, nor to
// the same instrument on a new connection; on its own connection it goes out as before.
TEST(Identity, ACommandIsSentOnlyToTheInstrumentItIsMeantFor) {
    const std::vector<Operation> operations = [] {
        std::vector<Operation> all = changingOperations();
        all.push_back(
            {"download", [](EndToEndHost& h) { return h.link.GetInterval(h.intervals); }, "DR,R,"});
        return all;
    }();
    struct Change {
        const char* name;
        const char* serial;  // the instrument connected when the command runs; none: unplugged
        QString refusal;
    };
    const std::vector<Change> changes = {
        {"another instrument", "QM73-000456",
         "\"Erase\" was not carried out: the instrument it was meant for (serial number SN000001) "
         "is no longer connected; another instrument (serial number QM73-000456) is connected "
         "now, and nothing was sent to it. Ask again if it is meant for the instrument connected "
         "now."},
        {"the same instrument on a new connection", "SN000001",
         "\"Erase\" was not carried out: the instrument (serial number SN000001) was connected "
         "anew after it was asked, and what it holds may have changed since. Nothing was sent. "
         "Ask again if it is still wanted."},
        {"no instrument", nullptr,
         "\"Erase\" was not carried out: the instrument it was meant for (serial number SN000001) "
         "is no longer connected, and no instrument is connected now. Nothing was sent. Put that "
         "instrument back in its cradle and ask again once it has connected."},
    };
    for (const Operation& op : operations) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(op.name) + ", " + change.name);
            EndToEndHost host;
            ASSERT_TRUE(host.connect());
            ASSERT_TRUE(host.link.GetInstrument(host.instrument));
            const InstrumentIdentity meant = host.link.Identity();
            if (change.serial) {
                ASSERT_TRUE(replaceInstrument(host, change.serial));
            } else {
                ASSERT_TRUE(takeOut(host));
            }
            const qsizetype from = host.port.engine.requests.size();
            InstrumentTarget target(host.link, meant);
            EXPECT_FALSE(op.run(host));
            EXPECT_TRUE(target.refused());
            EXPECT_EQ(requestsFrom(host, from), QStringList());
            // The user has been told of the connection now (none: nothing to tell).
            EXPECT_EQ(target.refusal("Erase", host.link.Identity().connection), change.refusal);
            EXPECT_FALSE(host.fake.poweredOff);
            EXPECT_FALSE(host.fake.intervals.empty());
        }
        SCOPED_TRACE(std::string(op.name) + ", on its own connection");
        EndToEndHost host;
        ASSERT_TRUE(host.connect());
        ASSERT_TRUE(host.link.GetInstrument(host.instrument));
        const qsizetype from = host.port.engine.requests.size();
        InstrumentTarget target(host.link, host.link.Identity());
        EXPECT_TRUE(target.holds());
        EXPECT_TRUE(op.run(host));
        EXPECT_FALSE(target.refused());
        // A command that changes the instrument asks first which instrument is there.
        const QStringList sent = requestsFrom(host, from);
        const bool changes = QString(op.request).mid(2, 3) == ",W,";
        EXPECT_EQ(sent.value(0), changes ? "IN,R," : op.request);
        EXPECT_TRUE(sent.value(changes ? 1 : 0).startsWith(op.request));
    }
}

// Where the cradle keeps its lines on, an instrument lifted out and another one put in between
// two requests shows no line drop. The question asked before every command that changes the
// instrument finds it: nothing is sent to it, and the connection ends, so that the instrument in
// the cradle connects as a new one. The instrument meant, or a clone with its serial number (the
// serial number is all an instrument tells), is sent the command after the one question.
TEST(Identity, AnInstrumentChangedInTheCradleWithItsLinesOnGetsNoCommandMeantForAnother) {
    const QString gone =
        "\"Erase\" was not carried out: the instrument it was meant for (serial number SN000001) "
        "is no longer connected. Nothing was sent. Once the instrument in the cradle has "
        "connected, ask again if it is meant for that one.";
    const struct {
        const char* name;
        std::function<void(FakeQM73&)> change;
        bool sent;
        QString connectsAs;  // the serial number it connects with afterwards ("": none)
        QString refusal;
    } cradles[] = {
        {"another instrument", [](FakeQM73& f) { f = FakeQM73::Another(); }, false, "QM73-000456",
         gone},
        {"one that gives no serial number",
         [](FakeQM73& f) {
             f = FakeQM73::Another();
             f.serial.clear();
         },
         false, "", identitytest::EraseNoSerial},
        {"one that does not answer its serial number", [](FakeQM73& f) { f.unanswered << "IN,R,"; },
         false, "", identitytest::EraseNotInTime},
        {"the same instrument", [](FakeQM73&) {}, true, "", ""},
        {"a clone with the same serial number",
         [](FakeQM73& f) {
             f = FakeQM73::Another();
             f.serial = "SN000001";
         },
         true, "", ""},
    };
    for (const Operation& op : changingOperations()) {
        for (const auto& cradle : cradles) {
            SCOPED_TRACE(std::string(op.name) + ", " + cradle.name);
            EndToEndHost host;
            ASSERT_TRUE(host.connect());
            ASSERT_TRUE(host.link.GetInstrument(host.instrument));
            InstrumentTarget target(host.link, host.link.Identity());
            cradle.change(host.fake);
            const FakeQM73 before = host.fake;
            const qsizetype from = host.port.engine.requests.size();
            const bool done = op.run(host);
            const QStringList sent = requestsFrom(host, from);
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_EQ(sent.first(), "IN,R,");
            if (cradle.sent) {
                EXPECT_TRUE(done);
                EXPECT_FALSE(target.refused());
                EXPECT_TRUE(sent.value(1).startsWith(op.request));
                continue;
            }
            EXPECT_FALSE(done);
            EXPECT_TRUE(target.refused());
            EXPECT_FALSE(target.cutShort());
            EXPECT_EQ(sent.filter(",W,"), QStringList());
            EXPECT_EQ(sent.filter(",C,"), QStringList());
            EXPECT_EQ(target.refusal("Erase", 1), cradle.refusal);
            EXPECT_EQ(host.fake.intervals.size(), before.intervals.size());
            EXPECT_EQ(host.fake.user, before.user);
            EXPECT_EQ(host.fake.poweredOff, before.poweredOff);
            // The connection has ended; what is in the cradle connects as any new instrument.
            EXPECT_FALSE(host.link.Connected());
            EXPECT_FALSE(target.holds());
            if (cradle.connectsAs.isEmpty()) continue;
            int ticks = 0;
            host.pump.waitWhile([&] { return !host.link.Connected() && ++ticks < 100; });
            EXPECT_EQ(host.link.Identity().connection, 2);
            EXPECT_EQ(host.link.Identity().serialNo, cradle.connectsAs);
            EXPECT_FALSE(target.holds());
        }
    }
}

// The target outlives a connection: once it was refused, an instrument that connects later
// gets nothing either, and a target that ends gives the link back to the commands without one.
TEST(Identity, ARefusedTargetStaysRefusedAndEndsWithItsCommand) {
    EndToEndHost host;
    ASSERT_TRUE(host.connect());
    {
        InstrumentTarget target(host.link, host.link.Identity());
        ASSERT_TRUE(replaceInstrument(host, "QM73-000456"));
        EXPECT_FALSE(target.holds());
        const qsizetype from = host.port.engine.requests.size();
        EXPECT_FALSE(host.link.BodyDataClear());
        EXPECT_EQ(requestsFrom(host, from), QStringList());
    }
    EXPECT_FALSE(host.link.Target().has_value());
    EXPECT_TRUE(host.link.GetInstrument(host.instrument));
    EXPECT_EQ(host.instrument.SerialNo(), "QM73-000456");
}

// Each refusal names what is connected as it is refused: none while the cradle is empty, then the
// instrument put in since, not the empty cradle of the earlier refusal.
TEST(Identity, EachRefusalNamesWhatIsConnectedAsItIsRefused) {
    EndToEndHost host;
    ASSERT_TRUE(host.connect());
    InstrumentTarget target(host.link, host.link.Identity());
    ASSERT_TRUE(takeOut(host));
    EXPECT_FALSE(target.holds());
    EXPECT_EQ(target.refusal("Erase", 1),
              "\"Erase\" was not carried out: the instrument it was meant for (serial number "
              "SN000001) is no longer connected, and no instrument is connected now. Nothing was "
              "sent. Put that instrument back in its cradle and ask again once it has connected.");
    host.fake = FakeQM73::Another();
    host.port.plugged = true;
    int ticks = 0;
    host.pump.waitWhile([&] { return !host.link.Connected() && ++ticks < 100; });
    ASSERT_TRUE(host.link.Connected());
    EXPECT_FALSE(host.link.BodyDataClear());
    EXPECT_EQ(target.refusal("Erase", host.link.Identity().connection),
              "\"Erase\" was not carried out: the instrument it was meant for (serial number "
              "SN000001) is no longer connected; another instrument (serial number QM73-000456) is "
              "connected now, and nothing was sent to it. Ask again if it is meant for the "
              "instrument connected now.");
}

// A serial number as the instrument gave it is shown on one line, printable and bounded.
TEST(Identity, ASerialNumberIsShownPrintableAndBounded) {
    const struct {
        QString given, shown;
    } cases[] = {
        {"QM73-000123", "QM73-000123"},
        {"", ""},
        {"AB\r\nCD\x01\x7f", "AB??CD??"},
        {QString(24, 'X'), QString(24, 'X')},
        {QString(200, 'X'), QString(21, 'X') + "..."},
        {QString(30, '\x02'), QString(21, '?') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(comm::ShownSerialNo(c.given), c.shown);
    }
}

// A refusal names the command, the instrument it was meant for and what is connected instead,
// with the next step: for a page's settings, reading them (again). An instrument that connected
// since is named only once the user has been told of its connection; an odd serial number is
// shown printable and bounded.
TEST(Identity, ARefusalNamesTheCommandTheInstrumentsAndTheNextStep) {
    using Meant = InstrumentTarget::Meant;
    // Control bytes are dropped with the frame's own; DEL is not.
    const QString odd = "A\x7f" + QString(100, 'Z');
    const QString oddShown = "A?" + QString(19, 'Z') + "...";
    struct Case {
        const char* name;
        Meant kind;
        bool meantNone;   // the command was meant for no instrument (a page that shows none)
        const char* now;  // the instrument connected when it runs; none: taken out
        bool told;        // the user has been told of that connection
        QString refusal;
    };
    const QString update = "\"Update\" was not carried out: ";
    const QString readAgain =
        "Read its settings again with \"Instrument Information\" on the Download page, then ask "
        "again.";
    const std::vector<Case> cases = {
        {"another, not yet told", Meant::Connected, false, "QM73-000456", false,
         "\"Update\" was not carried out: the instrument it was meant for (serial number "
         "SN000001) is no longer connected. Nothing was sent. Once the instrument in the cradle "
         "has connected, ask again if it is meant for that one."},
        {"none meant, another told", Meant::Connected, true, "QM73-000456", true,
         update + "no instrument was connected when it was asked, and nothing was sent to the "
                  "instrument connected now (serial number QM73-000456). Ask again if it is meant "
                  "for that instrument."},
        {"none meant, another not told", Meant::Connected, true, "QM73-000456", false,
         update + "no instrument was connected when it was asked. Nothing was sent. Ask again "
                  "once the instrument has connected."},
        {"page shows none, the same connected", Meant::Shown, true, nullptr, true,
         update + "this page shows no settings read whole from an instrument (none were read, "
                  "or their reading was cut short). Nothing was sent. Read the settings of the "
                  "instrument connected with \"Instrument Information\" on the Download page, "
                  "then ask again."},
        {"page's instrument gone, none connected", Meant::Shown, false, nullptr, false,
         update + "the settings on this page were read from the instrument (serial number "
                  "SN000001), which is no longer connected, and no instrument is connected now. "
                  "Nothing was sent. To change that instrument, put it back in its cradle and "
                  "read its settings again with \"Instrument Information\" on the Download page, "
                  "then ask again."},
        {"page's instrument gone, another told", Meant::Shown, false, "QM73-000456", true,
         update + "the settings on this page were read from the instrument (serial number "
                  "SN000001), which is no longer connected; another instrument (serial number "
                  "QM73-000456) is connected now, and nothing was sent to it. To change the "
                  "instrument connected now, first read its settings with \"Instrument "
                  "Information\" on the Download page."},
        {"page's instrument gone, another not told", Meant::Shown, false, "QM73-000456", false,
         update + "the settings on this page were read from the instrument (serial number "
                  "SN000001), which is no longer connected. Nothing was sent. Read the settings "
                  "of the instrument to be changed with \"Instrument Information\" on the "
                  "Download page, then ask again."},
        {"page's instrument connected anew", Meant::Shown, false, "SN000001", true,
         update +
             "the settings on this page were read from the instrument (serial number "
             "SN000001) before it was connected anew, and what it holds may have changed "
             "since. Nothing was sent. " +
             readAgain},
        {"an odd serial number", Meant::Connected, false, "ODD", true,
         update +
             "the instrument it was meant for (serial number SN000001) is no longer "
             "connected; another instrument (serial number " +
             oddShown +
             ") is connected now, and nothing was sent to it. Ask again if it is meant for the "
             "instrument connected now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndToEndHost host;
        ASSERT_TRUE(host.connect());
        const InstrumentIdentity meant = c.meantNone ? InstrumentIdentity{} : host.link.Identity();
        if (c.now && QString(c.now) == "ODD") {
            ASSERT_TRUE(replaceInstrument(host, odd));
        } else if (c.now && !(c.meantNone && c.kind == Meant::Shown)) {
            ASSERT_TRUE(replaceInstrument(host, c.now));
        } else if (!c.now) {
            ASSERT_TRUE(takeOut(host));
        }
        const int64_t told = c.told ? host.link.Identity().connection : 0;
        const qsizetype from = host.port.engine.requests.size();
        InstrumentTarget target(host.link, meant, c.kind);
        EXPECT_FALSE(target.holds());
        EXPECT_FALSE(host.link.BodyDataClear());
        EXPECT_EQ(requestsFrom(host, from), QStringList());
        EXPECT_EQ(target.refusal("Update", told), c.refusal);
    }
}

// A page that shows no instrument's settings sends them nowhere, with or without an instrument
// connected; the settings it shows read whole on the connection still there go out.
TEST(Identity, APageThatShowsNoInstrumentsSettingsSendsNothing) {
    EndToEndHost host;
    ASSERT_TRUE(host.connect());
    {
        InstrumentTarget target(host.link, {}, InstrumentTarget::Meant::Shown);
        EXPECT_FALSE(target.holds());
    }
    InstrumentTarget target(host.link, host.link.Identity(), InstrumentTarget::Meant::Shown);
    EXPECT_TRUE(target.holds());
    EXPECT_TRUE(host.link.SetDateTime(rt::OleDate::now()));
}
