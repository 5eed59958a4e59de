#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "core/ClsInstrument.h"
#include "link/Exchange.h"
#include "link/Frame.h"
#include "link/FrameReceiver.h"
#include "link/InstrumentWrites.h"
#include "link/ServicePolls.h"
#include "link/SettingAnswers.h"
#include "runtime/Strings.h"
#include "tests/link/StepPump.h"

// The settings writes alone, on an exchange whose instrument echoes each write (or refuses the
// ones a test names): the groups that go out and their order, the flags lowered, and the
// command that keeps them.

using comm::Exchange;
using core::InstrumentFlag;

namespace {

struct Rig {
    std::vector<QString> sent;
    QStringList refused;  // request keys the instrument refuses
    // Runs as the instrument is about to answer the request with this key.
    std::function<void(const QString& key)> beforeAnswer;
    int identityAsked = 0;
    int askedAfter = 0;
    QStringList heldUserIDs;  // the user ID the instrument meant holds, as each write is held
    QString serialNo = QStringLiteral("SN-OLD");  // the serial number the connection goes by
    bool operationOk = false;
    core::clsInstrument inst;
    testsupport::StepPump pump;
    comm::FrameReceiver receiver{{[](const QString&) {}}};
    Exchange exchange{{[this](const QString& frame, bool) { sent.push_back(frame); },
                       [](const QString&) {}, [] { return true; }, [] { return int64_t(1); },
                       [] {}}};
    comm::SettingAnswers settings{
        {[](const QString&) {}, [](const std::array<float, 5>&) {}, [](const QString&) {}}};
    comm::ServicePolls services{
        exchange,
        operationOk,
        {[](const QString&) {}, [] { return true; }, [] { return true; }, [] { return true; },
         [] { return comm::ConnectSequence::AfterPowerOff::Off; }, [] {}, [] {}, [] {}}};
    comm::InstrumentWrites writes{exchange,
                                  services,
                                  operationOk,
                                  {[](const QString&) {}, [] { return true; },
                                   [this] {
                                       ++identityAsked;
                                       return true;
                                   },
                                   [this] {
                                       ++askedAfter;
                                       return true;
                                   },
                                   [this](const QString& userID) {
                                       heldUserIDs << userID;
                                       return true;
                                   },
                                   [this] { return serialNo; }, [] {}}};

    Rig() {
        exchange.setPump(&pump);
        pump.step = [this] { answer(); };
        inst.setUserID(QStringLiteral("U1"));
        inst.setAlarmMode(12);
        inst.setIntervals(30);
        // The values are the instrument's as read: nothing is to be written yet.
        inst.ClearChangeFlags();
    }
    // The instrument echoes the write it was sent; the command that keeps the settings, and a
    // refused write, it answers with its acknowledgement or refusal.
    void answer() {
        const QString request = exchange.lastFrame();
        const QString key = rt::Mid(request, 6, 4);
        if (beforeAnswer) beforeAnswer(key);
        QString body = request.mid(5, request.size() - 9);  // between the header and ETX
        if (refused.contains(key))
            body = key + QLatin1Char(',') + comm::NAK;
        else if (key == QLatin1String("DW,W"))
            body = key + QLatin1Char(',') + comm::ACK;
        const comm::FrameReceiver::Answer a =
            receiver.open(comm::BuildFrame(body, comm::EOT), request, false);
        exchange.setStatus(settings.written(a.key, a, request) ? Exchange::StatusDone
                                                               : Exchange::StatusFailed);
    }
};

QString request(const QString& body) {
    return comm::BuildFrame(body, comm::EOT);
}

struct WriteCase {
    const char* name;
    std::vector<InstrumentFlag> changed;
    QStringList refused;
    QStringList sent;  // request bodies, in order
    bool written;
    std::vector<InstrumentFlag> stillChanged;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsWrite, SendsTheChangedGroupsInTheTablesOrder) {
    const WriteCase& c = GetParam();
    Rig rig;
    for (InstrumentFlag f : c.changed)
        rig.inst.setChange(f, true);
    rig.refused = c.refused;
    EXPECT_EQ(rig.writes.settings(rig.inst), c.written);
    // Asked once, before the run's first line, and once after its last request.
    EXPECT_EQ(rig.identityAsked, 1);
    EXPECT_EQ(rig.askedAfter, c.sent.isEmpty() ? 0 : 1);
    std::vector<QString> expected;
    for (const QString& body : c.sent)
        expected.push_back(request(body));
    EXPECT_EQ(rig.sent, expected);
    for (InstrumentFlag f : c.changed) {
        const bool still =
            std::find(c.stillChanged.begin(), c.stillChanged.end(), f) != c.stillChanged.end();
        EXPECT_EQ(rig.inst.Change(f), still) << static_cast<int>(f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SettingsWrite,
    ::testing::Values(
        WriteCase{"Nothing", {}, {}, {}, false, {}},
        WriteCase{
            "OneGroup", {InstrumentFlag::Change_Interval}, {}, {"XP,W,001E", "DW,W,"}, true, {}},
        WriteCase{"InTheTablesOrder",
                  {InstrumentFlag::Change_AlarmMode, InstrumentFlag::Change_UserID},
                  {},
                  {"XZ,W,U1        ", "AP,W,12", "DW,W,"},
                  true,
                  {}},
        WriteCase{"ARefusalKeepsItsFlagAndStops",
                  {InstrumentFlag::Change_AlarmMode, InstrumentFlag::Change_UserID},
                  {"XZ,W"},
                  {"XZ,W,U1        "},
                  false,
                  {InstrumentFlag::Change_AlarmMode, InstrumentFlag::Change_UserID}},
        WriteCase{"TheKeepingRefused",
                  {InstrumentFlag::Change_Interval},
                  {"DW,W"},
                  {"XP,W,001E", "DW,W,"},
                  false,
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The serial number is written only when it changes: written unchanged, it would let another
// instrument that received it pass every later question as the one meant. A new one is written
// only once the instrument's description is held, to be asked with every later question: its
// user ID as the user ID's write, which comes first, leaves it.
TEST(SettingsWrite, TheSerialNumberIsWrittenOnlyWhenItChanges) {
    const struct {
        const char* name;
        QString serialNo;  // the page's
        QString userID;
        QStringList sent;
        QStringList held;
    } cases[] = {
        {"the instrument's own", "SN-OLD", "U1", {"XZ,W,U1        ", "DW,W,"}, {}},
        {"its own, with blanks after it", "SN-OLD  ", "U1", {"XZ,W,U1        ", "DW,W,"}, {}},
        {"a new one", "SN-NEW", "U1", {"XZ,W,U1        ", "IN,W,SN-NEW      ", "DW,W,"}, {"U1"}},
        {"a new one, after a user ID longer than its field",
         "SN-NEW",
         "USERNAME-LONG",
         {"XZ,W,USERNAME-L", "IN,W,SN-NEW      ", "DW,W,"},
         {"USERNAME-L"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.inst.setSerialNo(c.serialNo);
        rig.inst.setUserID(c.userID);
        EXPECT_TRUE(rig.writes.settings(rig.inst));
        std::vector<QString> expected;
        for (const QString& body : c.sent)
            expected.push_back(request(body));
        EXPECT_EQ(rig.sent, expected);
        EXPECT_EQ(rig.heldUserIDs, c.held);
        EXPECT_FALSE(rig.inst.Change(InstrumentFlag::Change_SerialNo));
    }
}

// A run writes the settings as they stood when it began. An edit made while a write waits for
// its answer changes neither what the run sends nor how its echo is judged: each write goes out
// once, the run is whole, and the edit stays, marked changed for the next run, whether it was of
// the setting on its way or of one the run had not been asked to write.
TEST(SettingsWrite, AnEditDuringTheRunChangesNeitherTheRunNorIsLost) {
    Rig rig;
    rig.inst.setIntervals(60);
    bool edited = false;
    rig.beforeAnswer = [&](const QString& key) {
        if (key != QLatin1String("XP,W") || edited) return;
        edited = true;
        rig.inst.setIntervals(600);
        rig.inst.setSpecType(QStringLiteral("1"));
    };
    EXPECT_TRUE(rig.writes.settings(rig.inst));
    EXPECT_TRUE(edited);
    EXPECT_EQ(rig.sent, (std::vector<QString>{request("XP,W,003C"), request("DW,W,")}));
    EXPECT_EQ(rig.inst.Intervals(), 600);
    EXPECT_TRUE(rig.inst.Change(InstrumentFlag::Change_Interval));
    EXPECT_TRUE(rig.inst.Change(InstrumentFlag::Change_SpecType));
    // The next run sends what the user left.
    rig.sent.clear();
    rig.beforeAnswer = nullptr;
    EXPECT_TRUE(rig.writes.settings(rig.inst));
    EXPECT_EQ(rig.sent,
              (std::vector<QString>{request("XP,W,0258"), request("UJ,W,1"), request("DW,W,")}));
    EXPECT_FALSE(rig.inst.Change(InstrumentFlag::Change_Interval));
    EXPECT_FALSE(rig.inst.Change(InstrumentFlag::Change_SpecType));
}

}  // namespace
