// A file object is made and ended off the window thread, its making's failure raised; one
// left without its end is ended in the background, never waited for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <stdexcept>

#include "platform/FileReplacement.h"
#include "platform/FileSteps.h"
#include "platform/OffWindowFile.h"
#include "tests/support/SlowSteps.h"

using platform::FileStep;
using platform::OffWindowFile;
using platform::OwnTemporaryFile;

// On a disk where each step lasts until the window's event loop has gone round, the making of
// the file (what a killed writer left removed first) and its end (the file removed) are taken
// off the window thread, the window's events going on.
TEST(OffWindowFile, ItIsMadeAndEndedOffTheWindowThread) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job"));
    QFile left(path + QStringLiteral(".~QM73-Killed"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    testsupport::SlowSteps slow([](FileStep, const QString&) { return true; }, 400);
    OffWindowFile<OwnTemporaryFile> file;
    file.make(path, mode_t(0600));
    ASSERT_TRUE(file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QFileInfo(file->path()).fileName()}));
    file.end();
    EXPECT_FALSE(file);
    EXPECT_EQ(slow.kinds(),
              (std::vector<FileStep>{FileStep::Lock, FileStep::Remove, FileStep::Create,
                                     FileStep::Lock, FileStep::Remove}));
    EXPECT_EQ(slow.onWindowThread(), 0);
    EXPECT_EQ(slow.windowHeld(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A file that cannot be made raises the system's reason with its number, and nothing is held.
TEST(OffWindowFile, AFileThatCannotBeMadeRaisesTheReason) {
    QTemporaryDir dir;
    platform::setFileStepWatcher(
        [](FileStep step, const QString&) { return step == FileStep::Create ? EACCES : 0; });
    OffWindowFile<OwnTemporaryFile> file;
    try {
        file.make(dir.filePath(QStringLiteral("job")), mode_t(0600));
        ADD_FAILURE() << "made";
    } catch (const platform::FileStepError& e) {
        EXPECT_EQ(e.systemError(), EACCES);
        EXPECT_TRUE(e.description().contains(qt_error_string(EACCES))) << e.what();
    }
    platform::setFileStepWatcher({});
    EXPECT_FALSE(file);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A holder that a failure unwinds past hands its file to a thread of its own and does not
// wait: the removal, held back until the unwinding is over, is taken off the window thread
// after it.
TEST(OffWindowFile, OneLeftWithoutItsEndIsEndedInTheBackground) {
    QTemporaryDir dir;
    std::atomic<bool> unwound{false}, seenUnwound{false}, onWindowThread{false};
    std::atomic<int> removals{0};
    platform::setFileStepWatcher([&](FileStep step, const QString&) {
        if (step != FileStep::Remove) return 0;
        ++removals;
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        const QDeadlineTimer deadline(5000);
        while (!unwound && !deadline.hasExpired())
            QThread::msleep(1);
        seenUnwound = unwound.load();
        return 0;
    });
    QString made;
    try {
        OffWindowFile<OwnTemporaryFile> file;
        file.make(dir.filePath(QStringLiteral("job")), mode_t(0600));
        made = file->path();
        throw std::runtime_error("the job failed");
    } catch (const std::runtime_error&) {
        unwound = true;
    }
    const QDeadlineTimer deadline(5000);
    while (QFileInfo::exists(made) && !deadline.hasExpired())
        QThread::msleep(1);
    platform::setFileStepWatcher({});
    ASSERT_FALSE(made.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(seenUnwound);
    EXPECT_FALSE(onWindowThread);
}
