#include <gtest/gtest.h>

#include <functional>

#include "tests/mainwindow/AutomaticWindow.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/InstrumentWindow.h"

// What the Download page's Power Off and the automatic run tell of a power off that did not
// switch the instrument off: each outcome once, in red, with what to do, and never a line that
// says it went off.

namespace {

using downloadtest::MsgAnswer;
using downloadtest::ReadWindow;
using downloadtest::Red;
using testsupport::FakeQM73;
using testsupport::Fault;
using testsupport::InstrumentWindow;
using testsupport::Lines;
using testsupport::ownLines;

const QString PowerOffStarted = "QM-73 Auto Power OFF.";
const QString NotSwitchedOff =
    "QM-73 did not switch off: asked for its serial number after the power off, it still "
    "answered. Switch it off with its own switch, or ask again.";
const QString Unreadable =
    "Whether QM-73 switched off is not known: asked for its serial number after the power off, "
    "the instrument in the cradle answered, but its answer could not be read. If it is still on, "
    "switch it off with its own switch.";

// What the instrument in the cradle does once it has acknowledged the power off: it stays on,
// and answers the question at the end of the wait.
enum class Answer { Itself, Garbled, AnotherInstrument };

// The instrument stays on after the power off (`sent` once the power off went out), and the
// question after it is answered as `answer` says.
void staysOn(InstrumentWindow& w, bool& sent, Answer answer) {
    w.fake.staysOn = true;
    w.onRequest = [&w, &sent, answer](const QString& body) {
        if (body == "RO,W,") sent = true;
        if (!sent || body != "IN,R,") return;
        if (answer == Answer::Garbled)
            w.rig.serial.engine.faults.push_front({Fault::BadChecksum});
        else if (answer == Answer::AnotherInstrument)
            w.fake = FakeQM73::Another();  // put in its place, the cradle's lines kept on
    };
}

}  // namespace

// A power off that did not switch the instrument off is told once, in red, and nothing says it
// went off: the window stays as it was, its commands usable again.
TEST(PowerOffOutcome, ThePowerOffCommandTellsOnlyWhatHappened) {
    const QString another =
        "\"Power Off\" was cut short: asked again for its serial number, the instrument in the "
        "cradle gave QM73-000456, not the serial number of the instrument it was meant for "
        "(SN000001). Sent after that instrument last answered, the power off may have reached it "
        "or the instrument now in the cradle. Nothing more was sent. Put the instrument it was "
        "meant for (serial number SN000001) back in its cradle and ask again once it has "
        "connected.";
    const struct {
        const char* name;
        Answer answer;
        QString told;
        bool connected;
    } cases[] = {
        {"still on", Answer::Itself, NotSwitchedOff, true},
        {"an answer that cannot be read", Answer::Garbled, Unreadable, false},
        {"another instrument", Answer::AnotherInstrument, another, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        bool sent = false;
        staysOn(w, sent, c.answer);
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        const size_t from = w.statusLines().size();
        w.window->downloadCommands->cmdDown_Click(8);
        w.settle();
        ASSERT_TRUE(sent);
        EXPECT_EQ(ownLines(w.statusLines(from)), (Lines{{c.told, Red}}));
        EXPECT_EQ(w.window->uclVY5103.Connected(), c.connected);
        EXPECT_TRUE(w.window->cmdInst[5]->isEnabled());
        EXPECT_EQ(w.window->instrument().CommFlags(), -1);
    }
}

// An automatic run whose power off did not switch its instrument off fails, and its reason says
// what is known of the instrument; nothing says it went off.
TEST(PowerOffOutcome, AnAutomaticRunTellsWhyItsInstrumentMayStillBeOn) {
    const struct {
        const char* name;
        Answer answer;
        QString reason;
        bool connected;
    } cases[] = {
        {"still on", Answer::Itself,
         "Reason: asked for its serial number after the power off, the run's instrument (serial "
         "number SN000001) still answered: it was not switched off. Its data were not erased; what "
         "was stored stays stored. Switch it off with its own switch.",
         true},
        {"an answer that cannot be read", Answer::Garbled,
         "Reason: asked for its serial number after the power off, the instrument in the cradle "
         "answered, but its answer could not be read: whether the run's instrument (serial number "
         "SN000001) switched off is not known. Its data were not erased; what was stored stays "
         "stored. If it is still on, switch it off with its own switch.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        automatictest::AutomaticWindow w(false);
        bool sent = false;
        staysOn(w, sent, c.answer);
        ASSERT_TRUE(w.runOnce());
        ASSERT_TRUE(sent);
        const QStringList texts = w.statusTexts();
        const qsizetype failed = texts.indexOf(automatictest::AutoFailed);
        ASSERT_GE(failed, 0) << texts.join('\n').toStdString();
        EXPECT_EQ(texts.value(failed + 1), c.reason);
        EXPECT_EQ(texts.count(c.reason), 1);
        EXPECT_FALSE(texts.contains(automatictest::PowerOffComplete));
        EXPECT_FALSE(texts.contains(PowerOffStarted));
        EXPECT_EQ(w.window->uclVY5103.Connected(), c.connected);
    }
}

// What an earlier run's power off found is not told of a later run that never sent its own: the
// instrument lost part-way through is told lost, not still on.
TEST(PowerOffOutcome, ALaterRunIsNotToldWhatAnEarlierPowerOffFound) {
    automatictest::AutomaticWindow w(false);
    bool sent = false;
    staysOn(w, sent, Answer::Itself);
    ASSERT_TRUE(w.runOnce());
    ASSERT_TRUE(sent);
    // Switched off by its own switch, then on again: its next run loses it part-way.
    ASSERT_TRUE(w.takeOut());
    w.mark();
    w.onRequest = [&w](const QString& body) {
        if (body == "VE,R,") w.rig.serial.plugged = false;
    };
    // Its run may begin, and end, as it connects.
    w.putIn(FakeQM73::Typical());
    ASSERT_TRUE(w.runOnce());
    const QStringList texts = w.statusTexts(w.from_);
    const qsizetype failed = texts.indexOf(automatictest::AutoFailed);
    ASSERT_GE(failed, 0) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.value(failed + 1),
              "Reason: the connection to the instrument (serial number SN000001) was lost during "
              "the run. Its data were not erased and it was not switched off; what was stored "
              "stays stored.");
}
