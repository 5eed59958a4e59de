/*
 * Exercises comm::InstrumentReads on its own, on a Rig that wires a real Exchange, FrameReceiver
 * and SettingAnswers to a scripted instrument. The Rig records the body of each request the reads
 * send. On each pass of a wait, the pump's step answers that request from the script, refuses it,
 * or lets it run out of time, and routes the answer by its key to the block store or to the
 * setting answers, as the link does. The suites check the order of the settings table and where a
 * read of it stops, that each log's download fills a collection of its own kind, and that a read
 * that does not end done fails and leaves the exchange idle. Recorded stands in for a log
 * collection, so a test can see its clears, its applied lines and the request numbers it was
 * given.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <ostream>
#include <vector>

#include "core/ClsInstrument.h"
#include "core/RecordLines.h"
#include "link/AnswerKeys.h"
#include "link/Exchange.h"
#include "link/Frame.h"
#include "link/FrameReceiver.h"
#include "link/InstrumentReads.h"
#include "link/SettingAnswers.h"
#include "runtime/Strings.h"
#include "tests/link/StepPump.h"

// The reads alone, on an exchange whose instrument answers each request from a script: which
// requests go out in which order, where their answers land, and what a read that does not end
// done leaves behind.

using comm::Exchange;
using core::LogKind;

namespace {

// A collection that records what the download does to it.
class Recorded : public core::RecordLines {
  public:
    // The kind the reads compare with the key's log; a collection of another kind is refused
    // before it is cleared or bound.
    explicit Recorded(LogKind kind) : kind_(kind) {}
    LogKind Kind() const override { return kind_; }
    // Counting clears and dropping the applied lines lets a test see both that the download
    // cleared first and that stale lines are gone.
    void Clear() override {
        ++cleared;
        applied.clear();
    }
    QString FailLine() const override { return failLine; }
    void setFailLine(const QString& text) override { failLine = text; }
    QString MessageString() const override { return message; }
    void setMessageString(const QString& text) override { message = text; }
    // Logs every request number and applies the line only when testFlag is false. It rejects the
    // line "bad", which is how the AnswerNotTaken case makes a block answer fail.
    bool SetRecordLine(int16_t requestNo, const QString& line, bool testFlag) override {
        requestNos.push_back(requestNo);
        if (!testFlag) applied << line;
        return line != QLatin1String("bad");
    }

    QStringList applied;
    std::vector<int16_t> requestNos;
    int cleared = 0;
    QString failLine, message;

  private:
    LogKind kind_;
};

struct Rig {
    QStringList sent;  // request bodies, in order
    QStringList instMessages, interMessages, alarmMessages;
    // Returned by the reads' readiness callback; false must stop every read before anything is
    // sent or cleared.
    bool ready = true;
    // Handed to the reads as the operation's outcome; a hook may lower it during a wait to fail
    // the operation.
    bool operationOk = false;
    // The answer bodies of each request key, taken in order. A request with none scripted is
    // acknowledged as done, unless it is refused or left unanswered.
    std::map<QString, QStringList> script;
    // Keys that are refused outright, and keys that are never answered, so that their wait runs
    // towards its time-out.
    QStringList refused, silent;
    // Runs on every pass of a wait, before the instrument answers.
    std::function<void()> during = [] {};
    testsupport::StepPump pump;
    comm::FrameReceiver receiver{{[](const QString&) {}}};
    // Only the send callback matters to these tests: it keeps each frame without its first five
    // and last four characters, which leaves the request body, such as "DR,R,".
    Exchange exchange{
        {[this](const QString& frame, bool) { sent << frame.mid(5, frame.size() - 9); },
         [](const QString&) {}, [] { return true; }, [] { return int64_t(1); }, [] {}}};
    comm::SettingAnswers settings{
        {[](const QString&) {}, [](const std::array<float, 5>&) {}, [](const QString&) {}}};
    comm::InstrumentReads reads{
        exchange,
        settings,
        operationOk,
        {[this] { return ready; }, [this](const QString& t) { instMessages << t; },
         [this](const QString& t) { interMessages << t; },
         [this](const QString& t) { alarmMessages << t; }}};

    Rig() {
        exchange.setPump(&pump);
        // With no retries, a refused or silent request goes out once, so each expected request
        // list holds one entry per command.
        exchange.setRetries(0);
        // The test's hook runs before the answer, so it can cancel or change state while the
        // request still waits.
        pump.step = [this] {
            during();
            answer();
        };
    }
    // The answer to the request that waits, routed to the taker of its key as the link does.
    void answer() {
        // A cancel ends the wait before any time-out does.
        if (!exchange.running() || exchange.cancelled()) return;
        const QString request = exchange.lastFrame();
        // The four-character key, such as "VP,R", by which script, refused and silent are looked
        // up.
        const QString key = rt::Mid(request, 6, 4);
        if (silent.contains(key)) {
            // No answer is given: ticking the clock and the time-out moves the exchange towards
            // its time-out instead of ending it done or failed.
            exchange.clockTick();
            exchange.timeOutTick();
            return;
        }
        if (refused.contains(key)) {
            exchange.setStatus(Exchange::StatusFailed);
            return;
        }
        QStringList& answers = script[key];
        // An unscripted key is acknowledged as done with no answer body, so table commands other
        // than the scripted ones succeed without data.
        if (answers.isEmpty()) {
            exchange.setStatus(Exchange::StatusDone);
            return;
        }
        // Each scripted answer is used once. It is framed with EOT and opened against the waiting
        // request, as a received frame would be.
        const comm::FrameReceiver::Answer a =
            receiver.open(comm::BuildFrame(answers.takeFirst(), comm::EOT), request, false);
        bool taken = false;
        // Block answers go to the block store, which binds them per log kind; all others go to the
        // setting answers. Whether the answer was taken decides done or failed.
        if (const comm::AnswerKey* row = comm::FindAnswerKey(a.key);
            row && row->kind == comm::AnswerKind::Block)
            taken = reads.blocks().take(*row, a);
        else
            taken = settings.read(a.key, a);
        exchange.setStatus(taken ? Exchange::StatusDone : Exchange::StatusFailed);
    }
};

// The read table's commands in table order, without entries that have no command: what a full
// settings read must send.
QStringList tableCommands() {
    QStringList out;
    for (const auto& entry : comm::InstrumentReads::ReadCommandTable())
        if (!entry.command.isEmpty()) out << entry.command;
    return out;
}

// The settings are read command after command of the table; the first that does not end done
// stops the read, and nothing after it is asked.
struct SettingsCase {
    const char* name;
    QStringList refused, silent;
    QString lastSent;  // "" for the whole table
    bool read;
    bool cancel = false;  // the host cancels while the unanswered read waits
};

// Lets gtest print a case by its name.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRead : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsRead, AsksTheTableInOrderUntilOneFails) {
    const SettingsCase& c = GetParam();
    Rig rig;
    rig.refused = c.refused;
    rig.silent = c.silent;
    // The hook cancels only while a silent request waits, so the requests answered before it are
    // unaffected and the read stops at that one.
    if (c.cancel)
        rig.during = [&rig] {
            if (rig.silent.contains(rt::Mid(rig.exchange.lastFrame(), 6, 4)))
                rig.exchange.setCancel(true);
        };
    // Every case expects these two answers to land, so VP,R and XZ,R come before HC,R and GJ,R in
    // the table.
    rig.script[QStringLiteral("VP,R")] = {QStringLiteral("VP,R,0120")};
    rig.script[QStringLiteral("XZ,R")] = {QStringLiteral("XZ,R,USER01  ")};
    core::clsInstrument inst;
    // Set beforehand, so that the zero intervals and the empty fail line below show that the
    // instrument was cleared before the read.
    inst.setFailLine(QStringLiteral("HC,R"));
    inst.setIntervals(99);
    EXPECT_EQ(rig.reads.instrument(inst), c.read);
    QStringList expected = tableCommands();
    // Keeps the table up to and including lastSent: its index plus one is the number of commands
    // sent.
    if (!c.lastSent.isEmpty()) expected = expected.mid(0, expected.indexOf(c.lastSent) + 1);
    EXPECT_EQ(rig.sent, expected);
    // The answers land in the instrument asked for, cleared first.
    EXPECT_EQ(rig.settings.instrument(), &inst);
    // Taken from "0120", and from "USER01  " with its trailing spaces dropped.
    EXPECT_EQ(inst.RomNumber(), 120);
    EXPECT_EQ(inst.UserID(), QStringLiteral("USER01"));
    EXPECT_EQ(inst.Intervals(), 0);
    EXPECT_EQ(inst.FailLine(), QString());
    EXPECT_TRUE(rig.operationOk);
}

// TheLastOneRefused expects the whole table sent and the read to fail, so UK,R is the table's last
// command and its refusal alone fails the read.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRead,
    ::testing::Values(SettingsCase{"AllAnswered", {}, {}, {}, true},
                      SettingsCase{"ARefusalStopsTheRest", {"HC,R"}, {}, "HC,R,", false},
                      SettingsCase{"AnUnansweredOneStopsTheRest", {}, {"GJ,R"}, "GJ,R,", false},
                      SettingsCase{"TheLastOneRefused", {"UK,R"}, {}, {}, false},
                      SettingsCase{"ACancelStopsTheRest", {}, {"HC,R"}, "HC,R,", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRead, TellsTheInstrumentsMessagesOnceEach) {
    Rig rig;
    core::clsInstrument inst;
    int passes = 0;
    // The message appears on the second wait pass. It must reach instMessages exactly once and be
    // cleared from the instrument.
    rig.during = [&] {
        if (++passes == 2) inst.setMessageString(QStringLiteral("Reading 2"));
    };
    EXPECT_TRUE(rig.reads.instrument(inst));
    EXPECT_EQ(rig.instMessages, QStringList{"Reading 2"});
    EXPECT_EQ(inst.MessageString(), QString());
    EXPECT_TRUE(rig.interMessages.isEmpty());
}

TEST(InstrumentReads, NothingGoesOutWhenTheLinkIsNotReady) {
    Rig rig;
    rig.ready = false;
    core::clsInstrument inst;
    inst.setUserID(QStringLiteral("KEPT"));
    Recorded intervals(LogKind::IntervalTrend), history(LogKind::CalibrationHistory);
    EXPECT_FALSE(rig.reads.instrument(inst));
    EXPECT_FALSE(rig.reads.download(intervals, comm::keys::Intervals, false));
    EXPECT_FALSE(rig.reads.history(history));
    EXPECT_FALSE(rig.reads.latestHistory(inst));
    EXPECT_TRUE(rig.sent.isEmpty());
    // Nothing was emptied either.
    EXPECT_EQ(inst.UserID(), QStringLiteral("KEPT"));
    EXPECT_EQ(intervals.cleared, 0);
    EXPECT_EQ(history.cleared, 0);
}

// Each log's download goes into a collection of its own kind, bound for its blocks; its
// progress is told as an alarm log's or as a download's.
struct DownloadCase {
    const char* name;
    comm::AnswerKey key;
    bool alarmMessages;
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class Download : public ::testing::TestWithParam<DownloadCase> {};

// Builds a block answer from the request, then firstField placeholder header fields, then the
// record lines. With firstField 2 and lines l1, l2, it gives request() followed by "h0,h1,l1,l2".
QString blockAnswer(const comm::AnswerKey& key, const QStringList& lines) {
    QStringList fields;
    for (int i = 0; i < key.firstField; ++i)
        fields << QStringLiteral("h%1").arg(i);
    return key.request() + (fields + lines).join(QLatin1Char(','));
}

TEST_P(Download, FillsACollectionOfItsOwnKind) {
    const DownloadCase& c = GetParam();
    Rig rig;
    const QString key = QLatin1String(c.key.command) + QStringLiteral(",R");
    rig.script[key] = {blockAnswer(c.key, {"l1", "l2"})};
    Recorded lines(c.key.log);
    // Stale contents that the download must clear before it applies l1 and l2.
    lines.applied << QStringLiteral("stale");
    lines.failLine = QStringLiteral("old");
    rig.during = [&] { lines.message = QStringLiteral("Block 1"); };
    EXPECT_TRUE(rig.reads.download(lines, c.key, c.alarmMessages));
    EXPECT_EQ(rig.sent, QStringList{c.key.request()});
    EXPECT_EQ(lines.cleared, 1);
    EXPECT_EQ(lines.applied, (QStringList{"l1", "l2"}));
    EXPECT_EQ(lines.failLine, QString());
    EXPECT_EQ(rig.reads.blocks().bound(c.key.log), &lines);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusDone);
    // Progress goes to alarmMessages for the keys marked as alarm logs and to interMessages
    // otherwise, never to both.
    EXPECT_EQ(c.alarmMessages ? rig.alarmMessages : rig.interMessages, QStringList{"Block 1"});
    EXPECT_TRUE((c.alarmMessages ? rig.interMessages : rig.alarmMessages).isEmpty());
}

TEST_P(Download, RefusesACollectionOfAnotherKindBeforeAnything) {
    const DownloadCase& c = GetParam();
    Rig rig;
    // Any kind other than the key's will do; one of these two always differs from it.
    const LogKind other =
        c.key.log == LogKind::IntervalTrend ? LogKind::AlarmTrend : LogKind::IntervalTrend;
    Recorded wrong(other);
    wrong.applied << QStringLiteral("kept");
    Recorded before(c.key.log);
    // A prior binding that a refused download must leave in place.
    rig.reads.blocks().binding(c.key.log) = &before;
    EXPECT_FALSE(rig.reads.download(wrong, c.key, c.alarmMessages));
    EXPECT_TRUE(rig.sent.isEmpty());
    EXPECT_EQ(wrong.cleared, 0);
    EXPECT_EQ(wrong.applied, QStringList{"kept"});
    EXPECT_EQ(rig.reads.blocks().bound(c.key.log), &before);
    EXPECT_EQ(rig.reads.blocks().bound(other), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, Download,
    ::testing::Values(DownloadCase{"Intervals", comm::keys::Intervals, false},
                      DownloadCase{"Alarms", comm::keys::Alarms, true},
                      DownloadCase{"AlarmEvents", comm::keys::AlarmEvents, true},
                      DownloadCase{"TroubleEvents", comm::keys::TroubleEvents, true},
                      DownloadCase{"PowerEvents", comm::keys::PowerEvents, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A read that does not end done fails the operation, whatever the reason, and leaves the link
// idle, so that the live readings may poll again. A cancel left over from an earlier operation
// is lowered as the read starts: it does not swallow this one.
struct EndCase {
    const char* name;
    std::function<void(Rig&)> arrange;
    bool done;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadEnd : public ::testing::TestWithParam<EndCase> {};

// Four comma-separated groups; the latest-calibrations read turns each into the 2024-01-31 12:00
// date checked below.
const QString latestAnswer = QStringLiteral(
    "SO,R,240131120000000.0050.0,240131120000000.0050.0,240131120000000.0050.0,"
    "240131120000000.0050.0");

TEST_P(ReadEnd, DownloadHistoryAndLatestCalibrationsEndDoneOrIdle) {
    const EndCase& c = GetParam();
    // A read that does not end done must leave the exchange idle rather than failed, so the status
    // is checked as well as the result.
    const Exchange::StatusValue after = c.done ? Exchange::StatusDone : Exchange::StatusIdle;
    {
        SCOPED_TRACE("download");
        Rig rig;
        rig.script[QStringLiteral("DR,R")] = {blockAnswer(comm::keys::Intervals, {"l1"})};
        c.arrange(rig);
        Recorded lines(LogKind::IntervalTrend);
        EXPECT_EQ(rig.reads.download(lines, comm::keys::Intervals, false), c.done);
        EXPECT_EQ(rig.exchange.status(), after);
        EXPECT_EQ(rig.sent, QStringList{"DR,R,"});
    }
    {
        SCOPED_TRACE("history");
        Rig rig;
        rig.script[QStringLiteral("IH,R")] = {blockAnswer(comm::keys::History, {"l1"})};
        c.arrange(rig);
        Recorded lines(LogKind::CalibrationHistory);
        EXPECT_EQ(rig.reads.history(lines), c.done);
        EXPECT_EQ(rig.exchange.status(), after);
        // The history request carries its request number, 4.
        EXPECT_EQ(rig.sent, QStringList{"IH,R,4,"});
    }
    {
        SCOPED_TRACE("latest calibrations");
        Rig rig;
        rig.script[QStringLiteral("SO,R")] = {latestAnswer};
        c.arrange(rig);
        core::clsInstrument inst;
        EXPECT_EQ(rig.reads.latestHistory(inst), c.done);
        EXPECT_EQ(rig.exchange.status(), after);
        EXPECT_EQ(rig.sent, QStringList{"SO,R,"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ReadEnd,
    ::testing::Values(
        EndCase{"Answered", [](Rig&) {}, true},
        EndCase{"AfterAnEarlierCancel", [](Rig& r) { r.exchange.setCancel(true); }, true},
        EndCase{"Refused",
                [](Rig& r) {
                    // Each read sends only one of these keys; listing all three lets one
                    // arrangement serve all three reads.
                    r.refused = QStringList{"DR,R", "IH,R", "SO,R"};
                },
                false},
        EndCase{"Unanswered",
                [](Rig& r) {
                    r.silent = QStringList{"DR,R", "IH,R", "SO,R"};
                },
                false},
        EndCase{"AnswerNotTaken",
                [](Rig& r) {
                    // The "bad" lines are rejected by Recorded, and the plain numbers are not
                    // taken as a latest-calibration answer. Each answer arrives, but none is
                    // taken.
                    r.script[QStringLiteral("DR,R")] = {
                        blockAnswer(comm::keys::Intervals, {"bad"})};
                    r.script[QStringLiteral("IH,R")] = {blockAnswer(comm::keys::History, {"bad"})};
                    r.script[QStringLiteral("SO,R")] = {QStringLiteral("SO,R,1,2,3,4")};
                },
                false},
        // Done on the wire, but the operation was failed meanwhile.
        EndCase{"OperationFailed", [](Rig& r) { r.during = [&r] { r.operationOk = false; }; },
                false},
        EndCase{"CancelledWhileWaiting",
                [](Rig& r) {
                    r.silent = QStringList{"DR,R", "IH,R", "SO,R"};
                    // The cancel is raised on the first pass, while the silent request waits, so
                    // answer returns without replying.
                    r.during = [&r] { r.exchange.setCancel(true); };
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryRead, AsksWithItsRequestNumberAndKeepsItForTheLines) {
    Rig rig;
    rig.script[QStringLiteral("IH,R")] = {blockAnswer(comm::keys::History, {"c1", "c2"})};
    Recorded history(LogKind::CalibrationHistory);
    history.applied << QStringLiteral("stale");
    rig.during = [&] { history.message = QStringLiteral("History"); };
    EXPECT_TRUE(rig.reads.history(history));
    EXPECT_EQ(rig.sent, QStringList{"IH,R,4,"});
    EXPECT_EQ(history.applied, (QStringList{"c1", "c2"}));
    // Two lines but four calls, all with request number 3 while 4 was sent. Only two lines were
    // applied, so two of the calls ran with testFlag set.
    EXPECT_EQ(history.requestNos, (std::vector<int16_t>(4, 3)));
    EXPECT_EQ(rig.reads.blocks().bound(LogKind::CalibrationHistory), &history);
    EXPECT_EQ(rig.interMessages, QStringList{"History"});

    Recorded intervals(LogKind::IntervalTrend);
    // A collection of the wrong kind is refused before anything is sent: sent still holds only the
    // first request.
    EXPECT_FALSE(rig.reads.history(intervals));
    EXPECT_EQ(rig.sent.size(), 1);
    EXPECT_EQ(intervals.cleared, 0);
}

TEST(LatestCalibrations, LandInTheInstrumentAsked) {
    Rig rig;
    rig.script[QStringLiteral("SO,R")] = {latestAnswer};
    core::clsInstrument other, inst;
    // Bound to another instrument first, so the check below shows that the read rebinds the
    // setting answers to the instrument it was given.
    rig.settings.setInstrument(&other);
    EXPECT_TRUE(rig.reads.latestHistory(inst));
    EXPECT_EQ(rig.settings.instrument(), &inst);
    const auto date = rt::OleDate::fromCivil(2024, 1, 31, 12, 0, 0);
    ASSERT_TRUE(date);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(inst.CalibDate(g), *date) << g;
    // The instrument bound before the read is not given the new date.
    EXPECT_NE(other.CalibDate(0), *date);
}

}  // namespace
