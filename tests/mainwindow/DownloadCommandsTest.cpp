/*
 * Drives the Download page's instrument commands through a window talking to a fake QM-73 and
 * checks what each one leaves behind: status-log lines and their colours, message boxes, serial
 * requests and the enabled buttons. Each test queues the dialog answers and records the status-log
 * length before the click, so only lines written by that command are compared. The clock tests set
 * the instrument's date offset and expect a warning only when it is more than one day. The clear,
 * power-off and initialize tests each run a table of cases, either connected or unplugged,
 * answered Yes or No, with the write accepted or refused. The converter-list test measures where
 * the colons of the channel lines fall in the laid-out status log, in two languages and two font
 * sizes.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "core/ModMain.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserWords.h"

// The Download page's commands on the instrument: the check of its clock, clear, power off and
// initialize; the converter list in the status log.

using namespace downloadtest;

// ---- the instrument clock --------------------------------------------------------------------

TEST(ClockCheck, OnlyAnOffsetBeyondOneDayIsReported) {
    // The offset is an OLE date, counted in days, so one second is 1/86400. The ±1.0 cases sit
    // exactly on the limit and are not warned; ±(1.0 + second) are.
    const double second = 1.0 / 86400;
    const struct {
        double days;
        bool warned;
    } cases[] = {
        {1.0, false}, {-1.0, false}, {1.0 + second, true}, {-1.0 - second, true}, {0.0, false}};
    // One window serves every case: the offset is overwritten each time, and `from` keeps earlier
    // cases' warnings out of the comparison.
    InstrumentWindow w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        w.window->instrument().setSysDateOffset(rt::OleDate(c.days));
        const size_t from = w.statusLines().size();
        w.window->downloadCommands->cmdDown_Click(11);  // the check alone
        EXPECT_EQ(w.statusLines(from), (c.warned ? Lines{{ClockWarning, Red}} : Lines{}));
    }
}

TEST(ClockCheck, AnInstrumentClockTwoDaysBehindIsReportedAfterTheRead) {
    FakeQM73 fake = FakeQM73::Typical();
    // The fake's clock is written as yyMMddHHmmss text two days before now, so the offset worked
    // out at the read is about -2 days, beyond the one-day limit.
    fake.clock = QDateTime::currentDateTime().addDays(-2).toString("yyMMddHHmmss");
    InstrumentWindow w(fake);
    ASSERT_TRUE(w.connect());
    w.click(1);
    // The warning has to be the very last status line, so the clock check runs after the
    // information read's own messages.
    EXPECT_EQ(w.statusLines().back(), std::make_pair(ClockWarning, Red));
}

// ---- clear, power off, initialize ------------------------------------------------------------

TEST(Clear, AskedFirstThenClearsTheInstrument) {
    // noResponseSerial is whether the serial log gains the "Data Remove Failed" no-response line.
    // That happens in both refused cases and the unplugged case, never in a plain Yes or No.
    struct Case {
        const char* name;
        bool connected;
        MsgAnswer answer;
        bool refused;
        bool debug;
        Lines lines;
        bool noResponseSerial;
    };
    const QString start = "QM-73 Start Data Removal.";
    const QString done = "QM-73 Data Removal Complete.";
    const QString failed = "QM-73 Data Removal Failed.";
    const std::vector<Case> cases = {
        {"no", true, MsgAnswer::No, false, false, {}, false},
        {"yes", true, MsgAnswer::Yes, false, false, {{start, Green}, {done, Green}}, false},
        {"refused", true, MsgAnswer::Yes, true, false, {{start, Green}, {failed, Red}}, true},
        {"refused, debug", true, MsgAnswer::Yes, true, true, {{start, Green}, {failed, Red}}, true},
        {"not connected", false, MsgAnswer::Yes, false, false, {{NoResponse, Red}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        core::DebugMode = c.debug;
        // The fake refuses the XC write, so the clear is sent but fails.
        if (c.refused) w.fake.refusedWrites << "XC";
        // Unplugging and then letting three ticks pass is what makes the window see the connection
        // as lost; the assert confirms it before the command runs.
        if (!c.connected) {
            w.rig.serial.plugged = false;
            w.tick(3);
            ASSERT_FALSE(w.window->uclVY5103.Connected());
        }
        const std::vector<bool> before = w.enabledDownloadButtons();
        // An instrument clock far off: the check runs after the command, not after a No.
        w.window->instrument().setSysDateOffset(rt::OleDate(3.0));
        w.rig.dialogs.answers = {c.answer};
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.window->downloadCommands->cmdDown_Click(7);
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].title, "Logger Data Clear");
        EXPECT_EQ(w.rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Question);
        Lines expected = c.lines;
        // A Yes makes the clock check run, and the 3-day offset adds the red warning after the
        // case's own lines. A No ends before the check.
        if (c.answer == MsgAnswer::Yes) expected.push_back({ClockWarning, Red});
        EXPECT_EQ(ownLines(w.statusLines(from)), expected);
        EXPECT_EQ(serialLines(w.serialLog())
                      .mid(serialFrom)
                      .contains("--- Data Remove Failed--- QM-73 No response. "),
                  c.noResponseSerial);
        // Only the plain "yes" case empties the fake's intervals. A refused write keeps them, and
        // an unplugged instrument never receives XC.
        const bool cleared = c.name == std::string("yes");
        EXPECT_EQ(w.fake.intervals.empty(), cleared);
        // XC,W, is sent for every connected Yes, the refused ones included.
        EXPECT_EQ(w.rig.serial.engine.requests.contains("XC,W,"),
                  c.connected && c.answer == MsgAnswer::Yes);
        // Button states as they were, with the instrument; none without it.
        EXPECT_EQ(w.enabledDownloadButtons(), c.connected ? before : allButtons(false));
    }
}

TEST(PowerOff, SwitchesTheInstrumentOffAndTheWindowBackToItsStart) {
    ReadWindow w;
    w.window->cmdInst_Click(2);  // the user looks at the stored data meanwhile
    w.window->instrument().setSysDateOffset(rt::OleDate(0.0));
    // Switching off closes the port and opens it again, so exactly one more open is expected.
    const int opens = w.rig.serial.opens;
    w.rig.dialogs.answers = {MsgAnswer::Yes};
    const size_t from = w.statusLines().size();
    w.window->downloadCommands->cmdDown_Click(8);
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Power off");
    EXPECT_TRUE(w.fake.poweredOff);
    EXPECT_EQ(ownLines(w.statusLines(from)),
              (Lines{{"QM-73 Auto Power OFF.", Green}, {"QM-73 Auto Power OFF Complete.", Green}}));
    // The start-up state: the Download page, the port open again, the lamps idle, nothing read.
    EXPECT_EQ(w.rig.serial.opens, opens + 1);
    EXPECT_TRUE(w.rig.serial.portOpen());
    EXPECT_FALSE(w.fraMenuHidden(0));
    EXPECT_TRUE(w.fraMenuHidden(2));
    EXPECT_EQ(w.window->instrument().CommFlags(), 0);
    EXPECT_EQ(w.window->downloadPage->shpStatus[1]->FillColor(), rt::RGB(160, 160, 160));
    EXPECT_EQ(w.enabledDownloadButtons(), allButtons(false));
    EXPECT_TRUE(w.window->cmdInst[5]->isEnabled());
    EXPECT_TRUE(w.window->cmdInst[4]->isEnabled());
    EXPECT_TRUE(w.window->fields.AutoLoadClickEnabled);
    // One "Serial Port Standby" line comes from the start and one from the reset after power off.
    EXPECT_EQ(serialLines(w.serialLog()).filter("Serial Port Standby").size(), 2);

    // Switched on again, the instrument connects as at the start.
    w.switchOn();
    ASSERT_TRUE(w.connect()) << serialLines(w.serialLog()).join('\n').toStdString();
    EXPECT_EQ(w.enabledDownloadButtons(), connectedButtons(false));
}

TEST(PowerOff, NoAnswerOrNoInstrumentLeavesItOn) {
    // The two cases are connected answering No and unplugged answering Yes. In both, RO,W, is
    // never sent and the buttons stay as they were.
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected, No" : "not connected, Yes");
        ReadWindow w;
        if (!connected) {
            w.rig.serial.plugged = false;
            w.tick(3);
        }
        const std::vector<bool> before = w.enabledDownloadButtons();
        w.rig.dialogs.answers = {connected ? MsgAnswer::No : MsgAnswer::Yes};
        const size_t from = w.statusLines().size();
        w.window->downloadCommands->cmdDown_Click(8);
        EXPECT_FALSE(w.fake.poweredOff);
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("RO,W,"));
        EXPECT_EQ(w.statusLines(from), (connected ? Lines{} : Lines{{NoResponse, Red}}));
        EXPECT_EQ(w.enabledDownloadButtons(), before);
        EXPECT_TRUE(w.window->cmdInst[5]->isEnabled());
    }
}

TEST(Initialize, WritesTheDefaultsAndSaysSoOnlyWhenItDid) {
    struct Case {
        const char* name;
        bool connected;
        MsgAnswer answer;
        bool refused;
        Lines lines;
        bool box;
    };
    const QString upload = "QM-73 Instrument Information Upload.";
    const std::vector<Case> cases = {
        {"yes",
         true,
         MsgAnswer::Yes,
         false,
         {{upload, Green}, {"QM-73 Upload Complete.", Green}},
         true},
        {"refused",
         true,
         MsgAnswer::Yes,
         true,
         {{upload, Green}, {"QM-73 Initialize Failed.", Red}},
         false},
        {"not connected", false, MsgAnswer::Yes, false, {{NoResponse, Red}}, false},
        {"no", true, MsgAnswer::No, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        // The fake refuses the XZ write, so the upload starts but "Initialize Failed." follows in
        // red.
        if (c.refused) w.fake.refusedWrites << "XZ";
        if (!c.connected) {
            w.rig.serial.plugged = false;
            w.tick(3);
        }
        w.window->instrument().setSysDateOffset(rt::OleDate(0.0));
        // A user ID unlike the default's makes a successful initialize visible: afterwards the
        // fake holds the default instrument's trimmed user ID.
        w.fake.user = "SOMEONE";
        w.rig.dialogs.answers = {c.answer};
        const size_t from = w.statusLines().size();
        w.window->downloadCommands->cmdDown_Click(9);
        EXPECT_EQ(ownLines(w.statusLines(from)), c.lines);
        // The second box, "Upload Complete.", appears only when the initialize succeeded. The
        // first box's title is compared exactly as the window spells it.
        ASSERT_EQ(w.rig.dialogs.messages.size(), c.box ? 2u : 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].title, "Initalize");
        if (c.box) {
            EXPECT_EQ(w.rig.dialogs.messages[1].text, "Upload Complete.");
            EXPECT_EQ(w.rig.dialogs.messages[1].title, "Upload");
            EXPECT_EQ(w.rig.dialogs.messages[1].icon, platform::MsgIcon::Information);
            EXPECT_EQ(w.fake.user, core::DefaultInstrument.UserID().trimmed());
            EXPECT_TRUE(w.fake.intervals.empty());  // the data are cleared with it
            EXPECT_FALSE(
                w.rig.serial.engine.requests.filter(QRegularExpression("^HC,W,")).isEmpty());
        }
        // The upload form has to be hidden again after every case, including a refused write and a
        // No.
        EXPECT_FALSE(w.window->frmUpload->isVisible());
    }
}

// ---- the converter list ----------------------------------------------------------------------

namespace {

// Where the colon of each converter line of the status log stands, in pixels from the line's
// start, as the box lays the text out.
std::vector<qreal> converterColons(const QTextEdit& box) {
    // Only blocks that start with "ch" and contain a TAB followed by ": " are measured. `at`
    // points at the TAB, so at + 1 is the colon, and cursorToX gives its left edge.
    std::vector<qreal> colons;
    QTextDocument& document = *box.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int at = static_cast<int>(block.text().indexOf(QStringLiteral("\t: ")));
        if (!block.text().startsWith(QStringLiteral("ch")) || at < 0) continue;
        // Asking for the block's rectangle forces the document to lay the block out, so its layout
        // has lines to query.
        document.documentLayout()->blockBoundingRect(block);  // laid out now
        const QTextLine line = block.layout()->lineForTextPosition(at + 1);
        // A block without a valid line yields -1, which then fails the alignment check instead of
        // being skipped.
        colons.push_back(line.isValid() ? line.cursorToX(at + 1) : -1);
    }
    return colons;
}

}  // namespace

// The channel names are followed by a TAB: the box's tab stops lie beyond the longest name, so
// the colons stand one under the other whatever the language and the font.
TEST(ConverterList, ColonsLineUpInTheStatusLog) {
    for (auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        const QString suffix = language == platform::StringTable::Language::English ? "en" : "ja";
        SCOPED_TRACE(suffix.toStdString());
        InstrumentWindow w(FakeQM73::Typical(),
                           [](testsupport::WindowRig&) { core::SwitchR = true; });
        // A fixed window size keeps the line wrapping, and with it the measured positions, the
        // same on every run.
        w.window->resize(1100, 760);
        ASSERT_TRUE(w.connect());
        w.click(1);
        w.settle();
        QTextEdit& box = *w.window->downloadPage->rtbLog;
        const QFont original = box.font();
        // With 0 points the box keeps its own font. With 20, the same family at a larger size
        // tests that the tab stops move with the font.
        for (const int points : {0, 20}) {
            if (points) box.setFont(QFont(box.font().family(), points));  // another font
            const std::vector<qreal> colons = converterColons(box);
            // With "-R" switched on, the read writes eight converter lines.
            ASSERT_EQ(colons.size(), 8u);
            for (size_t i = 0; i < colons.size(); ++i)
                EXPECT_NEAR(colons[i], colons[0], 0.5) << "channel " << i << ", " << points;
            // Past the longest name.
            const QFontMetricsF metrics(box.font());
            // The colons have to lie past the width of the longest channel name, measured in the
            // box's current font.
            EXPECT_GT(colons[0], metrics.horizontalAdvance(QStringLiteral("ch2 NEG.  AMP(L)")));
        }
        box.setFont(original);
        w.settle();
        // Once the original font is restored and events have run, the first and last colons line
        // up again.
        EXPECT_NEAR(converterColons(box).back(), converterColons(box).front(), 0.5);
        // The picture is named by language so the English and Japanese layouts are saved side by
        // side.
        testsupport::savePicture(*w.window, "frmMain-download-switchR-" + suffix);
    }
}
