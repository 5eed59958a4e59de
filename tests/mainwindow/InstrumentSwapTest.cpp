#include <gtest/gtest.h>

#include <functional>

#include "core/ModMain.h"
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

// The texts of the boxes that told a command was not carried out.
QStringList refusalBoxes(const SwapWindow& w) {
    QStringList texts;
    for (const auto& m : w.rig.dialogs.messages)
        if (m.title == "Not carried out") {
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
            break;
    }
    return {};
}

// Runs `c` with the instrument changed as `kind` says while its question is open.
void runWithSwap(SwapWindow& w, const Command& c, Swap kind) {
    bool swapped = false;
    w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    w.rig.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message& m) {
        if (swapped || m.title != core::LoadResText(c.swapAtTitle)) return;
        swapped = true;
        w.swap(kind);
    };
    c.press(w);
    w.rig.dialogs.onMessage = nullptr;
    w.settle();
    EXPECT_TRUE(swapped);
}

}  // namespace

// Every question of the Download page and the Set page is about the instrument connected when
// it was asked: answered after another one took its place (or the same one came back on a new
// connection, or none is there), nothing is sent and the status log says why in red.
TEST(InstrumentSwap, ACommandAnsweredAfterTheInstrumentChangedSendsNothingAndSaysWhy) {
    for (const Command& c : commands()) {
        for (const Swap kind : {Swap::Another, Swap::Again, Swap::None}) {
            SCOPED_TRACE(std::string(c.name) + ", swap " + std::to_string(int(kind)));
            SwapWindow w(c.switchR);
            runWithSwap(w, c, kind);
            EXPECT_EQ(w.sentAfterSwap(), QStringList());
            EXPECT_TRUE(w.hasRedLine(refusal(c, kind))) << w.statusTexts().join('\n').toStdString();
            // Nothing told done: no completion box, no completion line. The Set page tells its
            // refusal where it was asked, in a box of its own.
            for (const auto& m : w.rig.dialogs.messages)
                EXPECT_NE(m.icon, platform::MsgIcon::Information) << m.text.toStdString();
            const auto boxes = refusalBoxes(w);
            EXPECT_EQ(boxes, c.setPage ? QStringList{refusal(c, kind)} : QStringList());
            EXPECT_FALSE(w.statusTexts().contains("QM-73 Data Removal Complete."));
            EXPECT_FALSE(w.statusTexts().contains("QM-73 Upload Complete."));
            EXPECT_FALSE(w.window->busy.busy());
            if (kind == Swap::None) continue;
            // The instrument in the cradle is untouched, and connects as any new one does once
            // the command is over: its data can be erased only after its own download.
            EXPECT_FALSE(w.fake.poweredOff);
            EXPECT_EQ(w.fake.intervals.size(), kind == Swap::Another ? 1u : 2u);
            EXPECT_EQ(w.fake.user, kind == Swap::Another ? "USER-B" : "USER01");
            EXPECT_EQ(w.statusTexts().count(Connected), 2);
            EXPECT_FALSE(w.enabledDownloadButtons()[7]);
            EXPECT_TRUE(w.enabledDownloadButtons()[1]);
        }
    }
}

TEST(InstrumentSwap, ACommandAnsweredOnTheSameConnectionGoesOut) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        SwapWindow w(c.switchR);
        runWithSwap(w, c, Swap::Stay);
        EXPECT_FALSE(w.requests.filter(c.request).isEmpty());
        EXPECT_FALSE(w.hasRedLine(refusal(c, Swap::Another)));
        EXPECT_EQ(refusalBoxes(w), QStringList());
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapWindow w(false);
        w.window->cmdInst_Click(4);
        w.swap(Swap::Another);
        w.settle();
        c.press(w);
        w.settle();
        EXPECT_EQ(w.sentAfterSwap().filter(",W,"), QStringList());
        const Command asked{c.name, false, {}, {}, 0, c.request, c.caption, true};
        EXPECT_TRUE(w.hasRedLine(refusal(asked, Swap::Another)));
        EXPECT_EQ(refusalBoxes(w), QStringList{refusal(asked, Swap::Another)});
        EXPECT_EQ(w.fake.user, "USER-B");
        EXPECT_FALSE(w.window->busy.busy());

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
    }
}
