// The settings save of the program's end, the user's close or the end a signal asks for: every
// step of it on the disk (the backup of a damaged settings file included) is taken on a worker
// while the window's events go on, the window showing that it saves; the file is then whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <vector>

#include "platform/FileSteps.h"
#include "tests/mainwindow/TerminatedWindow.h"
#include "tests/support/SlowSteps.h"

using platform::FileStep;
using testsupport::TerminatedWindow;

namespace {

// A settings file whose reading stops at its second line (a value out of range).
const QByteArray Damaged = "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n";
// The session's settings as the automatic mode's boxes set them.
const QByteArray SessionSettings = "\r\nAuto Load Mode\tFalse\tTrue\tTrue\r\n";

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::vector<FileStep> joined(std::vector<FileStep> first, const std::vector<FileStep>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

// Each step on a file of the settings (the temporary file's removal and making, the writes, the
// sync, the rename; the backup's likewise, and the damaged file's read) lasts until the window's
// event loop has gone round: none of them is taken on the window thread, none holds its events, and
// meanwhile the window shows that it saves (the hourglass, its title).
TEST(SettingsSaveAtTheEnd, NoStepHoldsTheWindowWhichShowsItSavingAndTheFileIsWhole) {
    using S = FileStep;
    // A file made where none was; one replaced, which keeps its permissions; a damaged file
    // read to be kept.
    const std::vector<S> made = {S::Remove, S::Create, S::Write, S::SyncFile, S::Rename};
    // The damaged file read (its bytes, then its end), then kept as the backup.
    const std::vector<S> kept = joined({S::OpenRead, S::Read, S::Read}, made);
    const std::vector<S> replaced = {S::Remove, S::Create,   S::SetMode,
                                     S::Write,  S::SyncFile, S::Rename};
    const struct {
        const char* name;
        // The settings file's reading stopped at a damaged line: it is kept as its backup first.
        bool damaged;
        // The end a signal asks for; else the user's close, confirmed.
        bool bySignal;
        std::vector<S> steps;
    } cases[] = {
        {"the user's close, a first save", false, false, made},
        {"the user's close, a damaged file kept first", true, false, joined(kept, replaced)},
        {"a signal's end, a damaged file kept first", true, true, joined(kept, replaced)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminatedWindow w(true, platform::TerminationSignals::EndLimitMs,
                           [&c](testsupport::WindowRig& rig) {
                               if (c.damaged) writeFile(rig.folder.paths().settingsFile(), Damaged);
                           });
        const QString settings = w.rig.folder.paths().settingsFile();
        const QString title = w.window->windowTitle();
        bool shown = false;
        {
            testsupport::SlowSteps slow(
                [](FileStep, const QString& path) { return path.contains("QM73.ini"); }, 400);
            // Looked at from the window's own events, which go on during the save.
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                const QCursor* cursor = QApplication::overrideCursor();
                if (slow.steps() > 0 && cursor && cursor->shape() == Qt::WaitCursor &&
                    w.window->windowTitle() == title + " - Saving the settings...")
                    shown = true;
            });
            look.start(0);
            if (c.bySignal) {
                w.deliver(SIGTERM);
                const QDeadlineTimer deadline(20000);
                while (w.ends == 0 && !deadline.hasExpired())
                    w.settle();
            } else {
                w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
                w.window->close();
            }
            EXPECT_EQ(slow.kinds(), c.steps);
            EXPECT_EQ(slow.onWindowThread(), 0);
            EXPECT_EQ(slow.windowHeld(), 0);
        }
        EXPECT_FALSE(w.window->isVisible());
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // No box told of a failure: only the close's question was asked.
        EXPECT_EQ(w.rig.dialogs.messages.size(), c.bySignal ? 0u : 1u);
        const QByteArray saved = w.settingsFile();
        EXPECT_TRUE(saved.contains(SessionSettings)) << saved.toStdString();
        EXPECT_TRUE(saved.contains("\r\nRetry\t" + QByteArray(c.damaged ? "5" : "3") + "\r\n"));
        EXPECT_TRUE(saved.endsWith("\r\n"));
        EXPECT_EQ(testsupport::readFile(settings + ".bak"), c.damaged ? Damaged : QByteArray());
        EXPECT_FALSE(QFile::exists(settings + ".tmp"));
        EXPECT_FALSE(QFile::exists(settings + ".bak.tmp"));
    }
}
