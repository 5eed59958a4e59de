#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "link/uclVyif.h"
#include "platform/EventPump.h"
#include "platform/QtSerialPort.h"
#include "platform/Waiting.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/LineSpeeds.h"

// The real serial implementation against the fake instrument on a pseudo-terminal. Opening the
// device takes its lock file, which the system syncs: the window waits for the open with its
// events going on (as for every sync), and the port, once open, reads on the window's thread as
// before.
TEST(Pty, ConnectsThroughTheRealSerialPortOpenedWhileTheWindowWaits) {
    testsupport::PtyInstrument instrument;
    ASSERT_TRUE(instrument.isOpen());
    const QString device = instrument.slavePath();
    platform::QtSerialPort port([device](int) { return device; });
    platform::NoInfraredPort infrared;
    comm::uclVyif link(port, infrared);
    link.ReadProperties({});
    link.setRetry(3);
    link.setTimeout(3);
    link.setSettings("921600,n,8,1");
    int waits = 0;
    platform::setWaitObserver([&waits](bool begins) { waits += begins ? 1 : 0; });
    link.setPortOpen(true);
    platform::setWaitObserver({});
    ASSERT_TRUE(link.PortOpen());
    EXPECT_EQ(waits, 1);

    bool connected = false;
    QObject::connect(&link, &comm::uclVyif::OnConnect, [&] { connected = true; });
    // The link's own 100 ms timer runs here; a watchdog ends the wait. Its context object
    // ends with the test, so it never fires into a later one.
    bool expired = false;
    QTimer::singleShot(10000, &link, [&] { expired = true; });
    platform::QtEventPump pump;
    pump.waitWhile([&] { return !connected && !expired; });
    EXPECT_TRUE(connected);
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(instrument.engine.requests.value(0), "RC,R,");
    // Closed and opened again, as when the instrument is looked for anew.
    link.setPortOpen(false);
    link.setPortOpen(true);
    EXPECT_TRUE(link.PortOpen());
}

// Pulling the cable (the other end goes away) reports the lines off, closes the port and
// reports it lost; the link then opens it again once the device is back, here under another
// name, and the instrument connects anew.
TEST(Pty, ALostDeviceIsReopenedWhenItIsBack) {
    auto instrument = std::make_unique<testsupport::PtyInstrument>();
    ASSERT_TRUE(instrument->isOpen());
    QString device = instrument->slavePath();
    platform::QtSerialPort port([&device](int) { return device; });
    platform::NoInfraredPort infrared;
    comm::uclVyif link(port, infrared);
    link.ReadProperties({});
    link.setRetry(3);
    link.setTimeout(3);
    link.setPortOpen(true);
    int connects = 0;
    bool lost = false, portLost = false, reopened = false, expired = false;
    QObject::connect(&link, &comm::uclVyif::OnConnect, [&] { ++connects; });
    QObject::connect(&link, &comm::uclVyif::CommLost, [&] { lost = true; });
    QObject::connect(&link, &comm::uclVyif::PortLost, [&] { portLost = true; });
    QObject::connect(&link, &comm::uclVyif::PortReopened, [&] { reopened = true; });
    QTimer::singleShot(20000, &link, [&] { expired = true; });
    platform::QtEventPump pump;
    pump.waitWhile([&] { return connects == 0 && !expired; });
    ASSERT_EQ(connects, 1);
    instrument.reset();
    pump.waitWhile([&] { return !(lost && portLost) && !expired; });
    EXPECT_TRUE(lost);
    EXPECT_TRUE(portLost);
    EXPECT_EQ(link.LinkState(), 0);
    EXPECT_FALSE(port.portOpen());
    EXPECT_TRUE(link.PortLostState());

    // The device is back under another name; the locator finds it.
    bool present = false;
    link.setPortSearch({[&present] { return present ? std::vector<int>{1} : std::vector<int>{}; },
                        [&port](int number) { port.setCommPort(number); }});
    instrument = std::make_unique<testsupport::PtyInstrument>();
    ASSERT_TRUE(instrument->isOpen());
    device = instrument->slavePath();
    present = true;
    pump.waitWhile([&] { return connects < 2 && !expired; });
    EXPECT_TRUE(reopened);
    EXPECT_EQ(connects, 2);
    EXPECT_TRUE(link.Connected());
    EXPECT_FALSE(link.PortLostState());
}

// The port opens with the instrument's line settings, given before the opening. On its way the
// serial library first writes back the device's settings as it finds them, its speed
// included, and then the asked ones: every speed set is the device's own or the asked one,
// never the library's default of 9600 unless the device had it. The library puts the device's
// settings back when it closes the port (Qt 6 has no way to keep them), so every opening starts
// from the speed the device had before the program opened it.
TEST(Pty, ThePortOpensWithItsLineSettings) {
    testsupport::PtyInstrument instrument;
    ASSERT_TRUE(instrument.isOpen());
    const QString device = instrument.slavePath();
    const int master = instrument.masterDescriptor();
    platform::QtSerialPort port([device](int) { return device; });
    const struct {
        const char* what;
        int own;  // the device's speed before the opening
        const char* settings;
        int asked;
    } cases[] = {
        {"a pseudo-terminal as it starts", 38400, "921600,n,8,1", 921600},
        {"an adapter as the system starts it", 9600, "921600,n,8,1", 921600},
        {"an adapter another program left fast", 921600, "115200,n,8,1", 115200},
        {"already at the asked speed", 921600, "921600,n,8,1", 921600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::SetSpeed(master, c.own));
        port.setSettings(c.settings);
        QString reason;
        std::vector<int> set;
        {
            const testsupport::LineSpeeds speeds;
            ASSERT_TRUE(port.open(&reason)) << reason.toStdString();
            set = speeds.setOn(device);
        }
        ASSERT_FALSE(set.empty());
        EXPECT_EQ(set.back(), c.asked);
        for (const int speed : set)
            EXPECT_TRUE(speed == c.own || speed == c.asked) << speed;
        EXPECT_EQ(testsupport::SpeedOf(master), c.asked);
        port.close();
        EXPECT_EQ(testsupport::SpeedOf(master), c.own);
    }
}

// A device that is not there is told as such; the library's own words are only the reason the
// opening gives, for the serial log.
TEST(Pty, ADeviceThatIsNotThereIsToldAsNotThere) {
    const QString device = QStringLiteral("/nonexistent-folder/ttyQM73");
    platform::QtSerialPort port([device](int) { return device; });
    QString reason;
    ASSERT_FALSE(port.open(&reason));
    EXPECT_TRUE(reason.startsWith(device)) << reason.toStdString();
    EXPECT_EQ(port.deviceName(), device);
    EXPECT_EQ(port.lastOpenCause(), platform::Cause::NotThere);
    EXPECT_FALSE(port.lastOpenDenied());
}

TEST(Pty, SettingsStrings) {
    EXPECT_TRUE(platform::ParseLineSettings("921600,n,8,1").has_value());
    EXPECT_TRUE(platform::ParseLineSettings("115200,N,8,1").has_value());
    EXPECT_TRUE(platform::ParseLineSettings("9600,e,7,1.5").has_value());
    EXPECT_FALSE(platform::ParseLineSettings("9600,x,8,1").has_value());
    EXPECT_FALSE(platform::ParseLineSettings("9600,n,9,1").has_value());
    EXPECT_FALSE(platform::ParseLineSettings("fast").has_value());
    platform::QtSerialPort port;
    EXPECT_THROW(port.setSettings("9600"), std::exception);
    EXPECT_EQ(port.deviceName(), "/dev/ttyUSB0");
    port.setCommPort(4);
    EXPECT_EQ(port.deviceName(), "/dev/ttyUSB3");
    QString reason;
    EXPECT_FALSE(port.open(&reason));
    EXPECT_FALSE(reason.isEmpty());
}
