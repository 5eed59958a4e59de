#include <gtest/gtest.h>

#include <functional>

#include "core/GasCommon.h"
#include "tests/mainwindow/SetPageWindow.h"
#include "tests/support/Pictures.h"

// The pages that show the window's own instrument (Instrument Information, Set, the calibration
// view) hold the identity of the instrument their settings were read from: its connection. Their
// commands are meant for it alone, whatever is connected now.

using platform::MsgAnswer;
using testsupport::FakeQM73;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";
const QString ReadStep = "\"Instrument Information\" on the Download page";

// The window of SetPageWindow: instrument A downloaded whole, the Set page shown, every request
// of the instrument in the cradle kept.
struct PageWindow : testsupport::SetPageWindow {
    using SetPageWindow::SetPageWindow;

    // What went out from request `from` on that changes an instrument: writes and services.
    QStringList writesFrom(qsizetype from) const {
        QStringList writes;
        for (const QString& r : requests.mid(from))
            if (r.contains(",W,") || r.contains(",C,")) writes << r;
        return writes;
    }
    void powerOff() {
        rig.dialogs.answers = {MsgAnswer::Yes};
        click(8);
        settle();
        EXPECT_TRUE(fake.poweredOff);
    }
    void readInformation() {
        click(1);
        settle();
    }
    // The boxes that told a command was not carried out.
    QStringList refusalBoxes() const {
        QStringList texts;
        for (const auto& m : rig.dialogs.messages)
            if (m.title == "Not carried out") {
                EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
                texts << m.text;
            }
        return texts;
    }
    bool toldDone() const {
        for (const auto& m : rig.dialogs.messages)
            if (m.icon == platform::MsgIcon::Information) return true;
        return statusTexts().contains("QM-73 Upload Complete.");
    }
    bool hasRedLine(const QString& text) const {
        for (const auto& line : statusLines())
            if (line.first == text && line.second == download::ColorStatusFailed) return true;
        return false;
    }
    // Every row of the tables that keep calibrations, as text.
    QString calibrations() const {
        QString text;
        for (const QString table : {"SensorHistory", "cLatestHist"}) {
            const platform::ResultSet rows =
                db().query(QStringLiteral("Select * From %1 Order By SeqNo").arg(table));
            for (int row = 0; row < rows.rowCount(); ++row) {
                for (const QString& column : rows.columns())
                    text += rows.text(row, column) + "|";
                text += "\n";
            }
        }
        return text;
    }
    QString calibrationReading() { return page().vfgCal->TextMatrix(1, 2); }
    void pollReading() {
        window->uclVY5103.tmrDenst_Timer();
        tick(10);
    }
};

// A command of the Set page or the calibration view.
struct PageCommand {
    const char* caption;
    bool switchR;
    std::function<void(PageWindow&)> press;
    const char* request;  // what it sends first when it goes out
};

const std::vector<PageCommand>& pageCommands() {
    static const std::vector<PageCommand> all = {
        {"Update", false,
         [](PageWindow& w) {
             w.inst().setUserID("EDITED");
             w.rig.dialogs.answers = {MsgAnswer::Yes};
             w.window->settingsCommands->cmdOption_Click(0);
         },
         "XZ,W,EDITED"},
        {"Date/Time Set", false,
         [](PageWindow& w) {
             w.rig.dialogs.answers = {MsgAnswer::Yes};
             w.window->settingsCommands->cmdOption_Click(1);
         },
         "HC,W,"},
        {"Default Set", true,
         [](PageWindow& w) {
             w.rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
             w.window->settingsCommands->cmdOption_Click(3);
         },
         "XZ,W,"},
        {"Zero", false,
         [](PageWindow& w) {
             w.window->settingsCommands->cmdOption_Click(2);
             w.page().cmdCal[0]->click();
             w.page().cmdCal[2]->click();
         },
         "SZ,W,"},
        {"Span", false,
         [](PageWindow& w) {
             w.window->settingsCommands->cmdOption_Click(2);
             w.page().cmdCal[1]->click();
             w.page().cmdCal[2]->click();
         },
         "S2,W,"},
    };
    return all;
}

const PageCommand& command(const QString& caption) {
    for (const PageCommand& c : pageCommands())
        if (caption == c.caption) return c;
    throw std::logic_error("no such command");
}

QString head(const PageCommand& c) {
    return QStringLiteral("\"%1\" was not carried out: ").arg(c.caption);
}

QString anotherConnected(const PageCommand& c) {
    return head(c) + "the settings on this page were read from the instrument (serial number " +
           SerialA + "), which is no longer connected; another instrument (serial number " +
           SerialB +
           ") is connected now, and nothing was sent to it. To change the instrument "
           "connected now, first read its settings with " +
           ReadStep + ".";
}

QString connectedAgain(const PageCommand& c) {
    return head(c) + "the settings on this page were read from the instrument (serial number " +
           SerialA +
           ") before it was connected anew, and what it holds may have changed since. "
           "Nothing was sent. Read its settings again with " +
           ReadStep + ", then ask again.";
}

QString noneShown(const PageCommand& c) {
    return head(c) +
           "this page shows no settings read whole from an instrument (none were "
           "read, or their reading was cut short). Nothing was sent. Read the settings "
           "of the instrument connected with " +
           ReadStep + ", then ask again.";
}

// Presses `c`: nothing that changes an instrument goes out, the instrument in the cradle keeps
// what it holds, the stored calibrations stay as they were, and `refusal` is told in red and in
// a box, with nothing told done.
void expectRefused(PageWindow& w, const PageCommand& c, const QString& refusal) {
    const FakeQM73 before = w.fake;
    const QString calibrations = w.calibrations();
    const qsizetype from = w.requests.size();
    w.rig.dialogs.messages.clear();
    c.press(w);
    w.settle();
    EXPECT_EQ(w.writesFrom(from), QStringList());
    EXPECT_EQ(w.refusalBoxes(), QStringList{refusal});
    EXPECT_TRUE(w.hasRedLine(refusal)) << w.statusTexts().join('\n').toStdString();
    EXPECT_FALSE(w.toldDone());
    EXPECT_EQ(w.fake.serial, before.serial);
    EXPECT_EQ(w.fake.user, before.user);
    EXPECT_EQ(w.fake.intervals.size(), before.intervals.size());
    EXPECT_EQ(w.calibrations(), calibrations);
    EXPECT_FALSE(w.window->busy.busy());
    EXPECT_EQ(download::ActivityCode, 0);
}

}  // namespace

// After "Power Off" the page still shows the switched-off instrument's settings (and the user's
// edits): another instrument put in, or the same one switched on again, receives none of them,
// and no calibration of it is stored under the first one's serial number.
TEST(ShownInstrument, AfterAPowerOffThePagesCommandsReachNoOtherConnection) {
    for (const PageCommand& c : pageCommands()) {
        for (const bool another : {true, false}) {
            SCOPED_TRACE(std::string(c.caption) + (another ? ", another" : ", the same again"));
            PageWindow w(c.switchR);
            w.powerOff();
            if (another) {
                ASSERT_TRUE(w.putIn(FakeQM73::Another()));
            } else {
                w.switchOn();
                ASSERT_TRUE(w.connect());
            }
            expectRefused(w, c, another ? anotherConnected(c) : connectedAgain(c));
        }
    }
}

// A read of the settings cut part way leaves the page with what came of it, which is no
// instrument's settings: nothing is written from it, whichever instrument is connected next
// (another, the same one back, or one that gives the same serial number).
TEST(ShownInstrument, ASettingsReadCutShortLeavesNothingToWrite) {
    FakeQM73 clone = FakeQM73::Another();
    clone.serial = SerialA;
    const std::vector<std::pair<const char*, FakeQM73>> nexts = {
        {"another", FakeQM73::Another()}, {"the same", FakeQM73::Typical()}, {"a clone", clone}};
    for (const char* caption : {"Update", "Span", "Date/Time Set"}) {
        for (const auto& [name, next] : nexts) {
            SCOPED_TRACE(std::string(caption) + ", " + name);
            PageWindow w;
            w.onRequest = [&w](const QString& body) {
                w.requests << body;
                if (body == "HA,R,")
                    w.rig.serial.engine.faults.push_back({testsupport::Fault::DropLines});
            };
            w.readInformation();
            ASSERT_FALSE(w.window->uclVY5103.Connected());
            ASSERT_TRUE(w.statusTexts().contains("QM-73 Instrument Information Download Failed."));
            w.onRequest = [&w](const QString& body) { w.requests << body; };
            ASSERT_TRUE(w.putIn(next));
            expectRefused(w, command(caption), noneShown(command(caption)));
        }
    }
}

// The same instrument back on a new connection may have changed: its settings are read again
// before the page writes to it, however often the user asks.
TEST(ShownInstrument, TheSameInstrumentBackIsReadBeforeItIsWritten) {
    PageWindow w;
    ASSERT_TRUE(w.takeOut());
    ASSERT_TRUE(w.putIn(FakeQM73::Typical()));
    const PageCommand& update = command("Update");
    expectRefused(w, update, connectedAgain(update));
    expectRefused(w, update, connectedAgain(update));
    w.readInformation();
    const qsizetype from = w.requests.size();
    update.press(w);
    w.settle();
    EXPECT_TRUE(w.writesFrom(from).value(0).startsWith(command("Update").request));
    EXPECT_EQ(w.fake.user, "EDITED");
    EXPECT_TRUE(w.toldDone());
}

// What must keep working: the page's own instrument, read on the connection still there, takes
// the page's writes; another one read since takes its own edits; and a Default Set's read-back
// keeps the page meant for the instrument it reset.
TEST(ShownInstrument, TheInstrumentReadIsTheOneWritten) {
    {
        SCOPED_TRACE("another instrument read first");
        PageWindow w;
        ASSERT_TRUE(w.takeOut());
        ASSERT_TRUE(w.putIn(FakeQM73::Another()));
        w.readInformation();
        const qsizetype from = w.requests.size();
        command("Update").press(w);
        w.settle();
        EXPECT_TRUE(w.writesFrom(from).value(0).startsWith(command("Update").request));
        EXPECT_EQ(w.fake.serial, SerialB);
        EXPECT_EQ(w.fake.user, "EDITED");
        EXPECT_EQ(w.refusalBoxes(), QStringList());
    }
    {
        SCOPED_TRACE("a Default Set, then an update");
        PageWindow w(true);
        qsizetype from = w.requests.size();
        command("Default Set").press(w);
        w.settle();
        EXPECT_TRUE(w.writesFrom(from).contains("XC,W,"));
        EXPECT_TRUE(w.toldDone());
        w.rig.dialogs.messages.clear();
        from = w.requests.size();
        command("Update").press(w);
        w.settle();
        EXPECT_TRUE(w.writesFrom(from).value(0).startsWith(command("Update").request));
        EXPECT_EQ(w.refusalBoxes(), QStringList());
    }
}

// The calibration view shows the live reading of the instrument whose settings it shows, and no
// other: once that one is gone it says so, while the instrument put in its place is polled.
TEST(ShownInstrument, TheCalibrationViewShowsNoReadingOfAnotherInstrument) {
    PageWindow w;
    w.window->settingsCommands->cmdOption_Click(2);
    w.fake.liveGas4 = "157";
    w.pollReading();
    const QString readingA = w.calibrationReading();
    EXPECT_EQ(readingA,
              core::ValueText(w.window->linkEvents->LiveReadings[3], w.inst().GasPoint(3)));
    ASSERT_TRUE(w.takeOut());
    EXPECT_EQ(w.calibrationReading(), "No longer connected");
    FakeQM73 b = FakeQM73::Another();
    b.liveGas4 = "777";
    ASSERT_TRUE(w.putIn(b));
    for (int i = 0; i < 3; ++i)
        w.pollReading();
    EXPECT_TRUE(w.requests.contains("DN,R,"));
    EXPECT_EQ(w.calibrationReading(), "No longer connected");
    w.page().cmdCal[2]->click();
    w.settle();
    // Opened again while it is gone, the view says so at once.
    w.window->settingsCommands->cmdOption_Click(2);
    EXPECT_EQ(w.calibrationReading(), "No longer connected");
    w.page().cmdCal[2]->click();
    w.settle();
}

// "[Connected]" says that the instrument shown is in the cradle now, on the connection its
// settings were read on.
TEST(ShownInstrument, InstrumentInformationIsConnectedOnlyWhileItsInstrumentIs) {
    PageWindow w;
    w.window->cmdInst_Click(1);
    w.settle();
    QGroupBox* page = w.window->fraMenu[1];
    const auto serialShown = [&w] { return w.window->instrumentPage->lblInst[3]->text(); };
    EXPECT_EQ(page->title(), "Instrument Information [Connected]");
    ASSERT_TRUE(w.takeOut());
    EXPECT_EQ(page->title(), "Instrument Information [No connected]");
    EXPECT_EQ(serialShown(), SerialA);
    ASSERT_TRUE(w.putIn(FakeQM73::Another()));
    EXPECT_EQ(page->title(), "Instrument Information [No connected]");
    EXPECT_EQ(serialShown(), SerialA);
    w.readInformation();
    EXPECT_EQ(page->title(), "Instrument Information [Connected]");
    EXPECT_EQ(serialShown(), SerialB);
    w.powerOff();
    EXPECT_EQ(page->title(), "Instrument Information [No connected]");
}

TEST(ShownInstrument, PicturesOfACommandNotCarriedOutAndOfAViewWithoutItsInstrument) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        PageWindow w;
        w.window->resize(1024, 720);
        ASSERT_TRUE(w.takeOut());
        ASSERT_TRUE(w.putIn(FakeQM73::Another()));
        w.rig.dialogs.messages.clear();
        command("Update").press(w);
        w.settle();
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        const auto& told = w.rig.dialogs.messages[0];
        testsupport::saveBoxPicture(told.text, told.title, QMessageBox::Warning,
                                    QStringLiteral("box-set-page-not-carried-out-") + suffix);
        w.window->settingsCommands->cmdOption_Click(2);
        w.pollReading();
        testsupport::savePicture(*w.window,
                                 QStringLiteral("frmMain-calibration-instrument-gone-") + suffix);
        w.page().cmdCal[2]->click();
        w.settle();
    }
}
