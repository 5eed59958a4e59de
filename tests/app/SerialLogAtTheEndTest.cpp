// The serial log's last lines of a run are written at the program's end, though the disk takes
// them slowly: the end of the application waits for what is queued. The program runs to the
// end of its own process, which a test program's run cannot show in its own process (its
// application lives on after the test), so the run is a child of the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>

#include "platform/FileSteps.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramRun.h"

using platform::FileStep;

namespace {

// How long each write of the serial log lasts once the user closes the window: a slow disk,
// well within the end's wait for the log.
constexpr unsigned long SlowWriteMs = 300;

}  // namespace

// The child's run: the user closes the window and the save of the settings at the close finds
// the disk full, so that the run's last line, handed on at its very end, is the system's words
// of that refusal; from the close on, every write of the serial log is slow. Skipped in a
// normal run.
TEST(SerialLogAtTheEnd, ChildRunsTheProgramToItsEnd) {
    if (qEnvironmentVariableIsEmpty("QM73_CHILD_RUN"))
        GTEST_SKIP() << "runs only as a child of TheLastLinesOfARunAreWrittenAtItsEnd";
    // Never ended: its folder must outlive the process for the parent to read, and its end
    // would wait for the log itself, before the program's own end had its turn.
    auto* program = new testsupport::ProgramRun;
    const platform::AppPaths& paths = program->rig.folder.paths();
    static std::atomic<bool> closing{false};
    platform::setFileStepWatcher(
        [settings = paths.settingsFile()](FileStep step, const QString& path) {
            return closing && step == FileStep::Write && path.startsWith(settings) ? ENOSPC : 0;
        });
    // Left set to the end of the process: the last lines are slow while the end waits for them.
    platform::setFileStepDelay([log = paths.serialLog()](FileStep step, const QString& path) {
        if (closing && step == FileStep::Write && path == log) QThread::msleep(SlowWriteMs);
    });
    program->whenShown = [program](shell::FrmMain& window) {
        program->rig.dialogs.answers = {platform::MsgAnswer::Yes};
        closing = true;
        window.close();
    };
    // The settings could not be saved: no end as asked.
    EXPECT_EQ(program->run(), 1);
}

// Once the process has ended, its serial log holds the run's lines up to the last one.
TEST(SerialLogAtTheEnd, TheLastLinesOfARunAreWrittenAtItsEnd) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QM73_CHILD_RUN", "1");
    // The child's program folder is made here, for this test to read and remove.
    environment.insert("TMPDIR", temp.path());
    // The marker of this test program's own summary is not the child's to remove.
    environment.remove("TEST_PREMATURE_EXIT_FILE");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SerialLogAtTheEnd.ChildRunsTheProgramToItsEnd"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();

    QStringList logs;
    for (QDirIterator found(temp.path(), {"SerialLog.log"}, QDir::Files,
                            QDirIterator::Subdirectories);
         found.hasNext();)
        logs << found.next();
    ASSERT_EQ(logs.size(), 1) << logs.join(' ').toStdString();
    const QString settings = QFileInfo(logs[0]).dir().filePath("QM73.ini");
    QStringList lines = QString::fromUtf8(testsupport::readFile(logs[0])).split("\r\n");
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_GE(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("Serial Port Standby.")) << lines[0].toStdString();
    // The last line handed on, at the close.
    EXPECT_TRUE(lines.last().endsWith(
        QStringLiteral("<<< Cannot write %1: %2 >>>").arg(settings, qt_error_string(ENOSPC))))
        << lines.join('\n').toStdString();
}
