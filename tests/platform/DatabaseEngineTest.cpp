// The engine as the program sets it up: no change syncs on the window thread, and a COMMIT is
// on the disk through the system's sync of the log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <functional>

#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/RealSyncs.h"

using platform::Database;
using platform::Transaction;

namespace {

// Rows enough to outgrow the engine's page cache (about 2 MB): 5000 of 1.2 kB each.
const char* const ManyLargeRows =
    "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 5000) "
    "Insert Into Log_head (SeqNo, Names) Select i, hex(zeroblob(600)) From n";

// The syncs of the database's files, by the thread they were taken on.
struct SyncThreads {
    std::atomic<int> onWindowThread{0};
    std::atomic<int> elsewhere{0};
    SyncThreads() {
        platform::setFileStepWatcher([this](platform::FileStep step, const QString&) {
            if (step == platform::FileStep::SyncFile || step == platform::FileStep::SyncFolder)
                ++(QThread::currentThread() == QCoreApplication::instance()->thread()
                       ? onWindowThread
                       : elsewhere);
            return 0;
        });
    }
    ~SyncThreads() { platform::setFileStepWatcher({}); }
};

}  // namespace

TEST_F(DatabaseFile, NoChangeSyncsOnTheWindowThread) {
    // A slow disk holds up whatever thread syncs: a change is synced by its COMMIT, off the
    // window thread, whether it runs inside a transaction or alone, however large it is.
    const struct {
        const char* name;
        const char* before;  // what the table holds first
        std::function<void(const Database&)> change;
        int rowsAfter;
    } cases[] = {
        {"a row added outside a transaction", nullptr,
         [](const Database& db) { db.exec("Insert Into Log_head (SeqNo) Values (?)", {7}); }, 1},
        {"rows changed outside a transaction", ManyLargeRows,
         [](const Database& db) { db.exec("Update Log_head Set Gas1Full = 1.5"); }, 5000},
        {"rows deleted outside a transaction", ManyLargeRows,
         [](const Database& db) { db.exec("Delete From Log_head Where SeqNo % 2 = 0"); }, 2500},
        {"rows past the page cache added outside a transaction", nullptr,
         [](const Database& db) { db.exec(ManyLargeRows); }, 5000},
        {"rows past the page cache added in a transaction", nullptr,
         [](const Database& db) {
             Transaction t(db);
             db.exec(ManyLargeRows);
             t.commit();
         },
         5000},
        {"rows past the page cache deleted in a transaction", ManyLargeRows,
         [](const Database& db) {
             Transaction t(db);
             db.exec("Update Log_head Set Gas1Full = 2.5");
             db.exec("Delete From Log_head Where SeqNo > 2000");
             t.commit();
         },
         2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Database::open(path()).exec("Delete From Log_head");
        if (c.before) Database::open(path()).exec(c.before);
        // A start opens the file anew: its log begins empty, and its first write is synced.
        Database::close(path());
        const Database db = Database::open(path());
        {
            SyncThreads syncs;
            c.change(db);
            EXPECT_EQ(syncs.onWindowThread, 0);
            EXPECT_GT(syncs.elsewhere, 0);
        }
        // What was changed is stored, once the file is opened anew as well.
        EXPECT_EQ(db.query("Select Count(*) As n From Log_head").longValue(0, "n"), c.rowsAfter);
        Database::close(path());
        EXPECT_EQ(
            Database::open(path()).query("Select Count(*) As n From Log_head").longValue(0, "n"),
            c.rowsAfter);
    }
}

// The disk's own syncs: a COMMIT is on the disk when the log's file was synced by the system.
TEST_F(DatabaseFile, ACommitReachesTheDiskThroughTheSystemsSyncOfTheLog) {
    const Database db = Database::open(path());
    testsupport::RealSyncs syncs;
    {
        Transaction t(db);
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        t.commit();
    }
    EXPECT_GE(syncs.count(path() + "-wal"), 1) << syncs.paths().join('\n').toStdString();
}
