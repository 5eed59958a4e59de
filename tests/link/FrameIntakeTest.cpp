#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <vector>

#include "core/ClsInstrument.h"
#include "core/RecordLines.h"
#include "link/AnswerKeys.h"
#include "link/ConnectSequence.h"
#include "link/DumpRead.h"
#include "link/Exchange.h"
#include "link/Frame.h"
#include "link/FrameIntake.h"
#include "link/LogBlocks.h"
#include "link/ServicePolls.h"
#include "link/SettingAnswers.h"
#include "runtime/RuntimeError.h"
#include "tests/link/StepPump.h"

// The intake alone, on an exchange whose requests the test puts out by hand and whose
// instrument's text the test hands in piece by piece: what each frame is answered with on the
// line, how the exchange ends, and which taker gets the answer.

using comm::Exchange;

namespace {

class Recorded : public core::RecordLines {
  public:
    core::LogKind Kind() const override { return core::LogKind::IntervalTrend; }
    void Clear() override {}
    QString FailLine() const override { return {}; }
    void setFailLine(const QString&) override {}
    QString MessageString() const override { return {}; }
    void setMessageString(const QString&) override {}
    bool SetRecordLine(int16_t, const QString& line, bool testFlag) override {
        if (line == QLatin1String("throw"))
            throw rt::RuntimeError(rt::ErrTypeMismatch, QStringLiteral("decoder raised"));
        if (!testFlag) applied << line;
        return true;
    }
    QStringList applied;
};

struct Sent {
    QString frame;
    bool first;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
    *os << qPrintable(comm::NameControlChars(s.frame)) << (s.first ? "" : " (again)");
}

struct Rig {
    std::vector<Sent> sent;
    QStringList log;
    std::vector<int16_t> retrying;
    int transmitting = 0, idle = 0;
    bool operationOk = true;
    core::clsInstrument inst;
    Recorded intervals;
    testsupport::StepPump pump;
    Exchange exchange{{[this](const QString& frame, bool first) {
                           // As the link does: a send empties what was received so far.
                           intake.receiver().sent(frame, first);
                           sent.push_back({frame, first});
                       },
                       [](const QString&) {}, [] { return true; }, [] { return int64_t(1); },
                       [this] { intake.receiver().reasked(); }}};
    comm::ConnectSequence connect{
        exchange,
        {[](const QString&) {}, [] {}, [](int16_t) {}, [] {}, [] {}, [] {}, [] {},
         [] { return true; }, [] { return true; }, [] { return std::nullopt; }}};
    comm::LogBlocks blocks;
    comm::DumpRead dump{
        exchange, operationOk, {[](const QString&) {}, [] { return true; }, [](const QString&) {}}};
    comm::ServicePolls services{
        exchange,
        operationOk,
        {[](const QString&) {}, [] { return true; }, [] { return true; }, [] { return true; },
         [] { return comm::ConnectSequence::AfterPowerOff::Off; }, [] {}, [] {}, [] {}}};
    comm::SettingAnswers settings{
        {[](const QString&) {}, [](const std::array<float, 5>&) {}, [](const QString&) {}}};
    comm::FrameIntake intake{
        exchange,
        {connect, blocks, dump, services, settings},
        {[this](const QString& line) { log << line; }, [this] { ++transmitting; },
         [this] { ++idle; }, [this](int16_t count) { retrying.push_back(count); }}};

    Rig() {
        exchange.setPump(&pump);
        exchange.setRetries(2);
        settings.setInstrument(&inst);
        blocks.binding(core::LogKind::IntervalTrend) = &intervals;
    }
    // A request goes out and waits for its answer with `status`; what it sent is forgotten.
    void ask(const QString& body, int32_t status) {
        exchange.setStatus(status);
        exchange.send(comm::BuildFrame(body, comm::EOT), true);
        sent.clear();
    }
};

QString eot(const QString& body) {
    return comm::BuildFrame(body, comm::EOT);
}
QString etb(const QString& body) {
    return comm::BuildFrame(body, comm::ETB);
}
// A frame whose checksum does not match.
QString corrupted(const QString& frame) {
    QString f = frame;
    f[f.size() - 2] = f[f.size() - 2] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return f;
}

const QString romAnswer = eot(QStringLiteral("VP,R,0120"));
const QString block1 = etb(QStringLiteral("DR,R,h0,h1,l1"));
const QString block2 = eot(QStringLiteral("DR,R,h0,h1,l2"));
const Sent blockAck{etb(QStringLiteral("DR,R,") + comm::ACK), true};
const Sent blockNak{etb(QStringLiteral("DR,R,") + comm::NAK), false};
const Sent romAgain{eot(QStringLiteral("VP,R,")), false};

// Each frame is answered once on the line: a block acknowledged, the last one ending the
// exchange done, a refused or garbled answer asked for again while retries are left, a frame of
// another request ignored.
struct AnswerCase {
    const char* name;
    QString request;
    int32_t waiting;
    QStringList received;  // the pieces of text, in order
    std::vector<Sent> sent;
    int32_t status;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answered : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answered, EachFrameOnce) {
    const AnswerCase& c = GetParam();
    Rig rig;
    rig.ask(c.request, c.waiting);
    for (const QString& piece : c.received)
        rig.intake.receive(piece, false);
    EXPECT_EQ(rig.sent, c.sent);
    EXPECT_EQ(rig.exchange.status(), c.status);
    EXPECT_EQ(rig.transmitting, c.received.size());
    EXPECT_EQ(rig.idle, 0);
}

const QString rom = QStringLiteral("VP,R,");
const QString download = QStringLiteral("DR,R,");
constexpr int32_t single = Exchange::StatusSingleRead;
constexpr int32_t multi = Exchange::StatusMultiRead;
constexpr int32_t done = Exchange::StatusDone;
constexpr int32_t failed = Exchange::StatusFailed;

INSTANTIATE_TEST_SUITE_P(
    Frames, Answered,
    ::testing::Values(
        AnswerCase{"Whole", rom, single, {romAnswer}, {}, done},
        AnswerCase{"InPieces", rom, single, {romAnswer.left(7), romAnswer.mid(7)}, {}, done},
        AnswerCase{"ABlockAcknowledged", download, multi, {block1}, {blockAck}, multi},
        AnswerCase{"BlocksThenTheLast", download, multi, {block1, block2}, {blockAck}, done},
        AnswerCase{"BadChecksum", rom, single, {corrupted(romAnswer)}, {romAgain}, single},
        AnswerCase{"ABlocksBadChecksum", download, multi, {corrupted(block1)}, {blockNak}, multi},
        AnswerCase{"BadChecksumTooOften",
                   rom,
                   single,
                   {corrupted(romAnswer), corrupted(romAnswer), corrupted(romAnswer)},
                   {romAgain, romAgain},
                   failed},
        AnswerCase{"NotTakenIsAskedAgain", rom, single, {eot("VP,R,ABC")}, {romAgain}, single},
        AnswerCase{"Garbled", rom, single, {QStringLiteral("noise\r")}, {romAgain}, single},
        AnswerCase{"GarbledTooOften",
                   rom,
                   single,
                   {"noise\r", "noise\r", "noise\r"},
                   {romAgain, romAgain},
                   failed},
        AnswerCase{"GarbledThenSound", rom, single, {"noise\r", romAnswer}, {romAgain}, done},
        AnswerCase{"Foreign", rom, single, {eot("DN,R,0,0,0,5,0")}, {}, single},
        AnswerCase{"ForeignThenOwn", rom, single, {eot("DN,R,0,0,0,5,0") + romAnswer}, {}, done},
        // What follows the end in the same text is not for this exchange.
        AnswerCase{"TheEndThenACopy", rom, single, {romAnswer + corrupted(romAnswer)}, {}, done},
        AnswerCase{"TheEndThenABlock", download, multi, {block2, block1}, {}, done}),
    [](const auto& info) { return std::string(info.param.name); });

// Each answer goes to the taker of its key.
struct RouteCase {
    const char* name;
    QString request;
    int32_t waiting;
    QString answer;
    std::function<bool(Rig&)> taken;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class Routed : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routed, ToTheTakerOfItsKey) {
    const RouteCase& c = GetParam();
    Rig rig;
    rig.ask(c.request, c.waiting);
    rig.intake.receive(eot(c.answer), false);
    EXPECT_EQ(rig.exchange.status(), done);
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_TRUE(c.taken(rig));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Routed,
    ::testing::Values(RouteCase{"Setting", rom, single, "VP,R,0120",
                                [](Rig& r) { return r.inst.RomNumber() == 120; }},
                      RouteCase{"LogBlock", download, multi, "DR,R,h0,h1,l1,l2",
                                [](Rig& r) {
                                    return r.intervals.applied == QStringList{"l1", "l2"};
                                }},
                      RouteCase{"ServicePoll", "SZ,C,", Exchange::StatusWrite, "SZ,C,0010",
                                [](Rig& r) { return r.services.zeroResult() == "0010"; }},
                      RouteCase{"Write", "DW,W,", Exchange::StatusWrite,
                                QStringLiteral("DW,W,") + comm::ACK, [](Rig&) { return true; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameIntake, AWriteRefusedIsAskedAgain) {
    Rig rig;
    rig.ask(QStringLiteral("DW,W,"), Exchange::StatusWrite);
    rig.intake.receive(eot(QStringLiteral("DW,W,") + comm::NAK), false);
    EXPECT_EQ(rig.sent, (std::vector<Sent>{{eot(QStringLiteral("DW,W,")), false}}));
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusWrite);
}

// Received text no request waits for is neither taken nor answered: a late copy cannot revive
// an exchange that has ended, whatever it ended as.
TEST(FrameIntake, TextAfterTheEndRevivesNothing) {
    for (const int32_t status : {Exchange::StatusDone, Exchange::StatusFailed,
                                 Exchange::StatusCancelled, Exchange::StatusIdle}) {
        SCOPED_TRACE(status);
        Rig rig;
        rig.ask(download, multi);
        rig.exchange.setStatus(status);
        rig.intake.receive(block1, false);
        rig.intake.receive(romAnswer, false);
        EXPECT_TRUE(rig.sent.empty());
        EXPECT_EQ(rig.exchange.status(), status);
        EXPECT_TRUE(rig.intervals.applied.isEmpty());
        EXPECT_EQ(rig.inst.RomNumber(), 0);
        // The serial log tells it dropped, once.
        EXPECT_EQ(rig.log.filter(QStringLiteral("received data dropped")).size(), 1);
        // Nor is it kept for the next request.
        rig.ask(rom, single);
        rig.intake.receive(QStringLiteral("noise\r"), false);
        EXPECT_EQ(rig.sent, std::vector<Sent>{romAgain});
    }
}

TEST(FrameIntake, AnAnswerAfterACancelEndsTheWaitUntaken) {
    Rig rig;
    rig.ask(rom, single);
    rig.exchange.setCancel(true);
    rig.intake.receive(romAnswer, false);
    EXPECT_EQ(rig.exchange.status(), Exchange::StatusCancelled);
    EXPECT_EQ(rig.inst.RomNumber(), 0);
    EXPECT_TRUE(rig.sent.empty());
}

// A taker that raises does not break the receive path: its block is refused and asked for
// again, and the next one taken.
TEST(FrameIntake, ATakerThatRaisesRefusesItsAnswer) {
    Rig rig;
    rig.ask(download, multi);
    ASSERT_NO_THROW(rig.intake.receive(etb(QStringLiteral("DR,R,h0,h1,throw")), false));
    EXPECT_EQ(rig.sent, std::vector<Sent>{blockNak});
    EXPECT_EQ(rig.exchange.status(), multi);
    EXPECT_EQ(rig.log.filter(QStringLiteral("decoder raised")).size(), 1);
    rig.intake.receive(block2, false);
    EXPECT_EQ(rig.exchange.status(), done);
    EXPECT_EQ(rig.intervals.applied, QStringList{"l2"});
}

// The line is told busy on every text, idle only after the infrared link's; the garbled
// answers asked again are told from the second on.
TEST(FrameIntake, TellsTheLineBusyAndTheRetries) {
    Rig rig;
    rig.exchange.setRetries(3);
    rig.ask(rom, single);
    for (int i = 0; i < 3; ++i)
        rig.intake.receive(QStringLiteral("noise\r"), i == 2);
    EXPECT_EQ(rig.transmitting, 3);
    EXPECT_EQ(rig.idle, 1);
    EXPECT_EQ(rig.retrying, (std::vector<int16_t>{2, 3}));
    EXPECT_EQ(rig.exchange.heard(), 3);
}

}  // namespace
