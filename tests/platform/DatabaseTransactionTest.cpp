// A transaction belongs to the code that began it: work from a handler inside one of its
// waits, or while its COMMIT runs, is refused and never joined; a change outside a
// transaction is a transaction of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileSteps.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "runtime/RuntimeError.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/SlowSteps.h"

using platform::Database;
using platform::Transaction;

namespace {

// What became of work run from the window's events while a COMMIT waited for its sync.
struct WorkDuringACommit {
    bool worked = false;
    std::optional<platform::DatabaseError::Kind> refused;
    QString reason;
};

// Stores row 1 in a transaction of `db` whose COMMIT's sync lasts until `work`, started from
// the window's events, has run (5 s at most).
WorkDuringACommit runDuringACommit(const Database& db, const std::function<void()>& work) {
    WorkDuringACommit done;
    std::atomic<bool> worked{false};
    // The timer is the call's own: if the COMMIT did not wait for it, it goes with the call
    // rather than firing into the next one with what has gone.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        try {
            work();
        } catch (const platform::DatabaseError& e) {
            done.refused = e.kind();
            done.reason = e.description();
        }
        worked = true;
    });
    {
        Transaction t(db);
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        platform::setFileStepWatcher([&](platform::FileStep step, const QString&) {
            QElapsedTimer waited;
            waited.start();
            while (step == platform::FileStep::SyncFile && !worked && !waited.hasExpired(5000))
                QThread::msleep(1);
            return 0;
        });
        timer.start(0);
        t.commit();
        platform::setFileStepWatcher({});
    }
    done.worked = worked;
    return done;
}

}  // namespace

TEST_F(DatabaseFile, WorkAskedFromInsideACommitWaitIsRefusedNeverJoined) {
    // While the COMMIT of a store runs off the window thread (its sync on a slow disk), the
    // window's events go on; work they start is refused with a clear reason, and nothing of it
    // joins the store.
    const Database db = Database::open(path());
    const struct {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"a statement", [&] { db.exec("Insert Into Log_head (SeqNo) Values (2)"); }},
        {"a deletion", [&] { db.exec("Delete From Log_head"); }},
        {"a transaction of its own",
         [&] {
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (3)");
             t.commit();
         }},
        {"a read", [&] { db.query("Select * From Log_head"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("Delete From Log_head");
        const WorkDuringACommit done = runDuringACommit(db, c.work);
        const std::optional<platform::DatabaseError::Kind>& refused = done.refused;
        const QString& reason = done.reason;
        EXPECT_TRUE(done.worked);
        EXPECT_EQ(refused, platform::DatabaseError::Kind::Busy);
        EXPECT_TRUE(reason.contains("store that has not ended")) << reason.toStdString();
        const platform::ResultSet rows = db.query("Select SeqNo From Log_head");
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.longValue(0, "SeqNo"), 1);
    }
}

TEST_F(DatabaseFile, WorkFromAnyWaitOfAStoreBeforeItsCommitIsRefusedNeverJoined) {
    // Work a handler runs from a wait of the store, or from a box the store asks in, is not the
    // store's, wherever the store itself began: at the event loop's level or from a handler
    // inside a wait.
    const Database db = Database::open(path());
    const struct {
        const char* name;
        std::function<void(const std::function<void()>& work)> waitInStore;
    } waits[] = {
        {"a wait for a state",
         [](const std::function<void()>& work) {
             bool ran = false;
             QTimer::singleShot(0, [&] {
                 work();
                 ran = true;
             });
             platform::WaitWhile([&] { return !ran; });
         }},
        {"a box's own loop",
         [](const std::function<void()>& work) {
             QTimer::singleShot(10, [work] {
                 work();
                 if (QWidget* box = QApplication::activeModalWidget()) box->close();
             });
             QDialog box;
             box.setModal(true);
             box.exec();
         }},
    };
    for (const auto& wait : waits)
        for (const bool storeInsideAWait : {false, true}) {
            SCOPED_TRACE(std::string(wait.name) + (storeInsideAWait ? ", inside a wait" : ""));
            db.exec("Delete From Log_head");
            std::optional<platform::DatabaseError::Kind> refused;
            bool stored = false;
            const auto store = [&] {
                Transaction t(db);
                db.exec("Insert Into Log_head (SeqNo) Values (1)");
                wait.waitInStore([&] {
                    try {
                        db.exec("Insert Into Log_head (SeqNo) Values (2)");
                    } catch (const platform::DatabaseError& e) {
                        refused = e.kind();
                    }
                });
                // The store's own statements after the wait are still its own.
                db.exec("Insert Into Log_head (SeqNo) Values (3)");
                t.commit();
                stored = true;
            };
            if (storeInsideAWait) {
                QTimer::singleShot(0, store);
                platform::WaitWhile([&] { return !stored; });
            } else {
                store();
            }
            EXPECT_TRUE(stored);
            EXPECT_EQ(refused, platform::DatabaseError::Kind::Busy);
            const platform::ResultSet rows = db.query("Select SeqNo From Log_head Order By SeqNo");
            ASSERT_EQ(rows.rowCount(), 2);
            EXPECT_EQ(rows.longValue(0, "SeqNo"), 1);
            EXPECT_EQ(rows.longValue(1, "SeqNo"), 3);
        }
}

TEST_F(DatabaseFile, AStatementOfTheStoreItselfStillRunsInsideItsTransaction) {
    // The code that began the transaction runs its statements whatever handle it uses, and a
    // statement between two waits of the window is still its own.
    const Database db = Database::open(path());
    Transaction t(db);
    db.exec("Insert Into Log_head (SeqNo) Values (1)");
    platform::WaitWhile([n = 0]() mutable { return ++n < 3; });
    Database::open(path()).exec("Insert Into Log_head (SeqNo) Values (2)");
    t.commit();
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 2);
}

TEST_F(DatabaseFile, TransactionRollsBackWithoutCommit) {
    const Database db = Database::open(path());
    try {
        Transaction t(db);
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        db.exec("Insert Into Log_head (SeqNo) Values (1)");  // duplicate key
        t.commit();
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrDatabase);
        EXPECT_TRUE(e.description().contains("Insert Into Log_head"));
    }
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 0);
    {
        Transaction t(db);
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        t.commit();
    }
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 1);
}

// A COMMIT on a slow disk, its own step included, is taken off the window thread, whose events
// go on; the row is stored once it returns.
TEST_F(DatabaseFile, ACommitOnASlowDiskNeverHoldsTheWindow) {
    const Database db = Database::open(path());
    const testsupport::SlowSteps slow(
        [](platform::FileStep step, const QString&) { return step == platform::FileStep::Commit; },
        400);
    {
        Transaction t(db);
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        t.commit();
    }
    EXPECT_EQ(slow.steps(), 1);
    EXPECT_EQ(slow.onWindowThread(), 0);
    EXPECT_EQ(slow.windowHeld(), 0);
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 1);
}

TEST_F(DatabaseFile, AFailedStatementOutsideATransactionChangesNothing) {
    // The statement runs inside a transaction of its own: what it did before it failed is
    // rolled back whole, and the next statement is not joined to anything.
    const Database db = Database::open(path());
    db.exec("Insert Into Log_head (SeqNo) Values (2)");
    EXPECT_EQ(errorOf([&] { db.exec("Insert Into Log_head (SeqNo) Select 1 Union All Select 2"); }),
              rt::ErrDatabase);
    db.exec("Insert Into Log_head (SeqNo) Values (3)");
    Database::close(path());
    const platform::ResultSet rows =
        Database::open(path()).query("Select SeqNo From Log_head Order By SeqNo");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.longValue(0, "SeqNo"), 2);
    EXPECT_EQ(rows.longValue(1, "SeqNo"), 3);
}

TEST_F(DatabaseFile, WorkAskedWhileAStatementIsCommittedIsRefused) {
    // The COMMIT of a statement outside a transaction waits as a store's does: a handler run
    // from that wait finds the connection taken, never a transaction to join.
    const Database db = Database::open(path());
    std::optional<platform::DatabaseError::Kind> refused;
    std::atomic<bool> worked{false};
    QTimer work;
    work.setSingleShot(true);
    QObject::connect(&work, &QTimer::timeout, [&] {
        try {
            db.exec("Insert Into Log_head (SeqNo) Values (2)");
        } catch (const platform::DatabaseError& e) {
            refused = e.kind();
        }
        worked = true;
    });
    platform::setFileStepWatcher([&](platform::FileStep step, const QString&) {
        QElapsedTimer waited;
        waited.start();
        while (step == platform::FileStep::SyncFile && !worked && !waited.hasExpired(5000))
            QThread::msleep(1);
        return 0;
    });
    work.start(0);
    db.exec("Insert Into Log_head (SeqNo) Values (1)");
    platform::setFileStepWatcher({});
    EXPECT_TRUE(worked);
    EXPECT_EQ(refused, platform::DatabaseError::Kind::Busy);
    const platform::ResultSet rows = db.query("Select SeqNo From Log_head");
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.longValue(0, "SeqNo"), 1);
}

// A close asked while a COMMIT runs (from a handler of its wait) is refused, and the file keeps
// its one connection: it is neither left open beside a second one nor lost. The end's close of
// every connection raises that refusal, so that the end tells the database was not closed.
TEST_F(DatabaseFile, ACloseAskedDuringACommitIsRefusedAndTheConnectionStays) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> close;
    } cases[] = {
        {"the close of its file", [](const QString& path) { Database::close(path); }},
        {"the end's close of every file", [](const QString&) { Database::closeAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Database db = Database::open(path());
        db.exec("Delete From Log_head");
        const WorkDuringACommit done = runDuringACommit(db, [this, &c] { c.close(path()); });
        ASSERT_TRUE(done.worked);
        EXPECT_EQ(done.refused, platform::DatabaseError::Kind::Busy);
        EXPECT_EQ(Database::open(path()).connectionName(), db.connectionName());
        db.exec("Insert Into Log_head (SeqNo) Values (2)");
        EXPECT_EQ(Database::open(path()).query("Select SeqNo From Log_head").rowCount(), 2);
        // Once the COMMIT has ended, the close goes through.
        c.close(path());
        EXPECT_NE(Database::open(path()).connectionName(), db.connectionName());
    }
}

// A COMMIT that another program's reader keeps from ending, past the wait for it, fails and
// leaves the transaction open to the engine: it is rolled back, so that the next store of the
// same connection goes through while the failed store's row is nowhere.
TEST_F(DatabaseFile, AFailedCommitIsRolledBackAndTheNextStoreGoesThrough) {
    const struct {
        const char* name;
        std::function<void(const Database& db, int seqNo)> store;
    } stores[] = {
        {"in a transaction",
         [](const Database& db, int seqNo) {
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {seqNo});
             t.commit();
         }},
        {"a statement alone",
         [](const Database& db, int seqNo) {
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {seqNo});
         }},
    };
    for (const auto& s : stores) {
        SCOPED_TRACE(s.name);
        openKeepingTheJournal().exec("Delete From Log_head");
        const Database db = openKeepingTheJournal();
        {
            testsupport::OtherConnection reader(path());
            ASSERT_TRUE(reader.run({"Begin", "Select Count(*) From Log_head"}))
                << reader.lastError().toStdString();
            std::optional<platform::DatabaseError::Kind> failed;
            try {
                s.store(db, 1);
            } catch (const platform::DatabaseError& e) {
                failed = e.kind();
            }
            EXPECT_EQ(failed, platform::DatabaseError::Kind::Locked);
            reader.release();
        }
        s.store(db, 2);
        EXPECT_EQ(Database::open(path()).connectionName(), db.connectionName());
        const platform::ResultSet rows = db.query("Select SeqNo From Log_head");
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.longValue(0, "SeqNo"), 2);
    }
}
