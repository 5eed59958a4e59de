#include <gtest/gtest.h>

#include <functional>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"

// A command of the Set page that the link refused for another instrument is told once, where the
// user asked: a box titled as what happened (nothing sent; cut short part-way; carried out, with
// only what was read after it not kept) and the same line in red, whatever the user's Cancel
// did meanwhile. Against the fake instrument, changed in place at one question of the command.

using download::ColorStatusFailed;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::InstrumentWindow;

namespace {

// The link's waits, with the user's Cancel on the progress window pressed, once armed, in the
// pass of events that took the answer in, right after it.
struct CancelWithAnswer : platform::EventPump {
    CancelWithAnswer(InstrumentWindow& w, platform::EventPump& inner) : w(w), inner(inner) {}
    void waitWhile(const std::function<bool()>& busy) override {
        inner.waitWhile([&] {
            if (armed && w.window->uclVY5103.Status() == comm::uclVyif::StatusDone) {
                armed = false;
                w.window->frmUpload->cmdUpload->click();
            }
            return busy();
        });
    }
    InstrumentWindow& w;
    platform::EventPump& inner;
    bool armed = false;
};

struct Command {
    const char* name;
    std::function<void(InstrumentWindow&)> press;
    std::vector<MsgAnswer> answers;
    int swapAt;  // the question for the serial number the other instrument answers, from 1
    const char* title;
    QString told;  // how the box's text starts
};

}  // namespace

TEST(RefusalTitles, ARefusedCommandIsToldOnceUnderTheTitleOfWhatHappened) {
    const auto update = [](InstrumentWindow& w) {
        w.window->instrument().setUserID("NEWUSER");
        w.window->instrument().setAlarmMode(1);
        w.window->settingsCommands->cmdOption_Click(0);
    };
    const auto defaultSet = [](InstrumentWindow& w) {
        w.window->settingsCommands->cmdOption_Click(3);
    };
    const std::vector<Command> commands = {
        {"refused before any request",
         update,
         {MsgAnswer::Yes},
         1,
         "Not carried out",
         "\"Update\" was not carried out: "},
        {"refused after its first request",
         update,
         {MsgAnswer::Yes},
         2,
         "Cut short",
         "\"Update\" was cut short: "},
        // Default Set reads the settings back after its last request was answered for: the
        // question after that read finds the other instrument.
        {"carried out, refused after the read that followed",
         defaultSet,
         {MsgAnswer::Yes, MsgAnswer::Yes},
         -1,
         "Carried out",
         "\"Default Set\" was carried out, but what was read after it was not kept: "},
    };
    for (const Command& c : commands) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? ", with a Cancel" : ""));
            InstrumentWindow w(FakeQM73::Typical(), [](auto&) { core::SwitchR = true; });
            ASSERT_TRUE(w.connect());
            w.click(1);
            w.settle();
            w.rig.dialogs.messages.clear();
            CancelWithAnswer pump(w, w.rig.pump);
            w.window->uclVY5103.setEventPump(&pump);
            int questions = 0;
            bool readBack = false, read = false;
            w.onRequest = [&](const QString& body) {
                // The settings read back: the other instrument is in the cradle from then on,
                // and is asked for its serial number after their last read.
                if (c.swapAt < 0 && body == "VP,R," && !readBack) {
                    readBack = true;
                    w.fake = FakeQM73::Another();
                }
                if (readBack && body == "UK,R,") read = true;
                if (body != "IN,R,") return;
                if (++questions == c.swapAt) w.fake = FakeQM73::Another();
                if (cancel && (questions == c.swapAt || read)) pump.armed = true;
            };
            const size_t from = w.statusLines().size();
            w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
            c.press(w);
            w.settle();
            w.window->uclVY5103.setEventPump(&w.rig.pump);
            EXPECT_FALSE(pump.armed);
            // One box besides the questions: the refusal, under its title.
            std::vector<testsupport::ScriptedDialogs::Message> told;
            for (const auto& m : w.rig.dialogs.messages)
                if (m.icon != platform::MsgIcon::Question) told.push_back(m);
            EXPECT_EQ(told.size(), 1u);
            if (told.size() != 1) continue;
            EXPECT_EQ(told[0].title, c.title);
            EXPECT_TRUE(told[0].text.startsWith(c.told)) << told[0].text.toStdString();
            EXPECT_EQ(told[0].icon, platform::MsgIcon::Exclamation);
            // The same in red, once; neither a Cancel nor a silence told beside it.
            QStringList red;
            for (const auto& line : w.statusLines(from))
                if (line.second == ColorStatusFailed) red << line.first;
            EXPECT_EQ(red, QStringList{told[0].text});
        }
    }
}
