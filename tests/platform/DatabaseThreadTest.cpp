// Every step of the database runs on a thread of its own: the window thread waits for it with
// its events going on, and a wait that lasts is told to the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/FileSteps.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseFileCheck.h"
#include "platform/database/DatabaseThread.h"
#include "platform/database/NewDatabaseFile.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/SlowSteps.h"

using platform::Database;
using platform::FileStep;
using platform::Transaction;

namespace {

bool ofTheDatabase(FileStep, const QString& path) {
    return path.contains(QLatin1String("QM73.mdb")) || path.contains(QLatin1String("new.mdb"));
}

}  // namespace

// Each step of each kind of work (the open of a connection, a transaction, a read, a read row by
// row, a probe, the close, a new database made whole) is taken off the window thread, and the
// window's events go on while it lasts.
TEST_F(DatabaseFile, EveryStepIsTakenOffTheWindowThreadWhileTheWindowsEventsGoOn) {
    Database::close(path());
    std::vector<FileStep> kinds;
    {
        testsupport::SlowSteps slow(ofTheDatabase, 2000);
        const Database db = Database::open(path());
        {
            Transaction t(db);
            db.exec("Insert Into Log_head (SeqNo, Names) Values (1, 'a')");
            db.exec("Insert Into Log_head (SeqNo, Names) Values (2, 'b')");
            t.commit();
        }
        db.exec("Update Log_head Set Names='c' Where SeqNo=1");
        EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 2);
        int rows = 0;
        db.forEachRow("Select * From Log_head", {}, false, [&](const platform::ResultSet&) {
            // Handed on where they were asked for.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++rows;
        });
        EXPECT_EQ(rows, 2);
        EXPECT_TRUE(db.probe("Select count(*) From Log_head"));
        EXPECT_EQ(db.MaxSeq("Log_head"), 3);
        Database::close(path());
        platform::CreateWholeDatabase(folder.path() + "/new.mdb",
                                      {"Create Table Log_head (SeqNo Integer)"});
        EXPECT_EQ(platform::CheckDatabaseFile(path()).state, platform::DatabaseFile::Ours);
        Database::close(folder.path() + "/new.mdb");
        kinds = slow.kinds();
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
    }
    // The engine's own steps are among them: its opens, reads and writes.
    for (const FileStep kind : {FileStep::EngineOpen, FileStep::EngineRead, FileStep::EngineWrite,
                                FileStep::SyncFile, FileStep::Commit})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end())
            << static_cast<int>(kind);
}

// The open of a connection on a slow disk: the window thread goes on with its events until it
// has opened; a wait longer than a moment is told to the window as it begins and as it ends.
TEST_F(DatabaseFile, AnOpenOnASlowDiskLetsTheWindowGoOnAndIsToldWhenItLasts) {
    Database::close(path());
    std::vector<bool> told;
    platform::setLongWaitObserver([&told](bool begins) { told.push_back(begins); });
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    platform::setFileStepDelay([](FileStep step, const QString& at) {
        if (step == FileStep::EngineOpen && at.endsWith("QM73.mdb"))
            QThread::msleep(platform::LongWaitMs + 200);
    });
    const Database db = Database::open(path());
    platform::setFileStepDelay({});
    platform::setLongWaitObserver({});
    EXPECT_GT(ticks.load(), 10);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(db.query("Select * From Log_head").rowCount(), 0);
}

// Work asked on the database thread itself runs at once (a store's statements inside its own
// work), and what work raises reaches the one who asked for it, from whichever thread.
TEST(DatabaseThread, WorkInsideWorkRunsAtOnceAndItsFailureReachesTheCaller) {
    bool inner = false, outerOnIt = false;
    platform::RunOnDatabaseThread([&] {
        outerOnIt = platform::IsDatabaseThread();
        platform::RunOnDatabaseThread([&] { inner = platform::IsDatabaseThread(); });
    });
    EXPECT_TRUE(outerOnIt);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(platform::IsDatabaseThread());
    EXPECT_EQ(errorOf([] {
                  platform::RunOnDatabaseThread(
                      [] { throw rt::RuntimeError(rt::ErrDatabase, QStringLiteral("refused")); });
              }),
              rt::ErrDatabase);
    // Asked from a thread that is neither the window's nor the database's, too.
    int fromAnother = 0;
    std::thread([&fromAnother] {
        fromAnother = errorOf([] {
            platform::RunOnDatabaseThread(
                [] { throw rt::RuntimeError(rt::ErrDatabase, QStringLiteral("refused")); });
        });
    }).join();
    EXPECT_EQ(fromAnother, rt::ErrDatabase);
    EXPECT_EQ(platform::OnDatabaseThread([] { return 42; }), 42);
}
