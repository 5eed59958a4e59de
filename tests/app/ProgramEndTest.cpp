// The program's exit status, the program run to its end: success only when its end, the user's
// close or the end a signal asked for, saved the session's settings. A save the disk refused
// ends it with status 1, by the window's own end; the user's close tells why in a box.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "platform/FileSteps.h"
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
