#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/ModMain.h"
#include "mainwindow/shell/SerialLogs.h"
#include "platform/Causes.h"
#include "runtime/Color.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/Pictures.h"

// The instrument's port and the serial logs at the window's start.

using namespace startuptest;

// ---- the serial logs at the start ------------------------------------------------------------

TEST(Startup, SerialLogsMoveUpWithTheirGapsAndOnlyWithTheSwitch) {
    for (const bool on : {true, false}) {
        StartedWindow s([on](WindowRig& rig) {
            const QString folder = rig.folder.path();
            for (int n : {0, 1, 2, 4, 9})
                writeFile(QDir(folder).filePath(n == 0 ? QStringLiteral("SerialLog.log")
                                                       : QStringLiteral("SerialLog%1.log").arg(n)),
                          QByteArray("run ") + QByteArray::number(n));
            writeFile(rig.folder.paths().settingsFile(),
                      on ? "Serial Log File\tON\r\n" : "Serial Log File\tOFF\r\n");
        });
        const auto log = [&s](int n) { return s.log(QStringLiteral("SerialLog%1.log").arg(n)); };
        if (on) {
            EXPECT_EQ(log(1), "run 0");
            EXPECT_EQ(log(2), "run 1");
            EXPECT_EQ(log(3), "run 2");
            EXPECT_FALSE(QFile::exists(s.file("SerialLog4.log")));  // the gap moved up
            EXPECT_EQ(log(5), "run 4");
            EXPECT_EQ(log(9), "run 9");  // no 8 to take its place
        } else {
            EXPECT_EQ(log(1), "run 1");
            EXPECT_EQ(log(4), "run 4");
        }
        // The log of this run starts afresh in both cases.
        EXPECT_FALSE(s.log().contains("run 0"));
    }
}

TEST(Startup, RotationWithoutACurrentLogStillMovesTheCopies) {
    WindowRig rig;
    const QString folder = rig.folder.path();
    for (int n = 1; n <= 9; ++n)
        writeFile(QDir(folder).filePath(QStringLiteral("SerialLog%1.log").arg(n)),
                  QByteArray::number(n));
    shell::RotateSerialLogFiles(folder);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("SerialLog1.log")));
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("SerialLog%1.log").arg(n))),
                  QByteArray::number(n - 1));
}

// ---- the port at the start -------------------------------------------------------------------

TEST(Startup, PortMembersForNoneOneAndTwoAdapters) {
    const std::vector<platform::PortRecord> one = {{"/dev/ttyUSB2", "CP2102", "COM3"}};
    const std::vector<platform::PortRecord> two = {{"/dev/ttyUSB0", "", "COM1"},
                                                   {"/dev/ttyUSB1", "", "COM2"}};
    for (const auto& ports : {std::vector<platform::PortRecord>{}, one, two}) {
        StartedWindow s([&ports](WindowRig& rig) { rig.finder.ports = ports; });
        comm::uclVyif& link = s.window->uclVY5103;
        // With one adapter its port is opened; with several the first is tried at once, with
        // the same members; with none nothing is opened.
        EXPECT_EQ(core::IrCommNum, ports.empty() ? 0 : ports.size() == 1 ? 3 : 1);
        EXPECT_EQ(link.SerialComm(), !ports.empty());
        EXPECT_EQ(s.rig.serial.opens, ports.empty() ? 0 : 1);
        if (!ports.empty()) {
            EXPECT_EQ(link.CommPort(), core::IrCommNum);
            EXPECT_TRUE(link.RTSEnable());
            EXPECT_TRUE(link.DTREnable());
            EXPECT_EQ(link.Handshaking(), 2);
            EXPECT_EQ(link.Settings(), "921600,n,8,1");
            EXPECT_EQ(s.window->downloadPage->shpStatus[0]->FillColor(), rt::RGB(0, 255, 0));
        }
        if (ports.size() == 1) {
            EXPECT_TRUE(s.statusLines().empty());
        }
        if (ports.empty()) {
            // No adapter: the user is told the program cannot reach the instrument yet.
            ASSERT_FALSE(s.statusLines().empty());
            EXPECT_TRUE(s.statusLines()[0].first.startsWith("No USB serial adapter"));
            EXPECT_EQ(s.statusLines()[0].second, ColorStatusFailed);
            EXPECT_EQ(s.window->downloadPage->shpStatus[0]->FillColor(), rt::RGB(254, 0, 0));
        }
        if (ports.size() == 2) {
            ASSERT_EQ(s.rig.dialogs.messages.size(), 1u);
            EXPECT_EQ(s.rig.dialogs.messages[0].text,
                      "More than one USB Serial Converter is connected.");
            EXPECT_EQ(s.rig.dialogs.messages[0].title, "module finder error");
            EXPECT_EQ(s.rig.dialogs.messages[0].icon, platform::MsgIcon::Critical);
            ASSERT_EQ(s.statusLines().size(), 1u);
            EXPECT_TRUE(s.statusLines()[0].first.startsWith("More than one USB serial adapter"));
        } else {
            EXPECT_TRUE(s.rig.dialogs.messages.empty());
        }
    }
    // The one adapter's port is kept in the settings file.
    StartedWindow s([&one](WindowRig& rig) { rig.finder.ports = one; });
    s.rig.dialogs.answers = {MsgAnswer::Yes};
    s.window->close();
    EXPECT_TRUE(readFile(s.file("QM73.ini")).contains("IrCOMM Num\t3"));
}

// A port that cannot be opened is told with its cause in the user's words (the system's own in
// the serial log only), in the user's language. One this user may not open is followed by what
// to do about the user's groups; any other says that the adapter is looked for, and what to
// check: the port is opened once the adapter is back.
TEST(Startup, APortThatCannotOpenIsToldWithItsReasonAndWhatFollows) {
    using Language = platform::StringTable::Language;
    const struct {
        Language language;
        bool denied;
        platform::Cause cause;
        const char* told;
    } cases[] = {
        {Language::English, true, platform::Cause::Permission,
         "The instrument port /dev/ttyUSB0 cannot be opened: this user may not read or write it."},
        {Language::English, false, platform::Cause::NotThere,
         "The instrument port /dev/ttyUSB0 cannot be opened: it is not there. The program keeps "
         "looking for the USB serial adapter and opens its port as soon as the adapter is back. "
         "Check the adapter's cable, or plug the adapter into another USB socket of the "
         "computer."},
        {Language::English, false, platform::Cause::Other,
         "The instrument port /dev/ttyUSB0 cannot be opened: the system refused it; the details "
         "are in the serial log. The program keeps looking for the USB serial adapter and opens "
         "its port as soon as the adapter is back. Check the adapter's cable, or plug the adapter "
         "into another USB socket of the computer."},
        {Language::Japanese, true, platform::Cause::Permission,
         "計器のポート /dev/ttyUSB0 "
         "を開けません（このユーザーには読み書きが許可されていません）。"},
        {Language::Japanese, false, platform::Cause::NotThere,
         "計器のポート /dev/ttyUSB0 を開けません（見つかりません）。USBシリアル変換器を探し続け、"
         "接続されしだいポートを開きます。ケーブルを確認するか、変換器をパソコンの別のUSBポートに"
         "差し込んでください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const testsupport::LanguageScope scope(c.language);
        StartedWindow s([&c](WindowRig& rig) {
            rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"}};
            rig.serial.openFailure = "/dev/ttyUSB0: Permission denied";
            rig.serial.openDenied = c.denied;
            rig.serial.openCause = c.cause;
        });
        const auto lines = s.statusLines();
        ASSERT_EQ(lines.size(), c.denied ? 2u : 1u);
        EXPECT_EQ(lines[0].first, QString::fromUtf8(c.told));
        EXPECT_EQ(lines[0].second, ColorStatusFailed);
        if (c.denied) {
            EXPECT_EQ(lines[1], std::make_pair(platform::LoadResText(5493), ColorStatusFailed));
        }
        EXPECT_FALSE(lines[0].first.contains("Permission denied"));
        EXPECT_EQ(s.window->downloadPage->shpStatus[0]->FillColor(), rt::RGB(254, 0, 0));
        // The adapter back: its port is opened without the user doing anything.
        s.rig.serial.openFailure.clear();
        for (int i = 0; i < 200 && !s.rig.serial.portOpen(); ++i)
            s.tick();
        EXPECT_TRUE(s.rig.serial.portOpen());
    }
}
