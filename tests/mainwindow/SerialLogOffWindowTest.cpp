// The serial log never makes the window wait for the disk: its lines, the rotation of the logs
// at the start and the move of a log aside after a download are the log writer's, in their
// order, with the window's events going on; on a slow disk the logs hold what they hold on a
// quick one.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "platform/FileSteps.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/SlowSteps.h"

namespace {

using platform::FileStep;
using testsupport::SlowSteps;

// Every step on a serial log lasts until the window's event loop has gone round; the steps of
// other files (the database's, the trend files') go on meanwhile, as on a disk where the log
// alone is slow.
void slowLogs(std::optional<SlowSteps>& slow) {
    slow.emplace([](FileStep, const QString& path) { return path.contains("SerialLog"); }, 400,
                 std::nullopt, SlowSteps::Others::GoOn);
}

// The serial log's lines as two runs compare: the instrument's clock, which gives the
// computer's time, as "<clock>".
QStringList comparable(const QString& log) {
    static const QRegularExpression clock(QStringLiteral("HC,R,\\d{12}\\[ETX\\]..\\["));
    QStringList lines = testsupport::serialLines(log);
    for (QString& line : lines)
        line.replace(clock, QStringLiteral("HC,R,<clock>["));
    return lines;
}

void expectOffTheWindow(const SlowSteps& slow) {
    EXPECT_EQ(slow.onWindowThread(), 0);
    EXPECT_EQ(slow.windowHeld(), 0);
}

}  // namespace

TEST(SerialLogOffWindow, AConnectAndACompleteDownloadLogTheSameLinesWithoutHoldingTheWindow) {
    const auto run = [](bool slowed) {
        downloadtest::InstrumentWindow w;
        std::optional<SlowSteps> slow;
        if (slowed) slowLogs(slow);
        const qsizetype from = testsupport::serialLines(w.serialLog()).size();
        EXPECT_TRUE(w.connect());
        w.click(0);
        const QStringList lines = comparable(w.serialLog());
        EXPECT_TRUE(
            downloadtest::inOrder(lines, {downloadtest::AllStart, downloadtest::AllFinished}));
        if (slow) {
            // Every line opened and written by the disk layer, none on the window thread.
            EXPECT_GE(slow->steps(), 2 * (lines.size() - from));
            expectOffTheWindow(*slow);
        }
        return lines;
    };
    const QStringList quick = run(false);
    EXPECT_EQ(run(true), quick);
}

TEST(SerialLogOffWindow, TheStartRotatesTheLogsOffTheWindowThreadBeforeTheFirstLine) {
    // SerialLog.log, 1, 8 and 9 of earlier runs.
    const auto prepare = [](testsupport::WindowRig& rig) {
        for (int n : {0, 1, 8, 9})
            testsupport::writeFile(QDir(rig.folder.path())
                                       .filePath(n == 0 ? QStringLiteral("SerialLog.log")
                                                        : QStringLiteral("SerialLog%1.log").arg(n)),
                                   QByteArray("run ") + QByteArray::number(n));
        testsupport::writeFile(rig.folder.paths().settingsFile(), "Serial Log File\tON\r\n");
    };
    std::optional<SlowSteps> slow;
    slowLogs(slow);
    startuptest::StartedWindow s(prepare);
    const QByteArray current = s.log();
    EXPECT_TRUE(current.contains("Serial Port Standby. Date = "));
    EXPECT_FALSE(current.contains("run "));
    EXPECT_EQ(s.log("SerialLog1.log"), "run 0");
    EXPECT_EQ(s.log("SerialLog2.log"), "run 1");
    EXPECT_EQ(s.log("SerialLog9.log"), "run 8");
    // The oldest log gives its name to the next, the others move up, then the lines of the run.
    const std::vector<FileStep> kinds = slow->kinds();
    ASSERT_GE(kinds.size(), 6u);
    EXPECT_EQ(std::vector<FileStep>(kinds.begin(), kinds.begin() + 6),
              (std::vector<FileStep>{FileStep::Remove, FileStep::Rename, FileStep::Rename,
                                     FileStep::Rename, FileStep::Create, FileStep::Write}));
    expectOffTheWindow(*slow);
    slow.reset();
}

TEST(SerialLogOffWindow, ALogKeptAsideHoldsEveryLineBeforeItsMoveAndNoneAfter) {
    struct Kept {
        QStringList aside, after;
    };
    const auto run = [](bool slowed) {
        testsupport::FakeQM73 fake = testsupport::FakeQM73::Typical();
        fake.powerEvents.push_back({"241399", "250000", true});  // no such date
        downloadtest::ReadWindow w(fake);
        w.window->downloads->now = [] {
            return rt::OleDate::fromDateTime(QDateTime(QDate(2026, 12, 10), QTime(16, 5, 7)));
        };
        std::optional<SlowSteps> slow;
        if (slowed) slowLogs(slow);
        w.click(6);
        w.window->uclVY5103.AddLog("after the move");
        const QStringList after = comparable(w.serialLog());
        const QString kept =
            w.rig.folder.paths().errorLogsFolder() + "/SerialLog_20261210_160507.log";
        Kept logs{comparable(QString::fromUtf8(testsupport::readFile(kept))), after};
        // The download's lines to its last, the decoders' note among them.
        EXPECT_FALSE(logs.aside.isEmpty());
        EXPECT_EQ(logs.aside.filter("<<< improper date in SetDataF0() >>>").size(), 1);
        if (!logs.aside.isEmpty()) {
            EXPECT_EQ(logs.aside.last(), downloadtest::kinds()[4].serialFinished);
        }
        EXPECT_EQ(logs.after, QStringList{"after the move"});
        if (slow) {
            const std::vector<FileStep> kinds = slow->kinds();
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), FileStep::Rename), 1);
            expectOffTheWindow(*slow);
        }
        return logs;
    };
    const Kept quick = run(false), slowed = run(true);
    EXPECT_EQ(slowed.aside, quick.aside);
    EXPECT_EQ(slowed.after, quick.after);
}
