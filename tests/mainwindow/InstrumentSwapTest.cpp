#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "core/ModMain.h"
#include "runtime/OleDate.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

using download::ColorStatusFailed;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::InstrumentWindow;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";
const QString Connected = "QM-73...Connection Successful.";

// What happens to the instrument while the user is asked.
enum class Swap {
    Stay,     // nothing: the command goes out as ever
    Another,  // taken out, and another instrument put in that connects
    Again,    // taken out and put back: a new connection of the same instrument
    None,     // taken out, and nothing put in
    // Where the cradle keeps its lines on: another instrument put in its place between two
    // requests, with no line drop.
    InPlace,
    Clone,  // the same, but the other instrument gives the same serial number
};

// A connected window whose instrument's information has been read; every request the
// instrument (whichever is in the cradle) receives is kept.
struct SwapWindow : InstrumentWindow {
    QStringList requests;
    qsizetype swappedAt = 0;

    explicit SwapWindow(bool switchR)
        : InstrumentWindow(FakeQM73::Typical(),
                           [switchR](testsupport::WindowRig&) { core::SwitchR = switchR; }) {
        onRequest = [this](const QString& body) { requests << body; };
        EXPECT_TRUE(connect());
        click(1);
        settle();
        rig.dialogs.messages.clear();
    }
    void swap(Swap kind) {
        if (kind == Swap::Stay) return;
        if (kind == Swap::InPlace || kind == Swap::Clone) {
            swappedAt = requests.size();
            FakeQM73 next = FakeQM73::Another();
            next.clock = fake.clock;
            if (kind == Swap::Clone) next.serial = SerialA;
            fake = next;
            return;
        }
        EXPECT_TRUE(takeOut());
        swappedAt = requests.size();
        if (kind == Swap::Another) {
            EXPECT_TRUE(putIn(FakeQM73::Another()));
        } else if (kind == Swap::Again) {
            EXPECT_TRUE(putIn(fake));
        }
    }
    // What went out after the swap besides the new instrument's own connection.
    QStringList sentAfterSwap() const {
        QStringList sent;
        for (const QString& r : requests.mid(swappedAt))
            if (r != "RC,R," && r != "IN,R,") sent << r;
        return sent;
    }
    bool hasRedLine(const QString& text) const {
        for (const auto& line : statusLines())
            if (line.first == text && line.second == ColorStatusFailed) return true;
        return false;
    }
};

// Whether a widget was shown.
struct ShowWatch : QObject {
    bool shown = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) shown = true;
        return false;
    }
};

// What a command tells when it was carried out or failed: never besides its refusal.
const QStringList ToldDoneOrFailed = {
    "QM-73 Data Removal Complete.", "QM-73 Data Removal Failed.",     "QM-73 Upload Complete.",
    "QM-73 Initialize Failed.",     "QM-73 Auto Power OFF Complete.",
};

// What a command tells as it starts: never before its refusal.
const QStringList ToldStarting = {"QM-73 Instrument Information Upload.",
                                  "QM-73 Start Data Removal.", "QM-73 Auto Power OFF."};

// The texts of the boxes that told a command was not carried out.
QStringList refusalBoxes(const SwapWindow& w) {
    QStringList texts;
    for (const auto& m : w.rig.dialogs.messages)
        if (m.title == platform::LoadResText(5910) || m.title == platform::LoadResText(5787)) {
            EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
            texts << m.text;
        }
    return texts;
}

// One command that changes the instrument, with the question it asks first.
struct Command {
    const char* name;
    bool switchR;
    std::function<void(SwapWindow&)> press;
    std::vector<MsgAnswer> answers;
    int swapAtTitle;      // the question during which the instrument changes (its title's text)
    const char* request;  // what it sends first on its own connection
    const char* caption;  // its button's caption, which names it
    bool setPage;         // meant for the instrument whose settings the Set page shows
};

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"Download page, clear logger data",
         false,
         [](SwapWindow& w) { w.click(7); },
         {MsgAnswer::Yes},
         5344,
         "XC,W,",
         "Clear Logger Data",
         false},
        {"Download page, power off",
         false,
         [](SwapWindow& w) { w.click(8); },
         {MsgAnswer::Yes},
         5348,
         "RO,W,",
         "Power Off",
         false},
        {"Download page, default settings",
         true,
         [](SwapWindow& w) { w.click(9); },
         {MsgAnswer::Yes},
         5364,
         "XZ,W,",
         "Initialize",
         false},
        {"Set page, update",
         false,
         [](SwapWindow& w) {
             w.window->instrument().setUserID("NEWUSER");
             w.window->settingsCommands->cmdOption_Click(0);
         },
         {MsgAnswer::Yes},
         5310,
         "XZ,W,NEWUSER",
         "Update",
         true},
        {"Set page, clock",
         false,
         [](SwapWindow& w) { w.window->settingsCommands->cmdOption_Click(1); },
         {MsgAnswer::Yes},
         5310,
         "HC,W,",
         "Date/Time Set",
         true},
        {"Set page, default set",
         true,
         [](SwapWindow& w) { w.window->settingsCommands->cmdOption_Click(3); },
         {MsgAnswer::Yes, MsgAnswer::Yes},
         5310,
         "XZ,W,",
         "Default Set",
         true},
    };
    return all;
}

// The line that tells `c` was not carried out. The Download page's questions hold the window
// busy, so the instrument connected meanwhile is told only after the refusal, which does not name
// it; the Set page's scripted question lets its connection be told first.
QString refusal(const Command& c, Swap kind) {
    const QString head = QStringLiteral("\"%1\" was not carried out: ").arg(c.caption);
    if (kind == Swap::InPlace && c.setPage)
        return head + "the settings on this page were read from the instrument (serial number " +
               SerialA +
               "), which is no longer connected. Nothing was sent. Read the settings of the "
               "instrument to be changed with \"Instrument Information\" on the Download page, "
               "then ask again.";
    if (!c.setPage) {
        if (kind == Swap::None)
            return head + "the instrument it was meant for (serial number " + SerialA +
                   ") is no longer connected, and no instrument is connected now. Nothing was "
                   "sent. Put that instrument back in its cradle and ask again once it has "
                   "connected.";
        return head + "the instrument it was meant for (serial number " + SerialA +
               ") is no longer connected. Nothing was sent. Once the instrument in the cradle "
               "has connected, ask again if it is meant for that one.";
    }
    const QString read = "\"Instrument Information\" on the Download page";
    switch (kind) {
        case Swap::Another:
            return head +
                   "the settings on this page were read from the instrument (serial "
                   "number " +
                   SerialA +
                   "), which is no longer connected; another "
                   "instrument (serial number " +
                   SerialB +
                   ") is connected now, and "
                   "nothing was sent to it. To change the instrument connected now, first "
                   "read its settings with " +
                   read + ".";
        case Swap::Again:
            return head +
                   "the settings on this page were read from the instrument (serial "
                   "number " +
                   SerialA +
                   ") before it was connected anew, and what it "
                   "holds may have changed since. Nothing was sent. Read its settings "
                   "again with " +
                   read + ", then ask again.";
        case Swap::None:
            return head +
                   "the settings on this page were read from the instrument (serial "
                   "number " +
                   SerialA +
                   "), which is no longer connected, and no "
                   "instrument is connected now. Nothing was sent. To change that "
                   "instrument, put it back in its cradle and read its settings again "
                   "with " +
                   read + ", then ask again.";
        case Swap::Stay:
        case Swap::InPlace:
        case Swap::Clone:
            break;
    }
    return {};
}

// Runs `c` with the instrument changed as `kind` says while its question is open.
void runWithSwap(SwapWindow& w, const Command& c, Swap kind) {
    bool swapped = false;
    w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    w.rig.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message& m) {
        if (swapped || m.title != platform::LoadResText(c.swapAtTitle)) return;
        swapped = true;
        w.swap(kind);
    };
    c.press(w);
    w.rig.dialogs.onMessage = nullptr;
    w.settle();
    EXPECT_TRUE(swapped);
}

// Runs `c` (a Default Set) with another instrument put in the cradle, its lines on, between
// the clock write and the question asked before the erase.
void runCutShortBeforeErase(SwapWindow& w, const Command& c) {
    w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    w.onRequest = [&w](const QString& body) {
        if (w.swappedAt == 0 && body == "IN,R," && !w.requests.filter("HC,W,").isEmpty())
            w.swap(Swap::InPlace);
        w.requests << body;
    };
    c.press(w);
    w.settle();
}

}  // namespace

// Every question of the Download page and the Set page is about the instrument connected when
// it was asked: answered after another one took its place (or the same one came back on a new
// connection, or none is there, or another one was put in while the cradle kept its lines on),
// nothing is sent and the status log says why in red, once: no failure is told besides.
TEST(InstrumentSwap, ACommandAnsweredAfterTheInstrumentChangedSendsNothingAndSaysWhy) {
    for (const Command& c : commands()) {
        for (const Swap kind : {Swap::Another, Swap::Again, Swap::None, Swap::InPlace}) {
            SCOPED_TRACE(std::string(c.name) + ", swap " + std::to_string(int(kind)));
            SwapWindow w(c.switchR);
            ShowWatch progress;
            w.window->frmUpload->installEventFilter(&progress);
            runWithSwap(w, c, kind);
            EXPECT_EQ(w.sentAfterSwap(), QStringList());
            EXPECT_TRUE(w.hasRedLine(refusal(c, kind))) << w.statusTexts().join('\n').toStdString();
            // Refused as it was answered: no progress window either. (Another instrument in
            // the cradle with its lines on is found only by the question the command sends.)
            if (kind != Swap::InPlace) {
                EXPECT_FALSE(progress.shown);
            }
            // Nothing told done: no completion box, no completion line. The Set page tells its
            // refusal where it was asked, in a box of its own.
            for (const auto& m : w.rig.dialogs.messages)
                EXPECT_NE(m.icon, platform::MsgIcon::Information) << m.text.toStdString();
            const auto boxes = refusalBoxes(w);
            EXPECT_EQ(boxes, c.setPage ? QStringList{refusal(c, kind)} : QStringList());
            for (const QString& told : ToldDoneOrFailed + ToldStarting)
                EXPECT_FALSE(w.statusTexts().contains(told)) << told.toStdString();
            EXPECT_EQ(w.statusTexts().filter("was not carried out").size(), 1);
            EXPECT_FALSE(w.window->busy.busy());
            if (kind == Swap::None) continue;
            // The one in the cradle now is connected as a new instrument.
            if (kind == Swap::InPlace) {
                EXPECT_TRUE(w.connect());
            }
            // The instrument in the cradle is untouched, and connects as any new one does once
            // the command is over: its data can be erased only after its own download.
            EXPECT_FALSE(w.fake.poweredOff);
            const bool another = kind == Swap::Another || kind == Swap::InPlace;
            EXPECT_EQ(w.fake.intervals.size(), another ? 1u : 2u);
            EXPECT_EQ(w.fake.user, another ? "USER-B" : "USER01");
            EXPECT_EQ(w.statusTexts().count(Connected), 2);
            EXPECT_FALSE(w.enabledDownloadButtons()[7]);
            EXPECT_TRUE(w.enabledDownloadButtons()[1]);
        }
    }
}

// The instrument meant, or a clone that gives its serial number (the serial number is all an
// instrument tells), is sent the command after one question for its serial number.
TEST(InstrumentSwap, ACommandAnsweredOnTheSameConnectionGoesOut) {
    for (const Command& c : commands()) {
        for (const Swap kind : {Swap::Stay, Swap::Clone}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Swap::Clone ? ", a clone" : ""));
            SwapWindow w(c.switchR);
            const qsizetype from = w.requests.size();
            runWithSwap(w, c, kind);
            const QStringList sent = w.requests.mid(from);
            const qsizetype first = sent.indexOf(QRegularExpression(
                QRegularExpression::escape(QString::fromLatin1(c.request)) + ".*"));
            ASSERT_GT(first, 0) << sent.join(' ').toStdString();
            EXPECT_EQ(sent[first - 1], "IN,R,");
            EXPECT_EQ(sent.mid(0, first).filter(",W,"), QStringList());
            EXPECT_FALSE(w.hasRedLine(refusal(c, Swap::Another)));
            EXPECT_EQ(refusalBoxes(w), QStringList());
        }
    }
}

// Default Set writes the settings, the serial number and the clock, then erases: another
// instrument put in between its writes and its erase, the cradle's lines on, is asked before
// the erase and gets nothing. The user is told that the command was cut short, what stays
// written, and what to do; the new instrument connects as a new one.
TEST(InstrumentSwap, DefaultSetCutShortBeforeItsEraseErasesNothingAndSaysSo) {
    for (const Command& c : commands()) {
        if (QString(c.name).indexOf("default") < 0) continue;
        SCOPED_TRACE(c.name);
        SwapWindow w(c.switchR);
        runCutShortBeforeErase(w, c);
        ASSERT_GT(w.swappedAt, 0);
        EXPECT_EQ(w.sentAfterSwap(), QStringList());
        EXPECT_FALSE(w.fake.intervals.empty());
        EXPECT_EQ(w.fake.serial, SerialB);
        // Every request the instrument received is named: the serial number's only where it
        // changed (the Download page's defaults have none); the clock, sent after the last answer
        // of the instrument meant, may have reached either. The next step of the Set page reads
        // the settings again.
        const QString received =
            QString("the user ID, ") + (c.setPage ? "" : "the serial number, ") +
            "the manufacture number, the alarm pattern, the ID "
            "display, the calibration limit display, the calibration limit check, the lunch "
            "break, the alarm silence, the confirmation beep, the logger overwrite, the back "
            "light, the LCD contrast, the O2 alarm, the warning points, the alarm points, the "
            "STEL points, the TWA points, the auto-calibration values, the calibration time "
            "limit, the interval trend time, the zero settings, the over-scale settings and the "
            "order to keep the new settings";
        // The instrument meant is named by the serial number it goes by: the Download page's
        // defaults wrote it theirs.
        const QString meant = c.setPage ? SerialA : QStringLiteral("*");
        const QString next =
            c.setPage ? "Put the instrument it was meant for (serial number " + meant +
                            ") back in its cradle; once it has connected, read its settings "
                            "again with \"Instrument Information\" on the Download page, then "
                            "ask again."
                      : "Put the instrument it was meant for (serial number " + meant +
                            ") back in its cradle and ask again once it has connected.";
        const QString cutShort =
            QStringLiteral(
                "\"%1\" was cut short: asked again for its serial number, the instrument in the "
                "cradle gave %2, not the serial number of the instrument it was meant for (%3). "
                "That instrument received %4. Sent after that instrument last answered, the "
                "clock may have reached it or the instrument now in the cradle. Nothing more was "
                "sent. %5")
                .arg(c.caption, SerialB, meant, received, next);
        EXPECT_TRUE(w.hasRedLine(cutShort)) << w.statusTexts().join('\n').toStdString();
        EXPECT_EQ(refusalBoxes(w), c.setPage ? QStringList{cutShort} : QStringList());
        // Titled as what happened: something was sent.
        for (const auto& m : w.rig.dialogs.messages)
            if (m.text == cutShort) {
                EXPECT_EQ(m.title, "Cut short");
            }
        for (const QString& told : ToldDoneOrFailed)
            EXPECT_FALSE(w.statusTexts().contains(told)) << told.toStdString();
        for (const auto& m : w.rig.dialogs.messages)
            EXPECT_NE(m.icon, platform::MsgIcon::Information) << m.text.toStdString();
        EXPECT_FALSE(w.window->busy.busy());
        EXPECT_TRUE(w.connect());
        EXPECT_EQ(w.window->uclVY5103.Identity().serialNo, SerialB);
        EXPECT_EQ(w.statusTexts().count(Connected), 2);
    }
}

// The Set page shows the settings of the instrument they were read from, and its writes and
// calibrations are meant for that one: with another instrument connected since, nothing is sent
// until the new one's information has been read.
TEST(InstrumentSwap, TheSetPageWritesOnlyToTheInstrumentWhoseSettingsItShows) {
    struct Case {
        const char* name;
        std::function<void(SwapWindow&)> press;
        const char* request;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"update",
         [](SwapWindow& w) {
             w.window->instrument().setUserID("NEWUSER");
             w.rig.dialogs.answers = {MsgAnswer::Yes};
             w.window->settingsCommands->cmdOption_Click(0);
         },
         "XZ,W,", "Update"},
        {"zero calibration",
         [](SwapWindow& w) {
             w.window->settingsCommands->cmdOption_Click(2);
             w.window->setPage->cmdCal[0]->click();
             w.window->setPage->cmdCal[2]->click();
         },
         "SZ,W,", "Zero"},
        {"span calibration",
         [](SwapWindow& w) {
             w.window->settingsCommands->cmdOption_Click(2);
             w.window->setPage->cmdCal[1]->click();
             w.window->setPage->cmdCal[2]->click();
         },
         "S2,W,", "Span"},
    };
    for (const Case& c : cases)
        for (const Swap kind : {Swap::Another, Swap::InPlace}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Swap::InPlace ? ", lines kept on" : ""));
            SwapWindow w(false);
            w.window->cmdInst_Click(4);
            w.swap(kind);
            w.settle();
            c.press(w);
            w.settle();
            EXPECT_EQ(w.sentAfterSwap().filter(",W,"), QStringList());
            EXPECT_EQ(w.sentAfterSwap().filter(",C,"), QStringList());
            const Command asked{c.name, false, {}, {}, 0, c.request, c.caption, true};
            EXPECT_TRUE(w.hasRedLine(refusal(asked, kind)));
            EXPECT_EQ(refusalBoxes(w), QStringList{refusal(asked, kind)});
            EXPECT_EQ(w.fake.user, "USER-B");
            EXPECT_FALSE(w.window->busy.busy());
            if (kind == Swap::InPlace) {
                EXPECT_TRUE(w.connect());
            }

            // Once its own information is read, the instrument connected now is the page's.
            w.click(1);
            w.settle();
            w.rig.dialogs.messages.clear();
            const qsizetype from = w.requests.size();
            c.press(w);
            w.settle();
            EXPECT_FALSE(w.requests.mid(from).filter(c.request).isEmpty());
        }
}

TEST(InstrumentSwap, PicturesOfACommandNotCarriedOut) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        SwapWindow w(false);
        w.window->resize(1024, 720);
        runWithSwap(w, commands()[0], Swap::Another);
        w.settle();
        testsupport::savePicture(*w.window,
                                 QStringLiteral("frmMain-download-another-instrument-") + suffix);

        // A Default Set of the Set page cut short before its erase: its box.
        SwapWindow cut(true);
        runCutShortBeforeErase(cut, commands()[5]);
        const QStringList boxes = refusalBoxes(cut);
        ASSERT_EQ(boxes.size(), 1);
        testsupport::saveBoxPicture(boxes[0], platform::LoadResText(5787), QMessageBox::Warning,
                                    QStringLiteral("box-default-set-cut-short-") + suffix);
    }
}

// What the pages show of an instrument is of the one connected now: once another one (or the
// same one anew) has connected, the Download page's serial number and user ID and the Set page's
// serial number, user ID and instrument clock of the first are gone, until the new one's
// information is read.
TEST(InstrumentSwap, ThePagesShowNothingOfTheFirstInstrumentOnceAnotherConnected) {
    for (const Swap kind : {Swap::Another, Swap::Again}) {
        SCOPED_TRACE(kind == Swap::Another ? "another" : "the same anew");
        SwapWindow w(false);
        QLabel* serial = w.window->downloadPage->lblStatus[5];
        QLabel* user = w.window->downloadPage->lblStatus[7];
        QLabel* clock = w.window->setPage->lblOption[6];
        QLineEdit* setSerial = w.window->setPage->txtOption[0];
        QLineEdit* setUser = w.window->setPage->txtOption[2];
        // Each tick of the window's clock a second later than the one before.
        rt::FixedClock now(*rt::OleDate::fromCivil(2026, 7, 1, 9, 0, 0));
        int seconds = 0;
        const auto tick = [&] {
            now.set(*rt::OleDate::fromCivil(2026, 7, 1, 9, 0, ++seconds));
            w.window->tmrInter_Timer();
        };
        EXPECT_EQ(serial->text(), SerialA);
        EXPECT_EQ(user->text(), "USER01");
        w.window->cmdInst_Click(4);
        tick();
        EXPECT_NE(clock->text(), "");
        EXPECT_EQ(setSerial->text(), SerialA);
        EXPECT_EQ(setUser->text(), "USER01");
        w.swap(kind);
        ASSERT_TRUE(w.window->uclVY5103.Connected());
        EXPECT_EQ(w.statusTexts().count(Connected), 2);
        EXPECT_EQ(serial->text(), "");
        EXPECT_EQ(user->text(), "");
        tick();
        EXPECT_EQ(clock->text(), "");
        EXPECT_EQ(setSerial->text(), "");
        EXPECT_EQ(setUser->text(), "");
        // Nor when the Set page is chosen again; and the empty boxes take nothing, so the first
        // one's settings keep its name.
        w.window->cmdInst_Click(0);
        w.window->cmdInst_Click(4);
        EXPECT_EQ(setSerial->text(), "");
        EXPECT_EQ(setUser->text(), "");
        for (QLineEdit* box : {setSerial, setUser}) {
            QTest::keyClicks(box, "X9");
            emit box->editingFinished();
            EXPECT_EQ(box->text(), "");
        }
        EXPECT_EQ(w.window->instrument().SerialNo(), SerialA);
        EXPECT_EQ(w.window->instrument().UserID(), "USER01");
        // Read, the one connected now is shown.
        w.click(1);
        w.settle();
        EXPECT_EQ(serial->text(), kind == Swap::Another ? SerialB : SerialA);
        EXPECT_EQ(user->text(), kind == Swap::Another ? "USER-B" : "USER01");
        tick();
        EXPECT_NE(clock->text(), "");
        EXPECT_EQ(setSerial->text(), kind == Swap::Another ? SerialB : SerialA);
        EXPECT_EQ(setUser->text(), kind == Swap::Another ? "USER-B" : "USER01");
    }
}
