#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"

// A new serial number is written only to the instrument whose user ID and sensor ID the window
// read whole from it: another instrument with the same serial number, put in the cradle (its
// lines on) right before the write, gets nothing and is told as what it is. The Download page's
// Initialize, whose defaults hold no instrument's IDs, goes by the information read whole from
// the instrument connected; without it, by the serial number alone.

using download::ColorStatusFailed;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::InstrumentWindow;

namespace {

const QString SerialA = "SN000001";

// Another instrument that gives the serial number of the first, with a user ID of its own.
FakeQM73 lookalike() {
    FakeQM73 f = FakeQM73::Another();
    f.serial = SerialA;
    return f;
}

struct Case {
    const char* name;
    bool informed;  // the instrument's information was read whole first
    std::function<void(InstrumentWindow&)> press;
    std::vector<MsgAnswer> answers;
    bool swap;            // the lookalike is put in as the user ID and sensor ID are asked
    QString serialAfter;  // the serial number the instrument in the cradle holds after
    QString told;         // the refusal, in a box (the Set page) and in red ("": none)
    const char* title;    // the box's title ("": no box)
    QString done;         // the line that tells it done ("": none)
};

}  // namespace

TEST(SerialNumberLookalike, ALookalikeInTheCradleBeforeTheWriteGetsNothing) {
    const auto update = [](bool userID) {
        return [userID](InstrumentWindow& w) {
            if (userID) w.window->instrument().setUserID("NEWUSER");
            w.window->instrument().setSerialNo("SN999999");
            w.window->settingsCommands->cmdOption_Click(0);
        };
    };
    const auto initialize = [](InstrumentWindow& w) { w.click(9); };
    const QString lookalikeGave =
        "the instrument in the cradle gave the serial number of the instrument it was meant for "
        "(" +
        SerialA + "), but another user ID or sensor ID: it is another instrument.";
    const QString userIDInGap =
        " Sent after that instrument last answered, the user ID may have reached it or the "
        "instrument now in the cradle. Nothing more was sent. ";
    const QString readAgain =
        "Put the instrument it was meant for (serial number " + SerialA +
        ") back in its cradle; once it has connected, read its settings again with \"Instrument "
        "Information\" on the Download page, then ask again.";
    const std::vector<Case> cases = {
        {"Update of the serial number",
         true,
         update(false),
         {MsgAnswer::Yes},
         true,
         SerialA,
         "\"Update\" was not carried out: asked right before for its user ID, sensor ID and "
         "serial number, " +
             lookalikeGave + " Nothing was sent. " + readAgain,
         "Not carried out",
         ""},
        {"Update of the user ID and the serial number",
         true,
         update(true),
         {MsgAnswer::Yes},
         true,
         SerialA,
         "\"Update\" was cut short: asked again for its user ID, sensor ID and serial number, " +
             lookalikeGave + userIDInGap + readAgain,
         "Cut short",
         ""},
        {"Update of both, the instrument meant throughout",
         true,
         update(true),
         {MsgAnswer::Yes},
         false,
         "SN999999",
         "",
         "",
         "QM-73 Upload Complete."},
        {"Initialize",
         true,
         initialize,
         {MsgAnswer::Yes},
         true,
         SerialA,
         "\"Initialize\" was cut short: asked again for its user ID, sensor ID and serial "
         "number, " +
             lookalikeGave + userIDInGap + "Put the instrument it was meant for (serial number " +
             SerialA + ") back in its cradle and ask again once it has connected.",
         "",
         ""},
        {"Initialize, the instrument meant throughout",
         true,
         initialize,
         {MsgAnswer::Yes},
         false,
         "*",
         "",
         "",
         "QM-73 Upload Complete."},
        {"Initialize with no information read",
         false,
         initialize,
         {MsgAnswer::Yes},
         false,
         "*",
         "",
         "",
         "QM-73 Upload Complete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w(FakeQM73::Typical(), [](auto&) { core::SwitchR = true; });
        ASSERT_TRUE(w.connect());
        if (c.informed) {
            w.click(1);
            w.settle();
        }
        w.rig.dialogs.messages.clear();
        QStringList sent;
        bool swapped = false;
        w.onRequest = [&](const QString& body) {
            sent << body;
            if (c.swap && !swapped && body == "XK,R,") {
                swapped = true;
                w.fake = lookalike();
            }
        };
        const size_t from = w.statusLines().size();
        w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        c.press(w);
        w.settle();
        EXPECT_EQ(swapped, c.swap);
        EXPECT_EQ(w.fake.serial, c.serialAfter);
        EXPECT_EQ(sent.filter(QRegularExpression("^IN,W,")).isEmpty(), c.serialAfter == SerialA)
            << sent.join(' ').toStdString();
        const QStringList texts = w.statusTexts(from);
        EXPECT_EQ(!c.done.isEmpty(), texts.contains(c.done)) << texts.join('\n').toStdString();
        std::vector<QString> red;
        for (const auto& line : w.statusLines(from))
            if (line.second == ColorStatusFailed) red.push_back(line.first);
        EXPECT_EQ(red, c.told.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.told});
        QStringList titles;
        for (const auto& m : w.rig.dialogs.messages)
            if (m.icon == platform::MsgIcon::Exclamation) {
                titles << m.title;
                EXPECT_EQ(m.text, c.told);
            }
        EXPECT_EQ(titles, QString(c.title).isEmpty() ? QStringList() : QStringList{c.title});
    }
}
