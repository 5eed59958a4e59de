#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>

#include "core/ClsInstrument.h"
#include "core/GasCommon.h"
#include "link/Frame.h"
#include "link/FrameReceiver.h"
#include "link/SettingAnswers.h"

// The settings' answers alone, on frames as the instrument sends them: what a read takes into
// the instrument bound, and what a write's echo is held against.

using comm::SettingAnswers;
using core::InstrumentFlag;

namespace {

struct Rig {
    QStringList log;
    std::vector<std::array<float, 5>> readings;
    QStringList renamed;
    core::clsInstrument inst;
    SettingAnswers answers{{[this](const QString& line) { log << line; },
                            [this](const std::array<float, 5>& v) { readings.push_back(v); },
                            [this](const QString& serialNo) { renamed << serialNo; }}};
    comm::FrameReceiver receiver{{[](const QString&) {}}};

    Rig() { answers.setInstrument(&inst); }
    // The answer `body` to the request `request`, as the link routes it.
    bool answer(const QString& request, const QString& body) {
        const QString sent = comm::BuildFrame(request, comm::EOT);
        const comm::FrameReceiver::Answer a =
            receiver.open(comm::BuildFrame(body, comm::EOT), sent, false);
        EXPECT_EQ(a.verdict, comm::FrameReceiver::Verdict::Accepted) << body.toStdString();
        return a.key.endsWith(QLatin1String(",R")) ? answers.read(a.key, a)
                                                   : answers.written(a.key, a, sent);
    }
};

// A settings read takes its value into the instrument and lowers that setting's change flag,
// so that a read instrument has nothing left to write; an unsound answer changes neither.
struct ReadCase {
    const char* name;
    const char* request;
    const char* body;
    InstrumentFlag flag;
    bool taken;
    std::function<int(const core::clsInstrument&)> value;
    int expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingRead, TakesTheValueAndLowersItsFlagOnlyWhenSound) {
    const ReadCase& c = GetParam();
    Rig rig;
    rig.inst.setChange(c.flag, true);
    EXPECT_EQ(rig.answer(QString::fromLatin1(c.request), QString::fromLatin1(c.body)), c.taken);
    EXPECT_EQ(c.value(rig.inst), c.expected);
    EXPECT_EQ(rig.inst.Change(c.flag), !c.taken);
}

using I = core::clsInstrument;
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingRead,
    ::testing::Values(
        ReadCase{"HexInterval", "XP,R,", "XP,R,1E", InstrumentFlag::Change_Interval, true,
                 [](const I& i) { return int(i.Intervals()); }, 30},
        ReadCase{"DecimalAlarmMode", "AP,R,", "AP,R,12", InstrumentFlag::Change_AlarmMode, true,
                 [](const I& i) { return int(i.AlarmMode()); }, 12},
        ReadCase{"NoNumber", "AP,R,", "AP,R,x", InstrumentFlag::Change_AlarmMode, false,
                 [](const I& i) { return int(i.AlarmMode()); }, 0},
        ReadCase{"FlagOn", "XI,R,", "XI,R,1", InstrumentFlag::Change_DispID, true,
                 [](const I& i) { return int(i.DispID()); }, -1},
        ReadCase{"SpecTypeOutOfRange", "UJ,R,", "UJ,R,2", InstrumentFlag::Change_SpecType, false,
                 [](const I& i) { return int(i.SpecType() == QLatin1String("2")); }, 0},
        ReadCase{"UserIdTrimmed", "XZ,R,", "XZ,R,  AB 1  ", InstrumentFlag::Change_UserID, true,
                 [](const I& i) { return int(i.UserID() == QLatin1String("AB 1")); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingAnswers, NoInstrumentBoundRefusesEverySettingButTheCalibrationFormats) {
    Rig rig;
    rig.answers.setInstrument(nullptr);
    EXPECT_FALSE(rig.answer(QStringLiteral("XP,R,"), QStringLiteral("XP,R,1E")));
    EXPECT_TRUE(rig.answer(QStringLiteral("SZ,R,"), QStringLiteral("SZ,R,1,2,3,4")));
    EXPECT_FALSE(rig.answer(QStringLiteral("SZ,R,"), QStringLiteral("SZ,R,1,2,3")));
    EXPECT_EQ(rig.log, QStringList{QStringLiteral("<<< Format error >>>")});
    // A write's own acknowledgement needs no instrument either, nor does an echo: it is held
    // against the request.
    EXPECT_TRUE(rig.answer(QStringLiteral("RO,W,"), QStringLiteral("RO,W,") + comm::ACK));
    EXPECT_TRUE(rig.answer(QStringLiteral("XP,W,001E"), QStringLiteral("XP,W,1E")));
}

// A write's echo is held against what was sent, cut to the width of its field, whatever the
// instrument bound holds by the time it comes (here nothing like it): the user may have edited
// the page while the write waited.
TEST(SettingAnswers, AnEchoIsHeldAgainstWhatWasSent) {
    const struct {
        const char* request;
        const char* echo;
        bool taken;
    } cases[] = {
        {"XZ,W,LAB7      ", "XZ,W,LAB7      ", true},
        {"XZ,W,LAB7      ", "XZ,W,LAB7", true},
        {"XZ,W,LAB7      ", "XZ,W,LAB8      ", false},
        {"HN,W,ST-1        ", "HN,W,ST-1", true},
        {"HN,W,ST-1        ", "HN,W,ST-2", false},
        {"UJ,W,1", "UJ,W,1", true},
        {"UJ,W,1", "UJ,W,0", false},
        {"UK,W,0", "UK,W,0", true},
        {"XI,W,1", "XI,W,1", true},
        {"XI,W,1", "XI,W,0", false},
        {"SD,W,0", "SD,W,0", true},
        {"SD,W,0", "SD,W,x", false},
        {"AP,W,12", "AP,W,12", true},
        {"AP,W,12", "AP,W,13", false},
        {"XP,W,0258", "XP,W,258", true},
        {"XP,W,0258", "XP,W,0078", false},
        {"XP,W,0258", "XP,W,zz", false},
        {"XB,W,00FF", "XB,W,FF", true},
        {"UL,W,A5", "UL,W,1A5", true},
        {"UL,W,A5", "UL,W,A6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " / " << c.echo);
        Rig rig;
        EXPECT_EQ(rig.answer(QString::fromLatin1(c.request), QString::fromLatin1(c.echo)), c.taken);
    }
}

// The serial number's write renames the connection only once the instrument echoed the number
// sent, cut to the width of its field.
TEST(SettingAnswers, TheSerialNumberEchoedRenamesTheConnection) {
    Rig rig;
    rig.inst.setSerialNo(QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_FALSE(rig.answer(QStringLiteral("IN,W,ABCDEFGHIJKL"), QStringLiteral("IN,W,ABCDEFGH")));
    EXPECT_TRUE(rig.renamed.isEmpty());
    EXPECT_TRUE(
        rig.answer(QStringLiteral("IN,W,ABCDEFGHIJKL"), QStringLiteral("IN,W,ABCDEFGHIJKL")));
    EXPECT_EQ(rig.renamed, QStringList{QStringLiteral("ABCDEFGHIJKL")});
}

TEST(SettingAnswers, TheContrastIsComparedByItsLowTwoHexDigits) {
    Rig rig;
    rig.inst.setLcdContrast(0x1A5);
    EXPECT_TRUE(rig.answer(QStringLiteral("UL,W,A5"), QStringLiteral("UL,W,A5")));
    EXPECT_FALSE(rig.answer(QStringLiteral("UL,W,A5"), QStringLiteral("UL,W,A6")));
}

// Live readings refresh channel 3 only, scaled by its decimals, and tell all five values; a
// count beyond the range of a reading is no value.
TEST(SettingAnswers, LiveReadingsRefreshChannelThreeAndTellAllFive) {
    Rig rig;
    rig.inst.setGasPoint(3, 1);
    rig.inst.setLimitValue(0, 7.0f);
    EXPECT_TRUE(rig.answer(QStringLiteral("DN,R,"), QStringLiteral("DN,R,9,9,9,205,9")));
    EXPECT_TRUE(rig.answer(QStringLiteral("DN,R,"), QStringLiteral("DN,R,0,0,0,1e60,0")));
    EXPECT_FALSE(rig.answer(QStringLiteral("DN,R,"), QStringLiteral("DN,R,0,0,0,1")));
    ASSERT_EQ(rig.readings.size(), 2u);
    EXPECT_EQ(rig.readings[0][0], 7.0f);
    EXPECT_EQ(rig.readings[0][3], 20.5f);
    EXPECT_EQ(rig.readings[1][3], core::CodeNoValue);
}

}  // namespace
