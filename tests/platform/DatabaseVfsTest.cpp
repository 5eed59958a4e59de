// The engine's own steps on the database's files pass the file-step watcher: among them the
// growth of the log's index (the -shm file beside the database), which the engine makes as its
// log grows past what the index's first part holds, on the database thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/OtherConnection.h"

using platform::Database;
using platform::FileStep;
using platform::Transaction;

namespace {

// The engine's steps on the index of the log, with whether each was taken on the window thread;
// a write (its growth) is refused with `refusal` while that is set.
struct IndexSteps {
    explicit IndexSteps(const QString& index) {
        platform::setFileStepWatcher([this, index](FileStep step, const QString& at) {
            if (at != index) return 0;
            const std::lock_guard<std::mutex> held(lock);
            steps.push_back(step);
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++onWindowThread;
            return step == FileStep::EngineWrite ? refusal.load() : 0;
        });
    }
    ~IndexSteps() { platform::setFileStepWatcher({}); }
    IndexSteps(const IndexSteps&) = delete;
    IndexSteps& operator=(const IndexSteps&) = delete;

    int count(FileStep kind) {
        const std::lock_guard<std::mutex> held(lock);
        return int(std::count(steps.begin(), steps.end(), kind));
    }

    std::mutex lock;
    std::vector<FileStep> steps;
    int onWindowThread = 0;
    std::atomic<int> refusal{0};
};

// The first part of the log's index holds the places of about 4,000 pages of the log: one
// transaction that writes a row a page (of 512 bytes) for more rows than that grows it.
constexpr int RowsPastTheIndexsFirstPart = 4500;

void storeOneRowAPage(const Database& db, int rows) {
    Transaction t(db);
    db.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < ?) "
        "Insert Into Log_head (SeqNo, Names) Select i, printf('%.*c', 400, 'x') From n",
        {rows});
    t.commit();
}

}  // namespace

class LogIndex : public DatabaseFile {
  protected:
    void SetUp() override {
        DatabaseFile::SetUp();
        // Small pages, so that a log past the index's first part stays small.
        Database::close(path());
        testsupport::OtherConnection other(path());
        ASSERT_TRUE(other.run({"PRAGMA journal_mode=DELETE", "PRAGMA page_size=512", "VACUUM"}))
            << other.lastError().toStdString();
    }
    QString index() const { return path() + "-shm"; }
};

// The index is opened and grown as the log is first used, and grown again as the log outgrows
// it: each a step the watcher sees, off the window thread; a growth the disk refuses fails the
// store, which keeps nothing of it.
TEST_F(LogIndex, ItsGrowthAsTheLogGrowsIsAStepTheWatcherSees) {
    for (const int refused : {0, ENOSPC}) {
        SCOPED_TRACE(refused);
        Database::close(path());
        IndexSteps steps(index());
        const Database db = Database::open(path());
        ASSERT_EQ(db.query("PRAGMA page_size").longValue(0, 0), 512);
        // A small store: the index is made and given its first part.
        storeOneRowAPage(db, 10);
        EXPECT_EQ(steps.count(FileStep::EngineOpen), 1);
        const int grown = steps.count(FileStep::EngineWrite);
        EXPECT_GE(grown, 1);
        db.exec("Delete From Log_head");

        steps.refusal = refused;
        const int error = errorOf([&] { storeOneRowAPage(db, RowsPastTheIndexsFirstPart); });
        steps.refusal = 0;
        EXPECT_GT(steps.count(FileStep::EngineWrite), grown);
        EXPECT_EQ(steps.onWindowThread, 0);
        const int stored = db.query("Select Count(*) From Log_head").longValue(0, 0);
        if (refused) {
            EXPECT_EQ(error, rt::ErrDatabase);
            EXPECT_EQ(stored, 0);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(stored, RowsPastTheIndexsFirstPart);
        }
        db.exec("Delete From Log_head");
    }
}
