#include <gtest/gtest.h>

#include <QStringList>

#include "core/ModMain.h"
#include "link/uclVyif.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/shell/InstrumentPort.h"
#include "platform/Causes.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/GlobalsSnapshot.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowRig.h"

// The link's port driven alone, on the fake instrument's port: what is told, and when.

namespace {

struct PortRig {
    testsupport::GlobalsSnapshot globals;
    testsupport::FakeSerialPort serial;
    testsupport::FakeInfraredPort infrared;
    testsupport::FakePortFinder finder;
    testsupport::ScriptedDialogs dialogs;
    comm::uclVyif link{serial, infrared};
    std::vector<std::pair<QString, int32_t>> told;
    int shown = 0;
    shell::InstrumentPort port{
        link,
        finder,
        dialogs,
        serial,
        {[this](const QString& text, int32_t color) { told.emplace_back(text, color); },
         [this] { ++shown; }}};

    // As the window does: the link looks for the adapter through the port's look-ups.
    PortRig() {
        link.setTimerEnabled(false);
        link.setPortSearch(
            {[this] { return port.locate(); }, [this](int number) { port.select(number); }});
    }
    ~PortRig() { link.setPortOpen(false); }
};

const platform::PortRecord First = {"/dev/ttyUSB0", "", "COM1"};
const platform::PortRecord Second = {"/dev/ttyUSB1", "", "COM2"};

}  // namespace

TEST(InstrumentPort, SeveralAdaptersAreToldOnceUntilThereAreNoLongerSeveral) {
    PortRig rig;
    const struct {
        std::vector<platform::PortRecord> plugged;
        std::vector<int> ports;
        size_t toldSoFar;
    } lookUps[] = {
        {{First, Second}, {1, 2}, 1},
        {{First, Second}, {1, 2}, 1},  // still several: nothing new
        {{Second}, {2}, 1},
        {{First, Second}, {1, 2}, 2},  // several again: told again
    };
    for (const auto& look : lookUps) {
        rig.finder.ports = look.plugged;
        EXPECT_EQ(rig.port.locate(), look.ports);
        EXPECT_EQ(rig.told.size(), look.toldSoFar);
    }
    EXPECT_EQ(rig.told.back().first, platform::LoadResText(5489));
    EXPECT_EQ(rig.told.back().second, download::ColorStatusProgress);
    // A look-up tells nothing of the lamp: it is the link's to show.
    EXPECT_EQ(rig.shown, 0);
}

TEST(InstrumentPort, ThePortChosenIsTheLinksWithTheInstrumentsLineSettings) {
    PortRig rig;
    rig.port.select(5);
    EXPECT_EQ(core::IrCommNum, 5);
    EXPECT_TRUE(rig.link.SerialComm());
    EXPECT_EQ(rig.link.CommPort(), 5);
    EXPECT_TRUE(rig.link.RTSEnable());
    EXPECT_TRUE(rig.link.DTREnable());
    EXPECT_EQ(rig.link.Handshaking(), 2);
    EXPECT_EQ(rig.link.Settings(), core::CommSettings);
    // No port: no serial link at all.
    rig.port.select(0);
    EXPECT_FALSE(rig.link.SerialComm());
}

TEST(InstrumentPort, APortThatDoesNotOpenIsToldInTheUsersWords) {
    const struct {
        const char* what;
        std::vector<platform::PortRecord> plugged;
        QString failure;
        bool denied;
        std::vector<int> texts;
    } cases[] = {
        {"no adapter", {}, {}, false, {5492}},
        {"opens", {Second}, {}, false, {}},
        {"refused to the user", {Second}, "Permission denied", true, {5919, 5493}},
        {"another cause", {Second}, "Input/output error", false, {5491}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortRig rig;
        rig.finder.ports = c.plugged;
        rig.serial.openFailure = c.failure;
        rig.serial.openDenied = c.denied;
        rig.port.open();
        EXPECT_EQ(rig.link.PortOpen(), c.plugged.size() == 1 && c.failure.isEmpty());
        ASSERT_EQ(rig.told.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // The port's texts name the device and the cause; the others stand alone.
            const int text = c.texts[i];
            EXPECT_EQ(
                rig.told[i].first,
                text == 5919 || text == 5491
                    ? platform::LoadResText(text, {rig.serial.deviceName(),
                                                   platform::CauseText(rig.serial.lastOpenCause())})
                    : platform::LoadResText(text));
            EXPECT_EQ(rig.told[i].second, download::ColorStatusFailed);
        }
        // The lamp shows what the opening met, whatever it was.
        EXPECT_EQ(rig.shown, 1);
    }
}
