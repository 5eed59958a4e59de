// The communication log is written by its one writer, off the threads that log: in the order
// handed on, every step through the disk layer; a line that cannot be written is told once and
// stops nothing; a link that leads nowhere gets nothing; a hung disk holds no more than the
// queue's bound, and each file tells how many of its lines were not kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/LogWriter.h"
#include "core/SerialLog.h"
#include "platform/Disk.h"
#include "platform/FileSteps.h"
#include "tests/support/Files.h"
#include "tests/support/HeldDisk.h"

namespace {

using platform::FileStep;

// The program's warnings about the communication log, from whichever thread tells them.
class LogWarnings {
  public:
    LogWarnings() {
        self() = this;
        previous_ = qInstallMessageHandler(&LogWarnings::handler);
    }
    ~LogWarnings() {
        qInstallMessageHandler(previous_);
        self() = nullptr;
    }
    LogWarnings(const LogWarnings&) = delete;
    LogWarnings& operator=(const LogWarnings&) = delete;

    QStringList told() const {
        const std::lock_guard<std::mutex> held(lock_);
        return told_;
    }

  private:
    static LogWarnings*& self() {
        static LogWarnings* one = nullptr;
        return one;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (LogWarnings* one = self(); one && text.startsWith("Communication log: ")) {
            const std::lock_guard<std::mutex> held(one->lock_);
            one->told_ << text;
            return;
        }
        if (self() && self()->previous_) self()->previous_(type, context, text);
    }

    mutable std::mutex lock_;
    QStringList told_;
    QtMessageHandler previous_ = nullptr;
};

// The steps taken on paths of the folder, with the threads that took them; `refuse` fails the
// writes while it is set.
struct WatchedSteps {
    explicit WatchedSteps(const QString& folder) {
        platform::setFileStepWatcher([this, folder](FileStep step, const QString& path) {
            if (!path.startsWith(folder)) return 0;
            const std::lock_guard<std::mutex> held(lock);
            steps.push_back(step);
            threads.insert(std::this_thread::get_id());
            return step == FileStep::Write && refuse ? EIO : 0;
        });
    }
    ~WatchedSteps() { platform::setFileStepWatcher({}); }
    WatchedSteps(const WatchedSteps&) = delete;
    WatchedSteps& operator=(const WatchedSteps&) = delete;

    std::mutex lock;
    std::vector<FileStep> steps;
    std::set<std::thread::id> threads;
    std::atomic<bool> refuse{false};
};

QStringList linesOf(const QString& path) {
    QStringList lines = QString::fromUtf8(testsupport::readFile(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(SerialLogWriter, LinesFromSeveralThreadsKeepTheirOrderAndAreWrittenOffThoseThreads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SerialLog.log");
    WatchedSteps watched(dir.path());
    constexpr int Threads = 4, Lines = 150;
    std::set<std::thread::id> callers = {std::this_thread::get_id()};
    std::mutex callersLock;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            {
                const std::lock_guard<std::mutex> held(callersLock);
                callers.insert(std::this_thread::get_id());
            }
            for (int n = 0; n < Lines; ++n)
                core::AppendRawLogLine(path, QStringLiteral("thread %1 line %2").arg(t).arg(n));
        });
    for (std::thread& thread : threads)
        thread.join();
    core::FlushLog();

    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), Threads * Lines);
    std::vector<int> next(Threads, 0);
    for (const QString& line : lines) {
        const QStringList words = line.split(' ');
        ASSERT_EQ(words.size(), 4) << line.toStdString();
        const int t = words[1].toInt();
        EXPECT_EQ(words[3].toInt(), next[t]++) << line.toStdString();
    }
    // Each line opened for appending and written whole, by the writer alone.
    const std::lock_guard<std::mutex> held(watched.lock);
    EXPECT_EQ(std::count(watched.steps.begin(), watched.steps.end(), FileStep::Create),
              Threads * Lines);
    EXPECT_EQ(std::count(watched.steps.begin(), watched.steps.end(), FileStep::Write),
              Threads * Lines);
    for (const std::thread::id& caller : callers)
        EXPECT_EQ(watched.threads.count(caller), 0u);
}

TEST(SerialLogWriter, AJobRunsBetweenTheLinesHandedOnBeforeAndAfterIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SerialLog.log");
    const QString moved = dir.filePath("SerialLog1.log");
    for (int n = 0; n < 50; ++n)
        core::AppendLogLine(path, QStringLiteral("before %1").arg(n));
    std::thread::id jobThread;
    core::QueueLogJob([&] {
        jobThread = std::this_thread::get_id();
        platform::RenameFile(path, moved);
    });
    core::AppendLogLine(path, "after");
    core::FlushLog();

    const QStringList before = linesOf(moved), after = linesOf(path);
    ASSERT_EQ(before.size(), 50);
    EXPECT_TRUE(before.last().endsWith(" before 49"));
    ASSERT_EQ(after.size(), 1);
    // The time the line was handed on, then the text.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d after$").match(after[0]).hasMatch())
        << after[0].toStdString();
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

TEST(SerialLogWriter, ARefusedWriteIsToldOnceUntilTheLogIsWrittenAgainAndTheLinesAfterGoOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SerialLog.log");
    WatchedSteps watched(dir.path());
    LogWarnings warnings;
    const struct {
        const char* line;
        bool refused;
        int toldSoFar;
    } steps[] = {
        {"first", true, 1},  {"second", true, 1}, {"third", false, 1},
        {"fourth", true, 2}, {"fifth", false, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        watched.refuse = step.refused;
        EXPECT_NO_THROW(core::AppendRawLogLine(path, step.line));
        core::FlushLog();
        EXPECT_EQ(warnings.told().size(), step.toldSoFar);
    }
    EXPECT_EQ(linesOf(path), (QStringList{"third", "fifth"}));
    for (const QString& told : warnings.told()) {
        EXPECT_TRUE(told.contains(path)) << told.toStdString();
        EXPECT_TRUE(told.contains(qt_error_string(EIO))) << told.toStdString();
    }
}

TEST(SerialLogWriter, ALinkIsWrittenWhereItLeadsAndOneThatLeadsNowhereGetsNothing) {
    const struct {
        const char* what;
        bool targetThere;
    } cases[] = {{"a link to a file", true}, {"a link whose target is missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("SerialLog.log");
        const QString target = dir.filePath("away/SerialLog.log");
        if (c.targetThere) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath("away")));
            testsupport::writeFile(target, "kept\r\n");
        }
        ASSERT_TRUE(QFile::link(target, path));
        LogWarnings warnings;
        EXPECT_NO_THROW(core::AppendRawLogLine(path, "line"));
        core::FlushLog();
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
        if (c.targetThere) {
            EXPECT_EQ(linesOf(target), (QStringList{"kept", "line"}));
            EXPECT_TRUE(warnings.told().isEmpty());
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("away")));
            ASSERT_EQ(warnings.told().size(), 1);
            EXPECT_TRUE(warnings.told()[0].contains("which is not there"));
        }
    }
}

namespace {

// The first line where two files differ, or nothing when they are the same.
std::string firstDifference(const QStringList& file, const QStringList& expected) {
    for (qsizetype n = 0; n < std::max(file.size(), expected.size()); ++n) {
        const QString is = n < file.size() ? file[n] : "(no line)";
        const QString was = n < expected.size() ? expected[n] : "(no line)";
        if (is != was)
            return QStringLiteral("line %1 of %2: \"%3\", expected \"%4\" (of %5)")
                .arg(n + 1)
                .arg(file.size())
                .arg(is.left(60), was.left(60))
                .arg(expected.size())
                .toStdString();
    }
    return {};
}

// A line of the file's own that tells how many lines were lost in its place.
QString lostLine(qsizetype lines) {
    return QStringLiteral(
               "<<< %1 lines of this log were not kept: the disk did not take them in "
               "time >>>")
        .arg(lines);
}

}  // namespace

TEST(SerialLogWriter, BeyondTheBoundALineIsCountedNotKeptAndEachFileTellsItsLossInItsPlace) {
    QTemporaryDir dir;
    const QString log = dir.filePath("SerialLog.log"), other = dir.filePath("Other.log");
    const QString moved = dir.filePath("SerialLog1.log");
    core::LogWriter& writer = core::LogWriter::instance();
    // Lines of 1000 bytes each (CR LF included), one in four to the other file.
    constexpr int Before = 7000, After = 500;
    static_assert(Before * 1000 > core::LogWriter::QueueBoundBytes * 3 / 2);
    const auto line = [](const char* name, int n) {
        return QStringLiteral("%1 %2 ").arg(name).arg(n).leftJustified(998, '.');
    };
    const auto pathOf = [&](int n) { return n % 4 == 3 ? other : log; };
    qsizetype mostQueued = 0;
    {
        testsupport::HeldDisk held(dir.path());
        core::AppendRawLogLine(log, "held");
        held.waitTillReached();
        for (int n = 0; n < Before; ++n) {
            core::AppendRawLogLine(pathOf(n), line("before", n));
            mostQueued = std::max(mostQueued, writer.queuedBytes());
        }
        core::QueueLogJob([&] { platform::RenameFile(log, moved); });
        for (int n = 0; n < After; ++n) {
            core::AppendRawLogLine(log, line("after", n));
            mostQueued = std::max(mostQueued, writer.queuedBytes());
        }
    }
    core::FlushLog();
    EXPECT_LE(mostQueued, core::LogWriter::QueueBoundBytes);

    // The lines kept are the first ones handed on, in both files; each file's lost ones are
    // told in it, after them: before the job for those handed on before it.
    const QStringList movedLines = linesOf(moved), otherLines = linesOf(other);
    const qsizetype kept = movedLines.size() - 2 + otherLines.size() - 1;
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, Before);
    EXPECT_LE(kept * 1000, core::LogWriter::QueueBoundBytes);
    QStringList expectedMoved = {"held"}, expectedOther;
    qsizetype lostMoved = 0, lostOther = 0;
    for (int n = 0; n < Before; ++n) {
        const bool toOther = pathOf(n) == other;
        if (n < kept)
            (toOther ? expectedOther : expectedMoved) << line("before", n);
        else
            ++(toOther ? lostOther : lostMoved);
    }
    const QRegularExpression timed("^\\d\\d:\\d\\d:\\d\\d ");
    const struct {
        const char* what;
        QStringList file;
        QStringList expected;
        qsizetype lost;
    } files[] = {
        {"the log moved aside by the job", movedLines, expectedMoved, lostMoved},
        {"the other file", otherLines, expectedOther, lostOther},
        {"the log begun after the job", linesOf(log), {}, After},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        ASSERT_FALSE(f.file.isEmpty());
        QString told = f.file.last();
        EXPECT_TRUE(timed.match(told).hasMatch()) << told.left(80).toStdString();
        told.remove(timed);
        EXPECT_EQ(told, lostLine(f.lost));
        EXPECT_EQ(firstDifference(f.file.mid(0, f.file.size() - 1), f.expected), "");
    }
    // Once the disk has taken what was kept, nothing stays counted as queued, and the lines
    // handed on from then on are kept again.
    EXPECT_EQ(writer.queuedBytes(), 0);
    core::AppendRawLogLine(other, "kept again");
    core::FlushLog();
    EXPECT_TRUE(linesOf(other).last().endsWith("kept again"));
}
