// The close of a connection copies its log into the database file off the window thread, and the
// connection takes no more work once its close has begun: what is asked of it meanwhile is
// refused, and a handle opened anew has a connection of its own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/SlowSteps.h"

using platform::Database;
using platform::FileStep;

namespace {

// Whether a step's path is the database file itself (not its log).
bool isTheFile(const QString& stepPath, const QString& database) {
    return QFileInfo(stepPath).fileName() == QFileInfo(database).fileName();
}

}  // namespace

// The copy of the log into the file syncs the file: on a slow disk that sync holds whatever
// thread takes it, never the window's.
TEST_F(DatabaseFile, TheClosesCopyOfTheLogRunsOffTheWindowThread) {
    Database::open(path()).exec("Insert Into Log_head (SeqNo) Values (1)");
    {
        const testsupport::SlowSteps slow(
            [this](FileStep step, const QString& at) {
                return step == FileStep::SyncFile && isTheFile(at, path());
            },
            400);
        Database::close(path());
        EXPECT_GE(slow.steps(), 1) << "the log was not copied into the file";
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
    }
    EXPECT_EQ(Database::open(path()).query("Select * From Log_head").rowCount(), 1);
}

// Work asked from the window's events while the close copies the log (its sync of the file made
// to last until the work has run) never runs on the closing connection.
TEST_F(DatabaseFile, WorkAskedWhileAConnectionClosesNeverRunsOnIt) {
    const struct {
        const char* name;
        std::function<Database(const Database& closing)> handle;
        bool refused;  // refused; else run on a connection of its own
    } cases[] = {
        {"a handle of the closing connection", [](const Database& closing) { return closing; },
         true},
        {"a handle opened anew", [this](const Database&) { return Database::open(path()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Database closing = Database::open(path());
        closing.exec("Delete From Log_head");
        std::atomic<bool> worked{false};
        std::optional<platform::DatabaseError::Kind> refused;
        QString ranOn;
        QTimer work;
        work.setSingleShot(true);
        QObject::connect(&work, &QTimer::timeout, [&] {
            try {
                const Database db = c.handle(closing);
                db.exec("Insert Into Log_head (SeqNo) Values (2)");
                ranOn = db.connectionName();
            } catch (const platform::DatabaseError& e) {
                refused = e.kind();
            }
            worked = true;
        });
        // The delay, unlike the watcher, holds no other thread's step: a connection opened
        // anew stores meanwhile.
        platform::setFileStepDelay([&](FileStep step, const QString& at) {
            QElapsedTimer waited;
            waited.start();
            while (step == FileStep::SyncFile && isTheFile(at, path()) && !worked &&
                   !waited.hasExpired(5000))
                QThread::msleep(1);
        });
        work.start(0);
        Database::close(path());
        platform::setFileStepDelay({});
        ASSERT_TRUE(worked);
        if (c.refused) {
            EXPECT_EQ(refused, platform::DatabaseError::Kind::Busy);
        } else {
            EXPECT_EQ(refused, std::nullopt);
            EXPECT_NE(ranOn, closing.connectionName());
        }
        Database::close(path());
        EXPECT_EQ(Database::open(path()).query("Select * From Log_head").rowCount(),
                  c.refused ? 0 : 1);
    }
}
