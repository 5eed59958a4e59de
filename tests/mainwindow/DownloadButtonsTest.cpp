#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/ModMain.h"
#include "mainwindow/common/MenuPages.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/InstrumentWindow.h"

// The buttons after every way a download ends. The Download page's commands of a connection
// (Complete Download, Instrument Information, Power Off; with "-R" Initialize and the recorded
// read too) are usable while an instrument is connected. The others (each log alone, Clear
// Logger Data) store or erase under the instrument's information, and are usable only while
// the window holds that information read whole from the instrument connected now: from the
// moment a download read it so, whatever became of the parts after it, until a read of it is
// cut short. The menu, the automatic-mode boxes and the Set page's writes come back as the
// connection allows, whatever the download met.

using namespace downloadtest;

namespace {

// What the window held before the download: a new connection, the information read whole, or
// the information read whole from an instrument that refused its calibrations.
enum class Start { Connected, Read, ReadWithoutCalibrations };
// How the part asked with the case's request ends. A log the instrument refuses is one it keeps
// nothing of: the part ends stored, with nothing in it.
enum class End { Whole, Refused, Garbled, Unanswered, Cancelled };
// The Download page's buttons after it: the connection's, or every one.
enum class After { Connection, All };

struct Case {
    const char* name;
    Start start;
    int button;       // the command clicked
    End end;          // how the part asked with `request` ended
    QString request;  // none: every part whole
    After after;
    QString told;  // a line of the status log that shows the download ended that way
    bool switchR = false;
};

const QString RefusedCalibrations =
    "QM-73 Instrument Information Download Complete, without the calibration history: the "
    "instrument refused to give its latest calibration, so the calibration history was not "
    "read.";

std::vector<Case> cases() {
    const Kind& interval = kinds()[0];
    const Kind& alarmTrend = kinds()[1];
    const Kind& alarmEvents = kinds()[2];
    const Kind& trouble = kinds()[3];
    const Kind& power = kinds()[4];
    const int complete = 0, information = 1, single = alarmTrend.button;
    using enum Start;
    using enum End;
    using enum After;
    return {
        // ---- Complete Download ----
        {"complete: every part stored", Connected, complete, Whole, "", All, trouble.complete},
        {"complete: the latest calibration refused", Connected, complete, Refused, "SO,R,", All,
         RefusedCalibrations},
        {"complete: the first log refused (none kept)", Connected, complete, Refused, "DR,R,", All,
         interval.noData},
        {"complete: the last log refused (none kept)", Connected, complete, Refused, "TV,R,", All,
         trouble.noData},
        {"complete: the power events refused (none kept), with -R", Connected, complete, Refused,
         "DO,R,", All, power.noData, true},
        {"complete: the information garbled", Connected, complete, Garbled, "HC,R,", Connection,
         InstrumentFailed},
        {"complete: the calibration history garbled", Connected, complete, Garbled, "IH,R,4,",
         Connection, InstrumentFailed},
        {"complete: the alarm trend garbled", Connected, complete, Garbled, "DJ,R,", All,
         alarmTrend.failed},
        {"complete: the alarm events unanswered", Connected, complete, Unanswered, "VE,R,", All,
         alarmEvents.failed},
        {"complete: cancelled in the information", Connected, complete, Cancelled, "HC,R,",
         Connection, Canceled},
        {"complete: cancelled in the alarm trend", Connected, complete, Cancelled, "DJ,R,", All,
         Canceled},
        {"complete after a read: every part stored", Read, complete, Whole, "", All,
         trouble.complete},
        {"complete after a read: the information garbled", Read, complete, Garbled, "HC,R,",
         Connection, InstrumentFailed},
        {"complete after a read: an alarm point refused", Read, complete, Refused, "XA,R,",
         Connection, InstrumentFailed},
        {"complete after a read: cancelled in the information", Read, complete, Cancelled, "HC,R,",
         Connection, Canceled},
        {"complete after a read: the calibration history garbled", Read, complete, Garbled,
         "IH,R,4,", All, InstrumentFailed},
        // ---- Instrument Information ----
        {"information: read whole", Connected, information, Whole, "", All, InstrumentComplete},
        {"information: the latest calibration refused", Connected, information, Refused, "SO,R,",
         All, RefusedCalibrations},
        {"information: garbled", Connected, information, Garbled, "HC,R,", Connection,
         InstrumentFailed},
        {"information: unanswered", Connected, information, Unanswered, "XA,R,", Connection,
         InstrumentFailed},
        {"information: the calibration history garbled", Connected, information, Garbled, "IH,R,4,",
         Connection, InstrumentFailed},
        {"information: cancelled", Connected, information, Cancelled, "HC,R,", Connection,
         Canceled},
        {"information after a read: the latest calibration refused", Read, information, Refused,
         "SO,R,", All, RefusedCalibrations},
        {"information after a read: an alarm point refused", Read, information, Refused, "XA,R,",
         Connection, InstrumentFailed},
        {"information after a read: garbled", Read, information, Garbled, "HC,R,", Connection,
         InstrumentFailed},
        {"information after a read: unanswered", Read, information, Unanswered, "XA,R,", Connection,
         InstrumentFailed},
        {"information after a read: cancelled", Read, information, Cancelled, "HC,R,", Connection,
         Canceled},
        {"information after a read: the calibration history garbled", Read, information, Garbled,
         "IH,R,4,", All, InstrumentFailed},
        {"information after one without calibrations: an alarm point refused",
         ReadWithoutCalibrations, information, Refused, "XA,R,", Connection, InstrumentFailed},
        {"information after one without calibrations: garbled", ReadWithoutCalibrations,
         information, Garbled, "HC,R,", Connection, InstrumentFailed},
        // ---- one log alone: usable only once the information was read ----
        {"alarm trend: stored", Read, single, Whole, "", All, alarmTrend.complete},
        {"alarm trend: refused (none kept)", Read, single, Refused, "DJ,R,", All,
         alarmTrend.noData},
        {"alarm trend: garbled", Read, single, Garbled, "DJ,R,", All, alarmTrend.failed},
        {"alarm trend: unanswered", Read, single, Unanswered, "DJ,R,", All, alarmTrend.failed},
        {"alarm trend: cancelled", Read, single, Cancelled, "DJ,R,", All, Canceled},
    };
}

// The instrument ends the case's part as the case says.
void spoil(InstrumentWindow& w, const Case& c) {
    switch (c.end) {
        case End::Whole:
            return;
        case End::Refused:
            w.fake.refusedReads << c.request;
            return;
        case End::Unanswered:
            w.fake.unanswered << c.request;
            return;
        case End::Garbled:
            // Only the part's own request: the instrument answers the question after it.
            w.onRequest = [&w, &c](const QString& body) {
                if (body == c.request)
                    w.rig.serial.engine.faults.assign(50, Fault{Fault::BadChecksum, 0});
                else
                    w.rig.serial.engine.faults.clear();
            };
            return;
        case End::Cancelled:
            w.cancelAt(c.request);
            return;
    }
}

// The instrument answers every request again, whole.
void mend(InstrumentWindow& w) {
    w.onRequest = {};
    w.rig.serial.engine.faults.clear();
    w.fake.refusedReads.clear();
    w.fake.unanswered.clear();
    w.fake.linesPerBlock = FakeQM73().linesPerBlock;
}

// Whether the window holds the information read whole from the instrument connected now.
bool holdsConnectedInformation(const InstrumentWindow& w) {
    return w.window->logs.shown.connectedAs(w.window->uclVY5103.Identity());
}

// The buttons beside the Download page's, as an instrument's connection leaves them.
void expectTheOtherButtonsOfAConnection(const InstrumentWindow& w) {
    for (int i = mainwindow::MenuButton::Download; i <= mainwindow::MenuButton::Exit; ++i)
        EXPECT_TRUE(w.window->cmdInst[i]->isEnabled()) << "menu button " << i;
    EXPECT_TRUE(w.window->downloadPage->chkAutoLoad[0]->isEnabled());
    EXPECT_FALSE(w.window->downloadPage->chkAutoLoad[1]->isEnabled());  // box 0 not ticked
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w.window->setPage->cmdOption[i]->isEnabled()) << "Set page button " << i;
}

}  // namespace

TEST(DownloadButtons, AfterEveryEndingEachButtonIsWhatTheStoredPartsAllow) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w(FakeQM73::Typical(),
                           [&c](testsupport::WindowRig&) { core::SwitchR = c.switchR; });
        ASSERT_TRUE(w.connect());
        ASSERT_EQ(w.enabledDownloadButtons(), connectedButtons(c.switchR));
        if (c.start != Start::Connected) {
            if (c.start == Start::ReadWithoutCalibrations) w.fake.refusedReads << "SO,R,";
            w.click(1);
            w.settle();
            ASSERT_EQ(w.statusTexts().contains(RefusedCalibrations),
                      c.start == Start::ReadWithoutCalibrations);
            ASSERT_EQ(w.enabledDownloadButtons(), allButtons(true));
            mend(w);
        }
        spoil(w, c);
        const size_t from = w.statusLines().size();
        w.click(c.button);
        w.settle();
        ASSERT_TRUE(w.statusTexts(from).contains(c.told))
            << w.statusTexts(from).join('\n').toStdString();
        ASSERT_TRUE(w.window->uclVY5103.Connected());

        EXPECT_EQ(w.enabledDownloadButtons(),
                  c.after == After::All ? allButtons(true) : connectedButtons(c.switchR));
        expectTheOtherButtonsOfAConnection(w);
        // Never a button that stores or erases under information the window does not hold.
        for (int i = 2; i <= 7; ++i)
            if (w.window->downloadPage->cmdDown[i]->isEnabled()) {
                EXPECT_TRUE(holdsConnectedInformation(w)) << "button " << i;
            }

        // A log downloaded alone from here is stored under the instrument's information whole:
        // with its alarm points (warning 10, alarm 20), never with none.
        const Kind& trend = kinds()[0];
        if (!w.window->downloadPage->cmdDown[trend.button]->isEnabled()) continue;
        mend(w);
        w.click(trend.button);
        w.settle();
        EXPECT_EQ(w.statusTexts().last(), trend.complete);
        EXPECT_GT(logHeads(w, trend.types), 0);
        EXPECT_EQ(w.db()
                      .query("Select SeqNo From Log_Head Where Types=? And "
                             "(Gas4Warn<>10 Or Gas4Alarm<>20)",
                             {trend.types})
                      .rowCount(),
                  0);
    }
}

// A Default Set of the Set page reads the instrument's settings back; a read-back cut short
// leaves the window without them, and takes back the commands that store or erase under them.
TEST(DownloadButtons, ADefaultSetWhoseReadBackIsCutShortTakesBackTheCommandsOfTheInformation) {
    InstrumentWindow w(FakeQM73::Typical());
    ASSERT_TRUE(w.connect());
    w.click(1);
    w.settle();
    ASSERT_EQ(w.enabledDownloadButtons(), allButtons(true));
    w.fake.refusedReads << "XA,R,";
    w.rig.dialogs.answers = {platform::MsgAnswer::Yes, platform::MsgAnswer::Yes};
    w.window->settingsCommands->cmdOption_Click(3);
    w.settle();
    ASSERT_FALSE(holdsConnectedInformation(w));
    EXPECT_EQ(w.enabledDownloadButtons(), connectedButtons(false));
}
