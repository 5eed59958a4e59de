/*
 * Tests the main window's start-up as a whole and the window once it runs: its defaults, menu,
 * closing, status log and clock, plus the path from the title screen. Most tests build a
 * StartedWindow, whose setup callback prepares the WindowRig's folder, port finder or serial fake
 * before the window starts. They then read back the status log lines, the shown pages and the
 * dialogs the rig recorded. Some tests build FrmMain or FrmOpen directly to call a single handler
 * without a full start. Several tests change core:: globals or the selected language, so values
 * set here can carry into later tests unless they are restored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

#include "app/FrmOpen.h"
#include "core/ModMain.h"
#include "core/settings/Settings.h"
#include "mainwindow/shell/FrmMain.h"
#include "mainwindow/shell/WindowPlacement.h"
#include "platform/StringTable.h"
#include "platform/database/Database.h"
#include "runtime/Color.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowRig.h"

// The window's start as a whole (a step that fails, the first activation, links at the
// program's files that lead nowhere, the size and place), and the window once started: its
// defaults, menu, closing, status log and clock; the program from its title screen.

using namespace startuptest;

// ---- start-up --------------------------------------------------------------------------------

TEST(Startup, LoadGoesOnPastAFailingStep) {
    // A folder in the database's place: the database steps fail, the rest of the start-up runs.
    StartedWindow s([](WindowRig& rig) { QDir().mkpath(rig.folder.paths().database()); });
    // Creating a folder at the database's path makes every database step fail, yet the window
    // still counts as loaded, its Exit button is labelled, its interval timer runs and the serial
    // log has its first line.
    EXPECT_TRUE(s.window->isLoaded());
    EXPECT_EQ(s.window->cmdInst[5]->text(), "Exit");
    EXPECT_TRUE(s.window->tmrInter.isActive());
    EXPECT_TRUE(s.log().contains("Serial Port Standby. Date = "));
    EXPECT_EQ(s.shownPages(), std::vector<int>{0});
}

// The Download page is page 0, so the first activation shows it. The standby line must be the
// serial log's very first line, not merely somewhere in it.
TEST(Startup, FirstActivationShowsTheDownloadPageAndStartsTheSerialLog) {
    StartedWindow s;
    EXPECT_EQ(s.shownPages(), std::vector<int>{0});
    const QList<QByteArray> lines = s.log().split('\n');
    ASSERT_GE(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("Serial Port Standby. Date = ")) << lines[0].toStdString();
    // A later activation keeps the page the user chose.
    s.window->cmdInst_Click(2);
    s.window->Form_Activate();
    EXPECT_EQ(s.shownPages(), std::vector<int>{2});
}

// The user's link at one of the program's files whose target is missing (a disk that is away,
// a file moved) stays as it is: told in red with where it leads, nothing made behind it, at the
// start or when the settings are saved.
TEST(Startup, ALinkThatLeadsNowhereIsKeptToldAndNothingIsMadeBehindIt) {
    // The shared end of the red line for any dangling link; <link> and <target> are swapped for
    // real paths inside each case.
    const QString away =
        "is a link to <target>, which is not there (on a disk that is away?). The link is left "
        "as it is and nothing is made in its place; what the program keeps there cannot be read "
        "or saved until the link leads to it again.";
    // The settings file has its own wording, because its link failing means the program falls back
    // to defaults rather than just losing a file.
    const QString settings =
        "The settings file <link> cannot be read (it is a link to <target>, which is not there). "
        "The program runs with its default settings and leaves the file as it is.";
    const struct {
        const char* what;
        const char* link;
        const char* target;  // in the program folder
        QString told;
    } cases[] = {
        {"the database, on a disk that is away", "QM73.mdb", "away/QM73.mdb", "<link> " + away},
        {"the database, a file that is gone", "QM73.mdb", "gone.mdb", "<link> " + away},
        {"the data folder", "Data", "away/Data", "<link> " + away},
        {"the settings file, on a disk that is away", "QM73.ini", "away/QM73.ini", settings},
        {"the settings file, a file that is gone", "QM73.ini", "gone.ini", settings},
        {"the serial log", "SerialLog.log", "gone.log", "<link> " + away},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString link, target;
        StartedWindow s([&](WindowRig& rig) {
            link = rig.folder.path() + "/" + c.link;
            target = rig.folder.path() + "/" + c.target;
            // QFile::link makes a symbolic link whose target does not exist, so the window starts
            // with a link that leads nowhere.
            ASSERT_TRUE(QFile::link(target, link));
        });
        QString told = c.told;
        told.replace("<link>", link).replace("<target>", target);
        bool seen = false;
        for (const auto& [line, colour] : s.statusLines())
            if (line == told) seen = colour == ColorStatusFailed;
        EXPECT_TRUE(seen) << told.toStdString();
        // Closing with Yes runs the save path too, so the checks below cover both the start and
        // the save.
        s.rig.dialogs.answers = {MsgAnswer::Yes};
        s.window->close();
        settle();
        s.window.reset();
        // The window is destroyed and the database handle is closed before the folder is
        // inspected, so no open connection can hold or create files during the checks.
        platform::Database::close(s.file("QM73.mdb"));
        // After the start and the save, the link must still point at the same missing target, the
        // missing target and its "away" folder must not have been created, and no temporary
        // database file may be left behind.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(s.file("away")));
        EXPECT_EQ(QDir(s.rig.folder.path()).entryList({"QM73.mdb.tmp*"}, QDir::AllEntries),
                  QStringList());
    }
}

TEST(Startup, WindowSizeAndPlace) {
    const struct {
        double screenWidth, screenHeight;
        int32_t count;
        double width, height;
    } cases[] = {
        {15360, 11520, 1, 12288, 8250},  // 1024 x 768 pixels
        {14550, 11520, 1, 11640, 8250},  // 0.8 x the width is exactly the minimum
        {28800, 16200, 1, 23040, 9720},  // 1920 x 1080
        {28800, 16200, 0, 12000, 9000},  // other runs keep the size they have
        {28800, 16200, 2, 12000, 9000},
    };
    for (const auto& c : cases) {
        const shell::WindowPlace p =
            shell::PlaceWindow({c.screenWidth, c.screenHeight}, {12000, 9000}, c.count);
        EXPECT_DOUBLE_EQ(p.width, c.width) << c.screenWidth << " " << c.count;
        EXPECT_DOUBLE_EQ(p.height, c.height) << c.screenHeight << " " << c.count;
        // The window is always centred. For the first case, left = (15360 - 12288) / 2 = 1536.
        EXPECT_DOUBLE_EQ(p.left, (c.screenWidth - c.width) / 2);
        EXPECT_DOUBLE_EQ(p.top, (c.screenHeight - c.height) / 2);
    }
    // The window itself, on the screen it has, at the first run.
    StartedWindow s([](WindowRig& rig) {
        // An Execute Count of 1 in the settings file makes this start a first run, so
        // PlaceWindow's screen-based size applies to the real window.
        writeFile(rig.folder.paths().settingsFile(), "Execute Count\t1\r\n");
    });
    const QRect screen = s.window->screen()->geometry();
    const shell::WindowPlace p =
        shell::PlaceWindow({screen.width() * 15.0, screen.height() * 15.0}, {0, 0}, 1);
    const QRect frame = s.window->frameGeometry();
    EXPECT_NEAR(frame.width(), p.width / 15, 1.0);
    EXPECT_NEAR(frame.height(), p.height / 15, 1.0);
    EXPECT_NEAR(frame.left(), p.left / 15, 1.0);
    EXPECT_NEAR(frame.top(), p.top / 15, 1.0);
}

// ---- defaults ---------------------------------------------------------------------------------

TEST(Defaults, FirstCallAndTheResetAfterAPowerOff) {
    WindowRig rig;
    // Clearing the password and zeroing the port number puts these globals into their never-set
    // state, so the first SetDefaults must fill them in.
    core::SettingsPassword.clear();
    core::IrCommNum = 0;
    FrmMain window(rig.services());
    std::vector<bool> armedWhileSet;
    // The toggled handler records whether auto-load clicks were armed at the moment each box
    // changed. This shows that SetDefaults changes the boxes while the handler is disarmed.
    for (QCheckBox* box : window.downloadPage->chkAutoLoad)
        QObject::connect(box, &QCheckBox::toggled, [&](bool) {
            armedWhileSet.push_back(window.fields.AutoLoadClickEnabled);
        });
    // Setting AutoLoadMode to true before SetDefaults is what makes both boxes change state, so
    // the handler fires during the call.
    core::AutoLoadMode = true;
    core::AutoRemoveData = true;
    window.SetDefaults();

    EXPECT_EQ(core::IrCommNum, 4);
    EXPECT_EQ(core::CalibRange, (std::array<float, 5>{50, 71, 151, 100, 0}));
    EXPECT_EQ(core::CalUnitOnWait, 45);
    EXPECT_EQ(core::CalSpanOnWait, 90);
    EXPECT_EQ(core::CalSpanOffWait, 45);
    EXPECT_EQ(core::PrintLineWidths[0], 1.0f);
    EXPECT_EQ(core::PrintLineWidths[1], 1.0f);
    EXPECT_EQ(core::SettingsFont.size, 9);
    EXPECT_EQ(core::GraphColors[3], rt::RGB(255, 0, 0));
    EXPECT_EQ(core::GraphColors[4], rt::RGB(128, 0, 255));
    EXPECT_TRUE(core::CompletelyView);
    EXPECT_EQ(core::SqlDateFormat, R"(mm"/"dd"/"yyyy hh":"nn":"ss)");
    EXPECT_EQ(core::SettingsPassword, "pwm");
    const float fullScales[] = {100, 40, 99.5f, 500, 0};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(core::DefaultInstrument.GasFullScale(g), fullScales[g]) << g;
        EXPECT_EQ(core::DefaultInstrument.GasDesit(g), 1.0f) << g;
    }
    EXPECT_TRUE(window.tmrInter.isActive());
    EXPECT_EQ(window.tmrInter.interval(), 100);
    EXPECT_TRUE(window.fields.LogTreeDirty);
    EXPECT_TRUE(window.fields.AutoLoadClickEnabled);
    EXPECT_EQ(window.downloadPage->shpStatus[1]->FillColor(), rt::RGB(160, 160, 160));
    for (QWidget* button : window.downloadPage->cmdDown)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(window.setPage->cmdOption[0]->isEnabled());
    EXPECT_TRUE(window.downloadPage->shpStatus[2]->isHidden());
    EXPECT_TRUE(window.downloadPage->lblStatus[9]->isHidden());
    EXPECT_TRUE(window.lastCalibrationPage->optHistory[0]->isChecked());
    EXPECT_TRUE(window.downloadPage->chkAutoLoad[0]->isChecked());
    EXPECT_TRUE(window.downloadPage->chkAutoLoad[1]->isChecked());
    EXPECT_TRUE(window.downloadPage->chkAutoLoad[1]->isEnabled());
    EXPECT_EQ(window.setPage->cmdOptionDisp[4]->BackColor(), rt::RGB(255, 0, 0));
    // The boxes changed while their handler was disarmed; nothing was asked.
    EXPECT_EQ(armedWhileSet, (std::vector<bool>{false, false}));
    EXPECT_TRUE(rig.dialogs.messages.empty());

    // The reset: what the user and the file hold wins again.
    window.AppendStatusLog("the download just made", ColorStatusProgress);
    core::IrCommNum = 7;
    core::SettingsPassword = "secret";
    // Values set by the user before the reset: most are kept, but the first two print widths
    // return to 1.0 while the third, 3.0, is kept.
    core::PrintLineWidths = {0.5f, 150.0f, 3.0f};
    core::CalibRange = {60, 71, 0, 110, 5};
    core::AutoLoadMode = false;
    writeFile(
        rig.folder.paths().settingsFile(),
        "Graph Color\t0\t16777215\t0\t255\t65280\r\nFont\t'Sans'\t12\tFalse\tFalse\tFalse\r\n");
    window.SetDefaults();
    EXPECT_EQ(core::IrCommNum, 7);
    EXPECT_EQ(core::SettingsPassword, "secret");
    EXPECT_EQ(core::PrintLineWidths, (std::array<float, 3>{1.0f, 1.0f, 3.0f}));
    // Of {60, 71, 0, 110, 5}, only the zero in the third place takes its default of 151; every
    // other entry keeps what the user set.
    EXPECT_EQ(core::CalibRange, (std::array<float, 5>{60, 71, 151, 110, 5}));
    // With AutoLoadMode false at the reset, the second auto-load box becomes disabled, unlike on
    // the first call.
    EXPECT_FALSE(window.downloadPage->chkAutoLoad[1]->isEnabled());
    // The settings file is read after the reset, and its graph colours and font size override the
    // defaults SetDefaults just set.
    core::LoadSettings(rig.folder.paths().settingsFile(), window);
    EXPECT_EQ(core::GraphColors[3], 255);
    EXPECT_EQ(core::GraphColors[4], 65280);
    EXPECT_EQ(core::SettingsFont.size, 12);
    // The status log keeps the lines of the download.
    ASSERT_EQ(window.downloadPage->statusLog().lines().size(), 1u);
    EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST(Defaults, PasswordByTheLanguage) {
    // The default password depends on the language selected when SetDefaults runs. The checks use
    // EXPECT rather than ASSERT, so English is restored afterwards even when a check fails.
    platform::StringTable::selectLanguage(platform::StringTable::Language::Japanese);
    {
        WindowRig rig;
        core::SettingsPassword.clear();
        FrmMain window(rig.services());
        window.SetDefaults();
        EXPECT_EQ(core::SettingsPassword, "Lotex");
    }
    platform::StringTable::selectLanguage(platform::StringTable::Language::English);
}

// ---- menu -------------------------------------------------------------------------------------

TEST(Menu, EachButtonShowsExactlyItsPage) {
    StartedWindow s;
    // Page 3 is shown first so the loop can prove each click hides it; no button leads to it.
    s.window->fraMenu[3]->show();  // the data view, which no button shows
    // Pairs of button and page: button 3 shows page 4 and button 4 shows page 5. Button 4 is
    // clicked a second time to show that repeating a click changes nothing.
    const std::pair<int, int> pages[] = {{1, 1}, {2, 2}, {3, 4}, {4, 5}, {0, 0}, {4, 5}};
    for (const auto& [button, page] : pages) {
        s.window->cmdInst_Click(button);
        EXPECT_EQ(s.shownPages(), std::vector<int>{page}) << button;
    }
    // Indexes that name no button change nothing.
    s.window->cmdInst_Click(-1);
    s.window->cmdInst_Click(6);
    EXPECT_EQ(s.shownPages(), std::vector<int>{5});
}

TEST(Menu, StatusLabelsFollowTheLinkAndTheDownload) {
    StartedWindow s;
    core::clsInstrument& inst = s.window->instrument();
    inst.setSerialNo("SN000001");
    inst.setUserID("USER01");
    core::FactoryRecordSuffix = "F01";
    const struct {
        int32_t status;
        int16_t commFlags;
        bool shown;
    } cases[] = {{6, -1, true}, {2, -1, true}, {0, -1, false}, {1, -1, false}, {6, 0, false}};
    for (const auto& c : cases) {
        s.window->uclVY5103.setStatus(c.status);
        inst.setCommFlags(c.commFlags);
        s.window->cmdInst_Click(0);
        EXPECT_EQ(s.window->downloadPage->lblStatus[5]->text(), c.shown ? "SN000001" : "")
            << c.status << " " << c.commFlags;
        EXPECT_EQ(s.window->downloadPage->lblStatus[7]->text(), c.shown ? "USER01" : "");
        EXPECT_EQ(s.window->downloadPage->txtSuffix->text(), "F01");
        EXPECT_EQ(s.shownPages(), std::vector<int>{0});
    }
}

TEST(Menu, DataButtonIsDisabledWhileTheLibraryRebuilds) {
    StartedWindow s;
    std::vector<bool> states;
    // An event filter on the Data button records each enabled state as it changes, so the test
    // catches a disabling that has already ended by the time the click returns.
    struct Watch : QObject {
        std::vector<bool>& states;
        explicit Watch(std::vector<bool>& s) : states(s) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::EnabledChange)
                states.push_back(static_cast<QWidget*>(o)->isEnabled());
            return false;
        }
    } watch(states);
    s.window->cmdInst[2]->installEventFilter(&watch);
    s.window->fields.LogTreeDirty = true;
    s.window->cmdInst_Click(2);
    s.window->cmdInst[2]->removeEventFilter(&watch);
    // Disabled and then enabled again means the button was switched off for the whole rebuild that
    // the dirty flag asked for, and the flag was cleared afterwards.
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    EXPECT_FALSE(s.window->fields.LogTreeDirty);
    // The tree view can hold focus only while the window is active, so focus is expected only in
    // that case.
    EXPECT_TRUE(s.window->libraryPage->lvwLog->hasFocus() || !s.window->isActiveWindow());
}

TEST(Menu, ExitAsksAndNoChangesNothing) {
    StartedWindow s;
    s.window->cmdInst_Click(2);
    s.rig.dialogs.answers = {MsgAnswer::No};
    // Button 5 is Exit. Answering No must keep the window, keep the page the user was on, and
    // write no settings file.
    s.window->cmdInst_Click(5);
    settle();
    ASSERT_EQ(s.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(s.rig.dialogs.messages[0].text, "End ?");
    EXPECT_EQ(s.rig.dialogs.messages[0].title, "QM-73");
    EXPECT_EQ(s.rig.dialogs.messages[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(s.rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.shownPages(), std::vector<int>{2});
    EXPECT_FALSE(QFile::exists(s.file("QM73.ini")));
}

// ---- closing ----------------------------------------------------------------------------------

TEST(Closing, YesStopsTheLinkThenSavesWhatTheButtonsShow) {
    StartedWindow s;
    s.window->uclVY5103.setTimerEnabled(true);
    s.window->setPage->cmdOptionDisp[4]->setBackColor(rt::RGB(1, 2, 3));
    s.window->setPage->cmdOptionDisp[5]->setBackColor(rt::RGB(4, 5, 6));
    QFont font = s.window->setPage->cmdOptionDisp[0]->font();
    font.setPointSizeF(11);
    font.setBold(true);
    s.window->setPage->cmdOptionDisp[0]->setFont(font);
    bool timerWhenSaving = true;
    // aboutToSaveSettings fires just before the save. Capturing the link's timer state there
    // checks that the link was stopped first.
    QObject::connect(s.window.get(), &FrmMain::aboutToSaveSettings,
                     [&] { timerWhenSaving = s.window->uclVY5103.TimerEnabled(); });
    s.rig.dialogs.answers = {MsgAnswer::Yes};
    s.window->close();
    settle();
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_FALSE(timerWhenSaving);
    const QByteArray ini = readFile(s.file("QM73.ini"));
    // The font saved is the one the button shows, not the one held in core settings: its family,
    // size 11 and bold, then the italic and other flags as False.
    EXPECT_TRUE(ini.contains("Font\t'" + font.family().toUtf8() + "'\t11\tTrue\tFalse\tFalse"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(QByteArray::number(rt::RGB(1, 2, 3)) + "\t" +
                             QByteArray::number(rt::RGB(4, 5, 6)) + "\r\n"))
        << ini.toStdString();
}

TEST(Closing, NoOrARunningCommandKeepsTheWindow) {
    StartedWindow s;
    s.rig.dialogs.answers = {MsgAnswer::No};
    s.window->close();
    settle();
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.rig.dialogs.messages.size(), 1u);
    {
        // A long command runs: no question, the window stays.
        mainwindow::BusyScope running(s.window->busy, platform::UserInput::Allowed);
        s.window->close();
        settle();
        EXPECT_TRUE(s.window->isVisible());
        EXPECT_EQ(s.rig.dialogs.messages.size(), 1u);
    }
    // The Exit button disabled by a command works the same way.
    s.window->cmdInst[5]->setEnabled(false);
    s.window->close();
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.rig.dialogs.messages.size(), 1u);
    EXPECT_FALSE(QFile::exists(s.file("QM73.ini")));
}

// ---- status log and clock -----------------------------------------------------------------------

TEST(StatusLog, LinesInOrderWithTheirColoursAlwaysAtTheEnd) {
    WindowRig rig;
    FrmMain window(rig.services());
    window.AppendStatusLog("first", ColorStatusProgress);
    // Text ending in "\r\n" adds a second, empty line in the same colour, as the expected list
    // shows.
    window.AppendStatusLog(platform::LoadResText(5541, {"now"}) + "\r\n", ColorStatusFailed);
    window.AppendStatusLog("", download::ColorStatusConnected);
    // The user selects text in the middle; the next line still goes to the end.
    QTextCursor selection(window.downloadPage->rtbLog->document());
    // Selecting characters 2 to 4 moves the editor's cursor into the middle. The next append must
    // still go to the end and leave the selection's text where it is.
    selection.setPosition(2);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    window.downloadPage->rtbLog->setTextCursor(selection);
    window.AppendStatusLog("last", download::ColorStatusInstrument);
    const std::vector<std::pair<QString, int32_t>> expected = {
        {"first", ColorStatusProgress},
        {"Serial Port Standby. Date = now", ColorStatusFailed},
        {"", ColorStatusFailed},
        {"", download::ColorStatusConnected},
        {"last", download::ColorStatusInstrument}};
    EXPECT_EQ(window.downloadPage->statusLog().lines(), expected);
}

TEST(Clock, CountsTicksAndShowsBothClocksOnTheSetPage) {
    StartedWindow s;
    const int64_t before = s.window->fields.TimerTicks;
    // Each tmrInter_Timer call adds exactly one to TimerTicks.
    s.window->tmrInter_Timer();
    EXPECT_EQ(s.window->fields.TimerTicks, before + 1);
    QLabel* pc = s.window->setPage->lblOption[5];
    QLabel* instrument = s.window->setPage->lblOption[6];
    pc->clear();
    s.window->tmrInter_Timer();  // the Set page is not shown
    EXPECT_EQ(pc->text(), "");

    // Button 4 shows page 5, the Set page; only then does the timer write the computer's clock.
    s.window->cmdInst_Click(4);
    // With status 0 the link is down, so the instrument clock label is blanked; "old" proves the
    // timer clears it.
    s.window->uclVY5103.setStatus(0);
    instrument->setText("old");
    s.window->tmrInter_Timer();
    EXPECT_FALSE(pc->text().isEmpty());
    EXPECT_EQ(instrument->text(), "");

    // With the link up, the instrument's clock runs at its offset from the computer's.
    s.window->uclVY5103.setStatus(6);
    // An offset of one day makes the instrument's time differ from the computer's, so the two
    // labels must show different text.
    s.window->instrument().setSysDateOffset(rt::OleDate(1.0));  // one day behind
    pc->setProperty("tag", QString());
    s.window->tmrInter_Timer();
    EXPECT_FALSE(instrument->text().isEmpty());
    EXPECT_NE(instrument->text(), pc->text());
    // The computer clock label also keeps its text in the "tag" property. The tag was cleared just
    // before this tick so the test can see it being written.
    EXPECT_EQ(pc->property("tag").toString(), pc->text());
}

// ---- the program from its title screen ----------------------------------------------------------

TEST(Program, FromTheTitleScreenToTheDownloadPageWithTheInstrumentAttached) {
    WindowRig rig;
    rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"}};
    FrmMain window(rig.services());
    // The link's timer is stopped so that the loop below drives the link by hand, one tick at a
    // time.
    window.uclVY5103.setTimerEnabled(false);
    app::FrmOpen open(rig.dialogs, rig.pump,
                      {[] { return false; }, [&window] { window.Show(); }, {}}, QString(), 1);
    ASSERT_TRUE(open.Form_Load());
    // The event loop is pumped for at most 200 rounds of 10 ms, until the title screen has
    // unloaded and the main window's first activation has run.
    for (int i = 0; i < 200 && (!open.isUnloaded() || window.fields.ActivationPending); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(open.isUnloaded());
    ASSERT_FALSE(window.fields.ActivationPending);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.fraMenu[0]->isHidden());
    EXPECT_EQ(window.downloadPage->shpStatus[0]->FillColor(), rt::RGB(0, 255, 0));
    // The instrument on the line connects as the link's clock runs.
    for (int i = 0; i < 5 && !window.uclVY5103.Connected(); ++i) {
        // Each round runs one link tick, one serial fake tick and then the pending events. Five
        // rounds are allowed for the instrument to connect; the first request sent must be
        // "RC,R,".
        window.uclVY5103.tmrTimer_Timer();
        rig.serial.tick();
        settle();
    }
    EXPECT_TRUE(window.uclVY5103.Connected());
    EXPECT_EQ(rig.serial.engine.requests.value(0), "RC,R,");
}
