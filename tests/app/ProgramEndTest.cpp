// The program's exit status, the program run to its end: success only when its end, the user's
// close or the end a signal asked for, saved the session's settings. A save the disk refused
// ends it with status 1, by the window's own end; the user's close tells why in a box.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "mainwindow/common/MenuPages.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/ProgramRun.h"

using platform::FileStep;
using testsupport::ProgramEnds;

TEST(ProgramEnd, TheExitStatusIsSuccessOnlyWithTheSettingsSaved) {
    const struct {
        const char* name;
        // The end a signal asks for; else the user's close.
        bool bySignal;
        // Every write of the settings file refused for want of room.
        bool refused;
        int status;
    } cases[] = {
        {"the user's close, saved", false, false, 0},
        {"the user's close, the save refused", false, true, 1},
        {"a signal's end, saved", true, false, 0},
        {"a signal's end, the save refused", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ProgramRun program;
        const QString settings = program.rig.folder.paths().settingsFile();
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            return c.refused && step == FileStep::Write && path.startsWith(settings) ? ENOSPC : 0;
        });
        program.whenShown = [&](shell::FrmMain& window) {
            program.rig.dialogs.messages.clear();
            program.rig.dialogs.answers = {platform::MsgAnswer::Yes};
            program.log.signalSent();
            if (c.bySignal)
                raise(SIGTERM);
            else
                window.close();
        };
        EXPECT_EQ(program.run(), c.status);
        platform::setFileStepWatcher({});
        // Ended by the window's own end, neither by the limit nor without the running work.
        const auto ends = program.log.taken();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_STREQ(testsupport::nameOf(ends[0].by), testsupport::nameOf(ProgramEnds::By::Close));
        EXPECT_EQ(ends[0].settingsSaved, !c.refused);
        size_t told = 0;
        for (const auto& message : program.rig.dialogs.messages)
            told += message.icon == platform::MsgIcon::Critical;
        EXPECT_EQ(told, c.refused && !c.bySignal ? 1u : 0u);
    }
}

// The database is closed at the end on its own thread while the end's limit holds: a close that
// the disk holds (its log's removal, its syncs) ends the process at the limit with status 1, the
// standard error saying why, however long the disk would have held it; the settings were saved
// before it.
TEST(ProgramEnd, ADatabaseCloseThatHangsEndsTheProgramAtTheLimit) {
    constexpr int LimitMs = 1500;
    testsupport::CapturedStderr captured;
    testsupport::ProgramRun program;
    program.limitMs = LimitMs;
    const QString database = program.rig.folder.paths().database();
    std::atomic<bool> signalled{false};
    platform::setFileStepWatcher([&](FileStep step, const QString& path) {
        if (!signalled || !path.startsWith(database)) return 0;
        if (step != FileStep::Remove && step != FileStep::SyncFile && step != FileStep::EngineWrite)
            return 0;
        // Held until the limit has ended the program (the test records it only), at most a
        // while, so that the test ends.
        const QDeadlineTimer deadline(8000);
        while (!deadline.hasExpired() && program.limitEnds.taken().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    program.whenShown = [&](shell::FrmMain& window) {
        // The library read: its connection stays open, idle.
        window.cmdInst_Click(mainwindow::MenuButton::Data);
        signalled = true;
        program.log.signalSent();
        raise(SIGTERM);
    };
    program.run();
    platform::setFileStepWatcher({});
    const auto first = program.log.first();
    ASSERT_TRUE(first.has_value());
    EXPECT_STREQ(testsupport::nameOf(first->by), testsupport::nameOf(ProgramEnds::By::Limit));
    EXPECT_EQ(first->status, 1);
    EXPECT_TRUE(first->settingsSaved);
    EXPECT_LT(first->msAfterSignal, LimitMs + 1500);
    EXPECT_TRUE(captured.text().contains(
        platform::LoadResText(5784, {database, platform::TerminationSignals::EndLimitMs / 1000})
            .toLocal8Bit()))
        << captured.text().toStdString();
}
