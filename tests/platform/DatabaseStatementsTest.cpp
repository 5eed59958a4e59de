// A statement waits for another program's lock in slices, the window's events going through,
// and fails once the wait is up; any other error is told at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/database/Database.h"
#include "platform/database/DatabaseStatements.h"
#include "runtime/RuntimeError.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/OtherConnection.h"

using platform::Database;
using platform::Transaction;
using testsupport::OtherConnection;

TEST_F(DatabaseFile, ALockedDatabaseIsWaitedForWhileEventsGoThrough) {
    const QStringList writeLock = {"Begin Immediate"};
    const QStringList readLock = {"Begin", "Select Count(*) From Log_head"};
    const QStringList exclusiveLock = {"Begin Exclusive"};
    // Each case takes the other program's lock through `lock` where it says. With the log (the
    // program's own mode) only another writer holds a write; a reader holds neither a COMMIT
    // nor a read. With a rollback journal a reader holds the COMMIT and a writer the reads.
    const struct {
        const char* name;
        const char* journal;
        QStringList held;
        std::function<void(const Database& db, const std::function<void()>& lock)> work;
        int rows;
        bool waits;
    } cases[] = {
        {"a write", "log", writeLock,
         [](const Database& db, const auto& lock) {
             lock();
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {1});
         },
         1, true},
        {"a transaction's start", "log", writeLock,
         [](const Database& db, const auto& lock) {
             lock();
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {1});
             t.commit();
         },
         1, true},
        {"a commit beside a reader", "log", readLock,
         [](const Database& db, const auto& lock) {
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {1});
             lock();
             t.commit();
         },
         1, false},
        {"a read beside a writer", "log", exclusiveLock,
         [](const Database& db, const auto& lock) {
             lock();
             EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 0);
         },
         0, false},
        {"a write", "rollback", writeLock,
         [](const Database& db, const auto& lock) {
             lock();
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {1});
         },
         1, true},
        // A reader keeps the commit from writing the file.
        {"a commit", "rollback", readLock,
         [](const Database& db, const auto& lock) {
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (?)", {1});
             lock();
             t.commit();
         },
         1, true},
        {"a read", "rollback", exclusiveLock,
         [](const Database& db, const auto& lock) {
             lock();
             EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 0);
         },
         0, true},
        {"a probe", "rollback", exclusiveLock,
         [](const Database& db, const auto& lock) {
             lock();
             EXPECT_TRUE(db.probe("Select count(*) From Log_head"));
         },
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + c.journal + ")");
        const Database db = openIn(c.journal);
        db.exec("Delete From Log_head");
        OtherConnection other(path());
        CountingWaiter waiter;
        QObject context;
        c.work(db, [&] {
            ASSERT_TRUE(other.run(c.held)) << other.lastError().toStdString();
            // The other program lets go once the waiting statement lets events through.
            QMetaObject::invokeMethod(
                &context, [&] { other.release(); }, Qt::QueuedConnection);
        });
        if (c.waits) {
            EXPECT_GT(waiter.retries, 0);
        }
        EXPECT_EQ(db.query("Select * From Log_head").rowCount(), c.rows);
        Database::close(path());
    }
}

TEST_F(DatabaseFile, ALockLetGoWithinTheWaitLetsTheWorkThrough) {
    // The wait for another program's lock is about 5 s: a lock let go after a second and a
    // half is waited out, for a statement and for a COMMIT alike (a COMMIT waits only with a
    // rollback journal).
    const struct {
        const char* name;
        const char* journal;
        QStringList held;
        std::function<void(const Database& db, const std::function<void()>& lock)> work;
    } cases[] = {
        {"a write",
         "log",
         {"Begin Immediate"},
         [](const Database& db, const auto& lock) {
             lock();
             db.exec("Insert Into Log_head (SeqNo) Values (1)");
         }},
        {"a commit",
         "rollback",
         {"Begin", "Select Count(*) From Log_head"},
         [](const Database& db, const auto& lock) {
             Transaction t(db);
             db.exec("Insert Into Log_head (SeqNo) Values (1)");
             lock();
             t.commit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Database db = openIn(c.journal);
        db.exec("Delete From Log_head");
        OtherConnection other(path());
        QElapsedTimer held;
        c.work(db, [&] {
            ASSERT_TRUE(other.run(c.held)) << other.lastError().toStdString();
            held.start();
            QTimer::singleShot(1500, [&] { other.release(); });
        });
        EXPECT_GE(held.elapsed(), 1400);
        EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 1);
        Database::close(path());
    }
}

TEST_F(DatabaseFile, ALockHeldPastTheWaitFailsTheStatement) {
    const Database db = Database::open(path());
    OtherConnection other(path());
    ASSERT_TRUE(other.run("Begin Immediate")) << other.lastError().toStdString();
    CountingWaiter waiter;
    try {
        db.exec("Insert Into Log_head (SeqNo) Values (1)");
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrDatabase);
        EXPECT_TRUE(e.description().contains("database is locked"));
        EXPECT_TRUE(e.description().contains("Insert Into Log_head"));
    }
    EXPECT_GT(waiter.retries, 1);
    other.release();
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 0);
}

TEST_F(DatabaseFile, AnErrorOtherThanALockIsNotWaitedFor) {
    const Database db = Database::open(path());
    db.exec("Insert Into Log_head (SeqNo) Values (1)");
    // Each fails at its first attempt: none waits out the lock's wait (about 5 s), though the
    // window's events go through while each runs on the database thread.
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(errorOf([&] { db.exec("Insert Into Log_head (SeqNo) Values (1)"); }),
              rt::ErrDatabase);
    EXPECT_EQ(errorOf([&] { db.query("Select Nothing From Log_head"); }), rt::ErrDatabase);
    EXPECT_FALSE(db.probe("Select count(*) From SensorHistory"));
    EXPECT_LT(took.elapsed(), platform::LockWaitMs / 2);
}

TEST_F(DatabaseFile, ProbeTellsMissingObjects) {
    const Database db = Database::open(path());
    EXPECT_TRUE(db.probe("Select count(*) From Log_head"));
    EXPECT_FALSE(db.probe("Select count(*) From SensorHistory"));
    EXPECT_FALSE(db.probe("Select Gas1SensorNo From Log_head "));
}
