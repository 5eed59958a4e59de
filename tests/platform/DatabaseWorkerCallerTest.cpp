// Work a thread of the program's own asks of the database thread (a worker: neither the window
// thread nor the database thread itself) runs there while the worker waits, and whatever the
// work raises reaches the worker as its own failure.
#include <gtest/gtest.h>

#include <QString>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseThread.h"
#include "tests/platform/DatabaseFixture.h"

using platform::Database;
using platform::FileStep;

namespace {

// What a worker met when it asked for `work`: the error number it caught (0 for none) and the
// system's number behind a database error.
struct Met {
    int error = 0;
    int systemError = 0;
};

Met onAWorker(const std::function<void()>& work) {
    Met met;
    std::thread worker([&] {
        try {
            work();
        } catch (const platform::DatabaseError& e) {
            met.error = e.number();
            met.systemError = e.systemError();
        } catch (const rt::RuntimeError& e) {
            met.error = e.number();
        }
    });
    worker.join();
    return met;
}

}  // namespace

TEST_F(DatabaseFile, WhatTheDatabaseStepRaisesReachesAWorkerThatAskedForIt) {
    const Database db = Database::open(path());
    db.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 300) "
        "Insert Into Log_head (SeqNo, Names) Select i, printf('%.*c', 200, 'x') From n");
    // Nothing of the file in the engine's memory: a read of it is a read of the disk.
    Database::close(path());
    const Database opened = Database::open(path());
    const struct {
        const char* name;
        std::function<void()> work;
        int error;
        int systemError;
    } cases[] = {
        {"work that raises",
         [] {
             platform::RunOnDatabaseThread(
                 [] { throw rt::RuntimeError(rt::ErrOverflow, QStringLiteral("refused")); });
         },
         rt::ErrOverflow, 0},
        {"a statement the engine refuses",
         [&opened] { opened.exec("Insert Into NoSuchTable (SeqNo) Values (1)"); }, rt::ErrDatabase,
         0},
        {"a read the disk refuses",
         [&opened] {
             platform::setFileStepWatcher([](FileStep step, const QString& at) {
                 return step == FileStep::EngineRead && at.endsWith("QM73.mdb") ? EIO : 0;
             });
             opened.query("Select Count(*) From Log_head Where Names Like '%y%'");
         },
         rt::ErrDatabase, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Met met = onAWorker(c.work);
        platform::setFileStepWatcher({});
        EXPECT_EQ(met.error, c.error);
        EXPECT_EQ(met.systemError, c.systemError);
    }
    // The work ran on the database thread, the worker waiting for it.
    bool onDatabaseThread = false;
    onAWorker([&onDatabaseThread] {
        platform::RunOnDatabaseThread(
            [&onDatabaseThread] { onDatabaseThread = platform::IsDatabaseThread(); });
    });
    EXPECT_TRUE(onDatabaseThread);
    // The database thread goes on with the next work as before.
    EXPECT_EQ(opened.query("Select Count(*) As n From Log_head").longValue(0, "n"), 300);
}
