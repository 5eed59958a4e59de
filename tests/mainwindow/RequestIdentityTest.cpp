#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/ModMain.h"
#include "tests/mainwindow/ReadWindow.h"

// The commands of the Download and Set pages ask the instrument in the cradle for its serial
// number right before each request that changes it. Another instrument put in its place (the
// cradle's lines on) part-way receives nothing; the user is told exactly what the instrument
// meant received. An instrument that answers badly is told as it is, and nothing is sent twice.

using namespace downloadtest;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";

// The Default Set of either page, with its questions answered Yes.
struct DefaultSet {
    const char* name;
    const char* caption;
    bool setPage;
    void press(ReadWindow& w) const {
        w.rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
        if (setPage)
            w.window->settingsCommands->cmdOption_Click(3);
        else
            w.window->downloadCommands->cmdDown_Click(9);
    }
};

const DefaultSet defaultSets[] = {{"Download page", "Initialize", false},
                                  {"Set page", "Default Set", true}};

// Every text the command told: its status lines and its boxes.
QStringList told(ReadWindow& w, size_t from) {
    QStringList texts = w.statusTexts(from);
    for (const auto& m : w.rig.dialogs.messages)
        texts << m.text;
    return texts;
}

}  // namespace

// Default Set writes the whole configuration, the serial number among it where it changes (the
// Download page's defaults), then erases. Another instrument put in the cradle right after the
// user ID's write, or right after the serial number's, gets nothing more: not the first one's
// serial number, not its clock, and its data stay. The write sent after the last answer of the
// instrument meant is told as one that may have reached either. Nothing is told done.
TEST(RequestIdentity, DefaultSetNeverReachesAnInstrumentPutInPartWay) {
    const struct {
        const char* name;
        bool setPage;
        QString after;  // the write after which the other instrument is in the cradle
        QString received, inGap;
    } moments[] = {
        {"Set page, after the user ID", true, "XZ,W,", "", "the user ID"},
        {"Download page, after the user ID", false, "XZ,W,", "", "the user ID"},
        {"Download page, after the serial number", false, "IN,W,", "the user ID",
         "the serial number"},
    };
    for (const auto& moment : moments) {
        const DefaultSet& command = defaultSets[moment.setPage ? 1 : 0];
        SCOPED_TRACE(moment.name);
        ReadWindow w;
        w.rig.dialogs.messages.clear();
        const size_t from = w.statusLines().size();
        bool changed = false;
        w.onRequest = [&](const QString&) {
            const QStringList& sent = w.rig.serial.engine.requests;
            if (changed || !sent.value(sent.size() - 2).startsWith(moment.after)) return;
            changed = true;
            FakeQM73 next = FakeQM73::Another();
            next.clock = "240101000000";
            w.fake = next;
        };
        command.press(w);
        w.settle();
        ASSERT_TRUE(changed);
        // The instrument in the cradle holds what it held.
        EXPECT_EQ(w.fake.serial, SerialB);
        EXPECT_EQ(w.fake.user, "USER-B");
        EXPECT_EQ(w.fake.clock, "240101000000");
        EXPECT_EQ(w.fake.intervals.size(), 1u);
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
        const QStringList texts = told(w, from);
        EXPECT_FALSE(texts.contains("Upload Complete."));
        EXPECT_FALSE(texts.contains("QM-73 Upload Complete."));
        for (const auto& m : w.rig.dialogs.messages)
            EXPECT_NE(m.icon, platform::MsgIcon::Information) << m.text.toStdString();
        // Once it acknowledged the defaults' serial number, the instrument meant goes by it.
        const QString meant = moment.after == QStringLiteral("IN,W,") ? "*" : SerialA;
        QString cutShort = QStringLiteral(
                               "\"%1\" was cut short: asked again for its serial number, the "
                               "instrument in the cradle gave %2, not the serial number of the "
                               "instrument it was meant for (%3). ")
                               .arg(command.caption, SerialB, meant);
        if (!moment.received.isEmpty())
            cutShort += "That instrument received " + moment.received + ". ";
        cutShort += "Sent after that instrument last answered, " + moment.inGap +
                    " may have reached it or the instrument now in the cradle. Nothing more "
                    "was sent. ";
        EXPECT_EQ(texts.filter(cutShort).size(), command.setPage ? 2 : 1)
            << texts.join('\n').toStdString();
        // The one in the cradle connects as a new instrument, under its own serial number.
        EXPECT_TRUE(w.connect());
        EXPECT_EQ(w.window->uclVY5103.Identity().serialNo, SerialB);
    }
}

// An instrument that answers the question late, without a serial number, or not at all is told as
// one that does not identify itself (or did not answer in time), not as one taken away; the erase
// is never sent, let alone sent again, and no failure of it is told.
TEST(RequestIdentity, AnInstrumentThatDoesNotIdentifyItselfIsToldSoAndNotErased) {
    const QString noSerial =
        "\"Clear Logger Data\" was not carried out: asked for its serial number right before, the "
        "instrument in the cradle answered without one that could be read, so it does not "
        "identify itself. Nothing was sent. Switch the instrument off and on again, or try "
        "another cradle, and ask again once it has connected.";
    const QString notInTime =
        "\"Clear Logger Data\" was not carried out: asked for its serial number right before, the "
        "instrument in the cradle did not answer in time. Nothing was sent. Check that the "
        "instrument is switched on and sits well in its cradle, and ask again once it has "
        "connected.";
    const struct {
        const char* name;
        std::function<void(ReadWindow&)> answer;  // to each question
        QString refusal;
    } cases[] = {
        {"late by 9 s",
         [](ReadWindow& w) {
             w.rig.serial.engine.faults.push_front({Fault::Late, 90});
         },
         notInTime},
        {"without a serial number", [](ReadWindow& w) { w.fake.serial.clear(); }, noSerial},
        {"not at all",
         [](ReadWindow& w) { w.rig.serial.engine.faults.push_front({Fault::Silence}); }, notInTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        const size_t from = w.statusLines().size();
        w.onRequest = [&](const QString& body) {
            if (body == "IN,R,") c.answer(w);
        };
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        w.window->downloadCommands->cmdDown_Click(7);
        w.tick(200);
        const QStringList texts = w.statusTexts(from);
        EXPECT_TRUE(texts.contains(c.refusal)) << texts.join('\n').toStdString();
        EXPECT_EQ(texts.filter("no longer connected").size(), 0);
        EXPECT_FALSE(texts.contains("QM-73 Start Data Removal."));
        EXPECT_FALSE(texts.contains("QM-73 Data Removal Failed."));
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
        EXPECT_FALSE(w.fake.intervals.empty());
    }
}

// An erase the instrument accepted but never confirmed is told as such, not as failed: its data
// may be gone in part or whole.
TEST(RequestIdentity, AnEraseAcceptedButNotConfirmedIsNotToldFailed) {
    ReadWindow w;
    w.fake.clearPolls = 1 << 20;
    const size_t from = w.statusLines().size();
    w.rig.dialogs.answers = {MsgAnswer::Yes};
    w.window->downloadCommands->cmdDown_Click(7);
    const Lines lines = ownLines(w.statusLines(from));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(QString("QM-73 Start Data Removal."), Green));
    EXPECT_EQ(lines[1],
              std::make_pair(QString("QM-73 accepted the data removal, but did not confirm that "
                                     "it was done: its data may be erased in part or whole. "
                                     "Download it again to see what it still holds."),
                             Red));
    EXPECT_FALSE(w.statusTexts(from).contains("QM-73 Data Removal Failed."));
    EXPECT_EQ(w.rig.serial.engine.requests.count("XC,W,"), 1);
}

// A Cancel pressed while the question before a write waits for its answer ends the write, and
// that is all: it is no answer of the instrument's, so the instrument is neither taken for
// another one nor told gone, its connection stays, and nothing is written to it.
TEST(RequestIdentity, ACancelWhileTheQuestionWaitsIsNoChangeOfInstrument) {
    const struct {
        const char* name;
        std::function<void(ReadWindow&)> press;
    } commands[] = {
        {"Update on the Set page",
         [](ReadWindow& w) {
             w.window->instrument().setUserID("NEWUSER");
             w.rig.dialogs.answers = {MsgAnswer::Yes};
             w.window->settingsCommands->cmdOption_Click(0);
         }},
        {"Initialize on the Download page", [](ReadWindow& w) { defaultSets[0].press(w); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        ReadWindow w;
        w.rig.dialogs.messages.clear();
        const comm::InstrumentIdentity before = w.window->uclVY5103.Identity();
        const qsizetype from = w.rig.serial.engine.requests.size();
        const size_t lines = w.statusLines().size();
        w.onRequest = [&w](const QString& body) {
            if (body != "IN,R,") return;
            w.rig.serial.engine.faults.push_front({Fault::Late, 20});
            QMetaObject::invokeMethod(
                w.window->frmUpload.get(), [&w] { w.window->frmUpload->cmdUpload->click(); },
                Qt::QueuedConnection);
        };
        command.press(w);
        w.onRequest = nullptr;
        w.tick(40);
        EXPECT_EQ(w.rig.serial.engine.requests.mid(from).filter(",W,"), QStringList());
        EXPECT_EQ(w.fake.user, "USER01");
        EXPECT_FALSE(w.fake.intervals.empty());
        EXPECT_TRUE(w.window->uclVY5103.Identity().sameAs(before));
        const QStringList told = w.statusTexts(lines);
        EXPECT_EQ(told.filter("was not carried out").size(), 0) << told.join('\n').toStdString();
        EXPECT_EQ(told.filter("cut short").size(), 0);
        EXPECT_EQ(told.filter("no longer connected").size(), 0);
        for (const auto& m : w.rig.dialogs.messages)
            EXPECT_NE(m.title, platform::LoadResText(5910)) << m.text.toStdString();
        // Told as a cancel, never as an instrument that did not answer.
        EXPECT_FALSE(told.contains(NoResponse)) << told.join('\n').toStdString();
        if (QString(command.name).startsWith("Update")) {
            EXPECT_TRUE(told.contains("Cominucation Canceled.")) << told.join('\n').toStdString();
        }
    }
}
