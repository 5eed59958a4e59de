/*
 * End-to-end tests of the link against a fake instrument: uploads of changed settings (their
 * order, field widths, refusals and flags), the clock, initial values, calibrations, memory erase,
 * power off, live readings and memory dump list files. Each test starts from a ReadHost, which
 * connects, reads the settings whole, lowers every change flag and empties the request record.
 * After that, commands() shows only what the test itself wrote or polled, and serialLog() shows
 * which start, finish and failure markers the link wrote. Faults come from the fake's fields or
 * from swapping the engine's responder, and nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <csignal>
#include <functional>
#include <string>

#include "core/SerialLog.h"
#include "link/Frame.h"
#include "runtime/RuntimeError.h"
#include "tests/support/EndToEndHost.h"
#include "tests/support/FileSizeLimit.h"

using comm::uclVyif;
using core::GasFlag;
using core::InstrumentFlag;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;
using testsupport::Fault;

namespace {

// The requests that are not link acknowledgements, connects or settings reads.
QStringList commands(const EndToEndHost& host) {
    // Reads and link acknowledgements are dropped, so what is left is the order of writes, commits
    // and polls that the tests compare whole.
    QStringList out;
    for (const QString& r : host.port.engine.requests)
        if (r != "RC,R," && !r.endsWith("[ACK]") && !r.endsWith("[NAK]") && !r.contains(",R,"))
            out << r;
    return out;
}

QString serialLog(const EndToEndHost& host) {
    // The log may still be buffered, so it is flushed before the file is read. A log that cannot
    // be opened reads as empty, and any contains() check on it then fails.
    core::FlushLog();
    QFile f(host.link.serialLogPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A host whose instrument model was read from the fake, with no change flag raised.
struct ReadHost : EndToEndHost {
    // The three steps run in this order: connect, read the settings, then lower the flags the read
    // raised. The request record is cleared last, so the connect and the read are never counted as
    // the test's commands.
    explicit ReadHost(const FakeQM73& fake = FakeQM73::Typical()) : EndToEndHost(fake) {
        EXPECT_TRUE(connect());
        EXPECT_TRUE(link.GetInstrument(instrument));
        instrument.ClearChangeFlags();
        port.engine.requests.clear();
    }
};

}  // namespace

TEST(Upload, ChangedSettingsAreWrittenInOrderThenCommittedAndReadBack) {
    // The settings are set in one order but written in the link's own: user ID, alarm mode,
    // contrast, then the "DW" commit. The user ID is padded to ten characters.
    ReadHost host;
    host.instrument.setLcdContrast(8);
    host.instrument.setUserID("AB");
    host.instrument.setAlarmMode(3);
    ASSERT_TRUE(host.link.SetInstrument(host.instrument));
    EXPECT_EQ(commands(host), QStringList({"XZ,W,AB        ", "AP,W,3", "UL,W,08", "DW,W,"}));
    for (InstrumentFlag f : {InstrumentFlag::Change_LcdContrast, InstrumentFlag::Change_UserID,
                             InstrumentFlag::Change_AlarmMode})
        EXPECT_FALSE(host.instrument.Change(f));
    EXPECT_EQ(host.link.Status(), uclVyif::StatusDone);

    // A fresh instrument is read back, so the values are checked from what the fake holds, not
    // from the model that was sent.
    core::clsInstrument again;
    ASSERT_TRUE(host.link.GetInstrument(again));
    EXPECT_EQ(again.LcdContrast(), 8);
    EXPECT_EQ(again.UserID(), "AB");
    EXPECT_EQ(again.AlarmMode(), 3);
    const QString log = serialLog(host);
    EXPECT_TRUE(log.contains("---Instrument Upload Started---"));
    EXPECT_TRUE(log.contains("---Instrument Upload Finished---"));
}

// Each case changes one setting and expects exactly one row of its fixed width. The user ID is
// padded to ten characters, and an empty one goes as "*". The serial number is cut to twelve. The
// numbers are sent as four or two hex digits, so 300 gives "012C" and 12 gives "0C".
TEST(Upload, RowParametersHaveTheirFixedWidths) {
    struct Case {
        const char* name;
        std::function<void(core::clsInstrument&)> change;
        QString body;
    };
    const std::vector<Case> cases = {
        {"short user ID", [](auto& i) { i.setUserID("AB"); }, "XZ,W,AB        "},
        {"empty user ID", [](auto& i) { i.setUserID(""); }, "XZ,W,*         "},
        {"long serial", [](auto& i) { i.setSerialNo("ABCDEFGHIJKLMN"); }, "IN,W,ABCDEFGHIJKL"},
        {"warning levels",
         [](auto& i) {
             // The warning row carries all four gases in fields five wide. A level goes out scaled
             // by its gas point, so 5.5 at one point is sent as 55.
             const float levels[] = {25.0f, 5.5f, 0.0f, -1.0f};
             const int16_t points[] = {0, 1, 0, 0};
             for (int g = 0; g < 4; ++g) {
                 i.setGasPoint(g, points[g]);
                 i.setWarning(g, levels[g]);
             }
         },
         "A1,W,   25,   55,    0,00000"},
        {"one gas flag sends all four", [](auto& i) { i.setChange(GasFlag::Change_Warn, 2, true); },
         "A1,W,00000,00000,00000,  100"},
        {"alarm mode", [](auto& i) { i.setAlarmMode(3); }, "AP,W,3"},
        {"display ID as a flag", [](auto& i) { i.setDispID(5); }, "XI,W,1"},
        {"interval in hex", [](auto& i) { i.setIntervals(300); }, "XP,W,012C"},
        {"confirmation beep in hex", [](auto& i) { i.setConfermation(300); }, "XB,W,012C"},
        {"back light in hex", [](auto& i) { i.setLcdBackLight(300); }, "XT,W,012C"},
        {"calibration limit in hex", [](auto& i) { i.setCalLimit(300); }, "SC,W,012C"},
        {"contrast in two hex digits", [](auto& i) { i.setLcdContrast(12); }, "UL,W,0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadHost host;
        c.change(host.instrument);
        // Gas enable and mode change are lowered on every gas, so that no rows of theirs join the
        // one row each case expects.
        for (GasFlag f : {GasFlag::Change_GasEnable, GasFlag::Change_ModeChange})
            for (int g = 0; g < 4; ++g)
                host.instrument.setChange(f, g, false);
        EXPECT_TRUE(host.link.SetInstrument(host.instrument));
        EXPECT_EQ(commands(host), QStringList({c.body, "DW,W,"}));
        for (int g = 0; g < 4; ++g)
            EXPECT_FALSE(host.instrument.Change(GasFlag::Change_Warn, g));
    }
}

TEST(Upload, RefusedRowStopsTheRunAndKeepsTheUnsentFlags) {
    // The fake refuses "HN" (the dummy serial). The run sends the user ID and the serial number
    // first, then stops at the refused row.
    FakeQM73 fake = FakeQM73::Typical();
    fake.refusedWrites = {"HN"};
    ReadHost host(fake);
    host.instrument.setUserID("U2");
    host.instrument.setSerialNo("S2");
    host.instrument.setDummySerial("D2");
    host.instrument.setAlarmMode(1);
    host.instrument.setDispID(0);
    EXPECT_FALSE(host.link.SetInstrument(host.instrument));

    const QStringList sent = commands(host);
    EXPECT_TRUE(sent.contains("XZ,W,U2        "));
    EXPECT_TRUE(sent.contains("IN,W,S2          "));
    // Nothing after the refused row goes out, and neither does the commit.
    for (const QString& s : sent) {
        EXPECT_FALSE(s.startsWith("AP,W") || s.startsWith("XI,W") || s.startsWith("DW,W"))
            << s.toStdString();
    }
    const core::clsInstrument& i = host.instrument;
    // Only the rows the instrument accepted have their flags lowered. The refused row and every
    // row after it stay raised, so a second run can send them.
    EXPECT_FALSE(i.Change(InstrumentFlag::Change_UserID));
    EXPECT_FALSE(i.Change(InstrumentFlag::Change_SerialNo));
    EXPECT_TRUE(i.Change(InstrumentFlag::Change_DummySerial));
    EXPECT_TRUE(i.Change(InstrumentFlag::Change_AlarmMode));
    EXPECT_TRUE(i.Change(InstrumentFlag::Change_DispID));
    EXPECT_TRUE(serialLog(host).contains("---Instrument Upload Failed---"));

    // The next run sends exactly what was not accepted.
    host.fake.refusedWrites.clear();
    host.port.engine.requests.clear();
    // The second run sends exactly the rows still flagged, in the same order, then commits.
    EXPECT_TRUE(host.link.SetInstrument(host.instrument));
    EXPECT_EQ(commands(host), QStringList({"HN,W,D2          ", "AP,W,1", "XI,W,0", "DW,W,"}));
}

TEST(Upload, NothingChangedSendsNothingAndReportsFalse) {
    ReadHost host;
    // With no flag raised, nothing is sent and the result is false, yet the finish marker is still
    // logged.
    EXPECT_FALSE(host.link.SetInstrument(host.instrument));
    EXPECT_TRUE(commands(host).isEmpty());
    EXPECT_TRUE(serialLog(host).contains("---Instrument Upload Finished---"));
}

TEST(Upload, ContrastBeyondTwoDigitsIsComparedAsSent) {
    // The contrast field is two hex digits, so only its low byte is sent: 0x1A3 goes as "A3", -1
    // as "FF" and 0x7F as "7F". The flag is still lowered, because the read-back is compared with
    // what was sent, not with the full stored value.
    for (const int16_t contrast : {int16_t(0x1A3), int16_t(-1), int16_t(0x7F)}) {
        ReadHost host;
        host.instrument.setLcdContrast(contrast);
        ASSERT_TRUE(host.link.SetInstrument(host.instrument)) << contrast;
        EXPECT_FALSE(host.instrument.Change(InstrumentFlag::Change_LcdContrast)) << contrast;
        EXPECT_EQ(commands(host).value(0),
                  "UL,W," + QString::number(contrast & 0xFF, 16).toUpper().rightJustified(2, '0'));
    }
}

TEST(Upload, ClockIsWrittenAsSixTwoDigitFields) {
    ReadHost host;
    const rt::OleDate when =
        rt::OleDate::DateSerial(2026, 12, 9).addSeconds(14 * 3600 + 5 * 60 + 9);
    EXPECT_TRUE(host.link.SetDateTime(when));
    EXPECT_EQ(commands(host), QStringList{"HC,W,261209140509"});
    EXPECT_EQ(host.fake.clock, "261209140509");
}

TEST(Upload, InitialValuesRewriteEverythingSetTheClockAndClearTheLogs) {
    ReadHost host;
    host.instrument.setUserID("AB");
    host.instrument.setIntermittence(120);
    EXPECT_TRUE(host.link.SetInitValue(host.instrument));
    QStringList keys;
    // Only the request keys are kept, with duplicates removed, so the test checks which rows were
    // written and in what order, not their values or how often each went out.
    for (const QString& c : commands(host))
        keys << c.left(4);
    keys.removeDuplicates();
    // The serial number the instrument has already is not written again.
    EXPECT_EQ(keys,
              QStringList({"XZ,W", "HN,W", "AP,W", "XI,W", "SD,W", "SM,W", "XL,W", "XA,W", "XB,W",
                           "XW,W", "XT,W", "UL,W", "AT,W", "A1,W", "A2,W", "AS,W", "AW,W", "SA,W",
                           "SC,W", "XP,W", "UZ,W", "AO,W", "DW,W", "HC,W", "XC,W", "XC,C"}));
    // The erase ("XC,W", then polled with "XC,C") that ends the initial values leaves the fake's
    // interval and power-event logs empty.
    EXPECT_TRUE(host.fake.intervals.empty());
    EXPECT_TRUE(host.fake.powerEvents.empty());
    // Every setting is marked changed for the run only: the instrument given has the flags of
    // what was written lowered, and keeps the others as they were.
    EXPECT_FALSE(host.instrument.Change(InstrumentFlag::Change_UserID));
    // The intermittence flag raised by its setter stays raised after the run, while the flags of
    // the rows written are lowered.
    EXPECT_TRUE(host.instrument.Change(InstrumentFlag::Change_Intermittence));
    EXPECT_FALSE(host.instrument.Change(GasFlag::Change_GasEnable, 0));
}

TEST(Calibration, ZeroPollsUntilTheResultAndReportsEachGas) {
    ReadHost host;
    // The start "SZ,W,1111" is followed by three "SZ,C" polls, the last of which brings the
    // result.
    ASSERT_TRUE(host.link.ZeroCal("1111"));
    EXPECT_EQ(commands(host), QStringList({"SZ,W,1111", "SZ,C,", "SZ,C,", "SZ,C,"}));
    EXPECT_EQ(host.link.ZeroResult(), "0010");
    // The result "0010" holds one digit per gas: "0" gives true and "1" gives false, so gas 2
    // fails. Index 4, past the four digits, and -1 both give false.
    const std::pair<int, bool> expected[] = {{0, true}, {1, true},  {2, false},
                                             {3, true}, {4, false}, {-1, false}};
    for (const auto& [index, ok] : expected)
        EXPECT_EQ(host.link.ZeroStatus(index), ok) << index;
    EXPECT_FALSE(host.link.SpanStatus(0));  // no span result yet
}

TEST(Calibration, ALeftOverCancelDoesNotSwallowTheStart) {
    ReadHost host;
    // A cancel raised before an operation does not stop that operation from starting, for a
    // calibration or for setting the clock.
    host.link.setCancel(true);
    EXPECT_TRUE(host.link.ZeroCal("1111"));
    host.link.setCancel(true);
    const rt::OleDate when = rt::OleDate::DateSerial(2026, 1, 2);
    EXPECT_TRUE(host.link.SetDateTime(when));
}

TEST(Calibration, RefusedStartIsLoggedAndNotPolled) {
    FakeQM73 fake = FakeQM73::Typical();
    // When the start of a calibration is refused, no "S2,C" polls go out, the failure marker is
    // logged, and OperationOk is false.
    fake.refuseCalibration = true;
    ReadHost host(fake);
    EXPECT_FALSE(host.link.SpanCal("0001,*****,*****,*****,  500"));
    for (const QString& c : commands(host))
        EXPECT_FALSE(c.startsWith("S2,C")) << c.toStdString();
    EXPECT_TRUE(serialLog(host).contains("---Calibration Upload Failed---"));
    EXPECT_FALSE(host.link.OperationOk());
}

TEST(Calibration, SpanResultIsKept) {
    FakeQM73 fake = FakeQM73::Typical();
    // The span result "0001" makes gas 0 pass and gas 3 fail, by the same digit rule as the zero
    // result.
    fake.spanResult = "0001";
    ReadHost host(fake);
    ASSERT_TRUE(host.link.SpanCal("0001,*****,*****,*****,  500"));
    EXPECT_EQ(commands(host).first(), "S2,W,0001,*****,*****,*****,  500");
    EXPECT_TRUE(host.link.SpanStatus(0));
    EXPECT_FALSE(host.link.SpanStatus(3));
}

TEST(MemoryClear, PollsUntilConfirmed) {
    ReadHost host;
    ASSERT_TRUE(host.link.BodyDataClear());
    // The erase is written once and then polled until the fake confirms it, which takes three
    // polls here.
    EXPECT_EQ(commands(host), QStringList({"XC,W,", "XC,C,", "XC,C,", "XC,C,"}));
    const QString log = serialLog(host);
    EXPECT_TRUE(log.contains("--- Data Remove Start Sequence---"));
    EXPECT_TRUE(log.contains("--- Data Remove Finished---."));

    // A download afterwards finds the logs empty.
    ASSERT_TRUE(host.link.GetInterval(host.intervals));
    ASSERT_TRUE(host.link.GetAlarm(host.alarms));
    ASSERT_TRUE(host.link.GetPowerEvent(host.powerEvents));
    EXPECT_EQ(host.intervals.Count(), 0);
    EXPECT_EQ(host.alarms.Count(), 0);
    EXPECT_EQ(host.powerEvents.Count(), 0);
}

namespace {
FakeQM73 neverFinishesClearing() {
    FakeQM73 fake = FakeQM73::Typical();
    // The fake answers "not done yet" far more times than the link is willing to wait, so the link
    // gives up first.
    fake.clearPolls = 1000000;
    return fake;
}
}  // namespace

TEST(MemoryClear, AnInstrumentThatNeverFinishesIsGivenUp) {
    ReadHost host(neverFinishesClearing());
    EXPECT_FALSE(host.link.BodyDataClear());
    // When the link gives up, its status is failed, "waiting stopped" is logged, and the fake's
    // alarm log is not erased.
    EXPECT_EQ(host.link.Status(), uclVyif::StatusFailed);
    const QString log = serialLog(host);
    EXPECT_TRUE(log.contains("waiting stopped"));
    EXPECT_TRUE(log.contains("--- Data Remove Failed---."));
    EXPECT_FALSE(host.fake.alarms.empty());
}

TEST(MemoryClear, CancelStopsThePolls) {
    ReadHost host(neverFinishesClearing());
    int polls = 0;
    // The fake's own responder is wrapped, so the link is cancelled on the fifth "XC,C" poll and
    // still gets its answers.
    const auto inner = host.port.engine.responder;
    host.port.engine.responder = [&](const QString& body) {
        if (body == "XC,C," && ++polls == 5) host.link.setCancel(true);
        return inner(body);
    };
    EXPECT_FALSE(host.link.BodyDataClear());
    EXPECT_EQ(host.link.Status(), uclVyif::StatusCancelled);
    // The cancel is checked between polls, so at most one poll goes out after it.
    EXPECT_LE(polls, 6);
    EXPECT_TRUE(serialLog(host).contains("--- Data Remove Failed---."));
}

// Once the instrument accepted an erase it erases its data, whether or not the polls that
// confirm it are answered: the link tells whether it did, for its last erase only.
TEST(MemoryClear, TellsWhetherTheInstrumentAcceptedItsLastErase) {
    // Each case runs a confirmed erase first, then the erase under test. This checks that
    // EraseAcknowledged speaks only of the last erase, and that the confirmation and the
    // acceptance can differ.
    const struct {
        const char* name;
        std::function<void(ReadHost&)> trouble;
        bool accepted;
    } cases[] = {
        {"confirmed", [](ReadHost&) {}, true},
        {"lost before its confirmation",
         [](ReadHost& host) {
             // The erase write is answered, then the lines drop before the polls, so the erase
             // counts as accepted but is never confirmed.
             host.port.engine.faults = {{Fault::None}, {Fault::DropLines}};
         },
         true},
        {"refused", [](ReadHost& host) { host.fake.refusedWrites << "XC"; }, false},
        {"lost before its answer",
         [](ReadHost& host) { host.port.engine.faults = {{Fault::DropLines}}; }, false},
        {"not connected",
         [](ReadHost& host) {
             // The port is unplugged, then the pump runs for at most twenty steps until the link
             // notices it has lost its connection.
             host.port.plugged = false;
             int ticks = 0;
             host.pump.waitWhile([&] { return host.link.Connected() && ++ticks < 20; });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadHost host;
        // An erase accepted before tells nothing of the next one.
        ASSERT_TRUE(host.link.BodyDataClear());
        ASSERT_TRUE(host.link.EraseAcknowledged());
        c.trouble(host);
        // Only the "confirmed" case returns true. An acceptance whose polls go unanswered still
        // returns false.
        const bool confirmed = host.link.BodyDataClear();
        EXPECT_EQ(confirmed, std::string(c.name) == "confirmed");
        EXPECT_EQ(host.link.EraseAcknowledged(), c.accepted);
    }
}

TEST(PowerOff, ClosesThePortsAndResetsTheLinkAnsweredOrNot) {
    // Whether the instrument answers the power off or is already silent, the outcome is the same.
    // The ports close, the status is None, nothing stays connected, and the finish marker is
    // logged.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        ReadHost host;
        host.link.setSerialComm(true);
        host.fake.poweredOff = !answered;
        EXPECT_TRUE(host.link.BodyPowerOff());
        EXPECT_TRUE(host.fake.poweredOff);
        EXPECT_FALSE(host.port.portOpen());
        EXPECT_FALSE(host.infrared.portOpen());
        EXPECT_EQ(host.link.Status(), uclVyif::StatusNone);
        EXPECT_FALSE(host.link.Connected());
        // The pump has ticked through the wait that follows the power off before anything is
        // judged.
        EXPECT_GE(host.pump.ticks, 50);
        EXPECT_TRUE(serialLog(host).contains("---Auto Power OFF Finished---."));
    }
}

TEST(PowerOff, AnInstrumentThatIsOnAgainWhenThePortReopensConnects) {
    ReadHost host;
    host.link.setSerialComm(true);
    EXPECT_TRUE(host.link.BodyPowerOff());
    // Switched on again before the port is reopened: its lines never went down on an open port.
    host.fake.poweredOff = false;
    host.port.plugged = true;
    EXPECT_TRUE(host.connect());
}

TEST(PowerOff, InfraredTransportIsOpenedAgain) {
    ReadHost host;
    // With infrared in use, the serial port stays closed after the power off and the infrared port
    // is opened again.
    host.link.setSerialComm(false);
    EXPECT_TRUE(host.link.BodyPowerOff());
    EXPECT_FALSE(host.port.portOpen());
    EXPECT_TRUE(host.infrared.portOpen());
}

TEST(LiveReadings, EachTickAsksOnceAndReportsChannelFour) {
    ReadHost host;
    QSignalSpy readings(&host.link, &uclVyif::Densty);
    // One tick sends a single "DN,R" and marks the link SingleRead. Stopping the live readings
    // waits for that request, and processEvents then lets the one Densty signal through.
    host.link.setRunDensty(true);
    EXPECT_TRUE(host.link.RunDensty());
    host.link.tmrDenst_Timer();
    EXPECT_EQ(host.link.Status(), uclVyif::StatusSingleRead);
    host.link.setRunDensty(false);  // waits for the request in flight
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.link.RunDensty());
    EXPECT_EQ(readings.count(), 1);
    EXPECT_NE(host.link.Status(), uclVyif::StatusSingleRead);
    // A live reading is a read, so commands() stays empty. Only the raw request record shows the
    // one "DN,R".
    EXPECT_EQ(commands(host), QStringList());
    EXPECT_EQ(host.port.engine.requests.count("DN,R,"), 1);

    // A tick that finds its request unanswered gives it up and sends nothing; the answer that
    // comes after that is dropped, not taken for whatever runs next.
    host.link.setRunDensty(true);
    // The first tick asks, and the second finds that request still unanswered and gives it up
    // without asking again. The answer that the event loop brings later is dropped and logged, and
    // does not add a reading.
    host.link.tmrDenst_Timer();
    host.link.tmrDenst_Timer();
    EXPECT_EQ(host.link.Status(), uclVyif::StatusIdle);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.port.engine.requests.count("DN,R,"), 2);
    EXPECT_EQ(readings.count(), 1);
    EXPECT_EQ(host.link.Status(), uclVyif::StatusIdle);
    EXPECT_TRUE(serialLog(host).contains("<<< No request waiting: received data dropped >>>"));
    host.link.setRunDensty(false);
}

TEST(LiveReadings, EverySecondBringsTheCurrentReading) {
    ReadHost host;
    QSignalSpy readings(&host.link, &uclVyif::Densty);
    // The raw reading has one implied decimal place: "123" gives 12.3 and "7" gives 0.7. Channel
    // four is argument three of the Densty signal.
    const std::pair<QString, float> seconds[] = {{"123", 12.3f}, {"456", 45.6f}, {"7", 0.7f}};
    for (const auto& [raw, value] : seconds) {
        host.fake.liveGas4 = raw;
        host.link.tmrDenst_Timer();  // the one-second tick
        host.pump.waitWhile([&] { return host.link.Status() == uclVyif::StatusSingleRead; });
        QCoreApplication::processEvents();
        ASSERT_EQ(readings.count(), 1);
        EXPECT_FLOAT_EQ(readings.takeFirst().at(3).toFloat(), value);  // one decimal place
    }
    EXPECT_EQ(host.port.engine.requests.count("DN,R,"), 3);
}

TEST(LiveReadings, ChannelWithoutDecimalPlacesReadsAsNoValue) {
    FakeQM73 fake = FakeQM73::Typical();
    // Eighteen asterisks mark channel four as not fitted. The read then gives it the gas point
    // -101, and its live reading is that same -101.
    fake.gasTable[3] = QString(18, '*');  // channel 4 not fitted
    ReadHost host(fake);
    ASSERT_EQ(host.instrument.GasPoint(3), -101);
    QSignalSpy readings(&host.link, &uclVyif::Densty);
    host.link.tmrDenst_Timer();
    host.pump.waitWhile([&] { return host.link.Status() == uclVyif::StatusSingleRead; });
    QCoreApplication::processEvents();
    ASSERT_EQ(readings.count(), 1);
    EXPECT_EQ(readings.at(0).at(3).toFloat(), -101.0f);
}

TEST(LiveReadings, GarbledReadingIsNoValue) {
    const std::pair<QString, float> cases[] = {
        {"1e39", -101.0f}, {"-1e39", -101.0f}, {"9E99", -101.0f}, {"3e38", 3e37f}, {"250", 25.0f}};
    for (const auto& [raw, value] : cases) {
        ReadHost host;
        host.fake.liveGas4 = raw;
        QSignalSpy readings(&host.link, &uclVyif::Densty);
        host.link.tmrDenst_Timer();
        host.pump.waitWhile([&] { return host.link.Status() == uclVyif::StatusSingleRead; });
        QCoreApplication::processEvents();
        ASSERT_EQ(readings.count(), 1) << raw.toStdString();
        EXPECT_FLOAT_EQ(readings.at(0).at(3).toFloat(), value) << raw.toStdString();
        // The live value is stored on the instrument model as well as sent in the signal.
        EXPECT_EQ(host.instrument.LimitValue(3), readings.at(0).at(3).toFloat());
    }
}

TEST(LiveReadings, UnansweredRequestTimesOutAndTheNextTickAsksAgain) {
    ReadHost host;
    // The fake is silent, so the first tick's request times out at the second tick. The third tick
    // asks again, which makes two "DN,R" in all.
    host.fake.poweredOff = true;
    host.link.tmrDenst_Timer();
    host.link.tmrDenst_Timer();
    EXPECT_EQ(host.link.Status(), uclVyif::StatusIdle);
    EXPECT_TRUE(serialLog(host).contains("--- Current reading download time out."));
    host.link.tmrDenst_Timer();
    EXPECT_EQ(host.port.engine.requests.count("DN,R,"), 2);
}

TEST(LiveReadings, AnotherOperationsReadIsNeitherDisturbedNorTimedOut) {
    ReadHost host;
    // A tick that finds another operation's status leaves it alone: nothing is sent, the status is
    // unchanged, and no time out is logged.
    for (int32_t busy : {uclVyif::StatusSingleRead, uclVyif::StatusWrite, uclVyif::StatusFailed}) {
        host.link.setStatus(busy);
        host.link.tmrDenst_Timer();
        EXPECT_EQ(host.link.Status(), busy);
    }
    EXPECT_EQ(host.port.engine.requests.count("DN,R,"), 0);
    EXPECT_FALSE(serialLog(host).contains("time out"));
}

// ---- memory dump lists ----------------------------------------------------------------------

TEST(Dump, LineShowsBytesAndCharacters) {
    const std::pair<QString, QString> cases[] = {
        {"41424344454647480102030405067E7F",
         "41 42 43 44 45 46 47 48  01 02 03 04 05 06 7E 7F   ABCDEFGH......~."},
        {"207E7F1F000000000000000000000000",
         "20 7E 7F 1F 00 00 00 00  00 00 00 00 00 00 00 00    ~.............."},
        {"ZZ7e", "?? 7E ?? ?? ?? ?? ?? ??  ?? ?? ?? ?? ?? ?? ?? ??   .~.............."},
    };
    for (const auto& [digits, line] : cases)
        EXPECT_EQ(uclVyif::FormatDumpLine(digits), line) << digits.toStdString();
}

namespace {

QByteArray flashBytes(int size) {
    QByteArray bytes;
    // The bytes count up from zero and wrap at 256, so each address can be told from its byte.
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i % 256));
    return bytes;
}

// The expected text of one 256-byte list block: a heading, 74 dashes, sixteen lines each headed by
// a six-digit uppercase hex address, then an empty line. That makes nineteen lines.
QStringList dumpBlock(const QByteArray& bytes, int firstLine) {
    QStringList lines = {
        "Adrs   +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   List Of ASCII   ",
        QString(74, '-')};
    for (int i = firstLine; i < firstLine + 16; ++i) {
        QByteArray line = bytes.mid(i * 16, 16);
        // A line past the end of the flash is padded with 0xFF to sixteen bytes.
        line.append(QByteArray(16 - line.size(), '\xFF'));
        lines << QStringLiteral("%1 ").arg(i * 16, 6, 16, QChar('0')).toUpper() +
                     uclVyif::FormatDumpLine(QString::fromLatin1(line.toHex()));
    }
    lines << "";
    return lines;
}

}  // namespace

TEST(Dump, ListFileHoldsEveryBlockPaddedWithFBytes) {
    FakeQM73 fake = FakeQM73::Typical();
    // The 384 bytes fill two list blocks of 256, and the second of them ends in 0xFF padding. Only
    // the first "EP,R" is a request; the rest of the traffic is acknowledgements.
    fake.flash = flashBytes(384);  // three answer blocks
    ReadHost host(fake);
    QSignalSpy messages(&host.link, &uclVyif::DumpMessage);
    const QString path = host.folder.path() + "/Dump.dat";
    ASSERT_TRUE(host.link.GetRomDump(path, "EP"));
    QCoreApplication::processEvents();
    EXPECT_EQ(commands(host), QStringList());
    EXPECT_EQ(host.port.engine.requests.count("EP,R,"), 1);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    ASSERT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], ";\tQM-73 Data Logger Program");
    EXPECT_TRUE(lines[1].startsWith(";\tFlush ROM Dump (EP) List")) << lines[1].toStdString();
    EXPECT_GT(lines[1].size(), QString(";\tFlush ROM Dump (EP) List").size());
    EXPECT_EQ(lines[2], ";\tZevra Duvra Co.,Ltd.");
    EXPECT_EQ(lines[3], "");
    // The list runs from after the four header lines to before the time line. The extra empty line
    // comes before the time.
    QStringList expected = dumpBlock(fake.flash, 0) + dumpBlock(fake.flash, 16);
    expected << "";
    ASSERT_EQ(lines.mid(4, lines.size() - 5), expected);
    EXPECT_TRUE(QRegularExpression("^;\tTotal Download Time = \\d\\d:\\d\\d:\\d\\d$")
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
    EXPECT_EQ(lines[4 + 19 + 2 + 7],
              "000170 " + uclVyif::FormatDumpLine(fake.flash.mid(0x170, 16).toHex()));
    // The next line, 0x180 = 384, is the first past the flash, so it holds only 0xFF bytes.
    EXPECT_TRUE(lines[4 + 19 + 2 + 8].startsWith("000180 FF FF"));

    // One message is sent for each list block, naming that block's address range.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Get Dump 000000-0000FF");
    EXPECT_EQ(messages.at(1).at(0).toString(), "Get Dump 000100-0001FF");
}

TEST(Dump, NoAnswerStillCompletesTheFile) {
    ReadHost host;
    host.fake.poweredOff = true;
    const QString path = host.folder.path() + "/DumpEF.dat";
    EXPECT_FALSE(host.link.GetRomDump(path, "EF"));
    EXPECT_EQ(host.link.Status(), uclVyif::StatusIdle);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    // Splitting on the final line break leaves an empty last item.
    ASSERT_EQ(lines.size(), 7);  // four header lines, an empty line, the time, the final break
    EXPECT_EQ(lines[4], "");
    EXPECT_TRUE(lines[5].startsWith(";\tTotal Download Time = "));
}

// A list file that cannot be made is told with its reason, and nothing is asked of the
// instrument: no answer could be kept.
TEST(Dump, UnwritableFileIsRaised) {
    // No such folder exists, so the file cannot be created. The error names the path and the
    // system's reason, and no "EP,R" goes out.
    ReadHost host;
    const QString path = host.folder.path() + "/no/such/folder/Dump.dat";
    try {
        host.link.GetRomDump(path, "EP");
        ADD_FAILURE() << "no error raised";
    } catch (const rt::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(qt_error_string(ENOENT)))
            << e.description().toStdString();
    }
    EXPECT_EQ(host.port.engine.requests.filter("EP,R,"), QStringList());
}

TEST(Dump, ListThatCannotBeWrittenEndsTheReadAndIsRaised) {
    FakeQM73 fake = FakeQM73::Typical();
    // 64 × 128 = 8192 bytes make 32 list blocks of 256, well past the 4096-byte file limit.
    fake.flash = flashBytes(64 * 128);  // 32 list blocks, far more than the file may take
    ReadHost host(fake);
    host.link.setSerialFileNo(0);
    const QString path = host.folder.path() + "/Dump.dat";
    {
        // The size limit holds only inside this scope, so the second dump below can be written in
        // full.
        const testsupport::FileSizeLimit limit(4096);
        try {
            host.link.GetRomDump(path, "EP");
            ADD_FAILURE() << "no error raised";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        }
    }
    EXPECT_EQ(host.link.Status(), uclVyif::StatusFailed);
    // The pages are written on a thread of their own: the link learns of the refused one at its
    // next page (or, on a busy machine, at the dump's end) and ends the read. No block was asked
    // for again.
    const QStringList sent = host.port.engine.requests;
    // At least five blocks were acknowledged before the write failure ended the read, and none was
    // refused with a NAK to have it sent again.
    EXPECT_GE(sent.count("EP,R,[ACK]"), 5);
    EXPECT_EQ(sent.count("EP,R,[NAK]"), 0);
    // A dump answer arriving now is not written anywhere, and the next dump works.
    host.port.inject(comm::FrameBytes(comm::BuildFrame("EP,R,0,1,0,00112233", comm::EOT)));
    QCoreApplication::processEvents();
    host.fake.flash = flashBytes(256);
    ASSERT_TRUE(host.link.GetRomDump(path, "EP"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly one block heading is in the file, so the second dump wrote the file afresh rather
    // than adding to what the failed one left.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count("Adrs   +0"), 1);
}
