// Each error of the database engine is told to the user by its own cause, in the user's words (a
// disk that failed, a disk or a quota without room, a damaged file, a file that cannot be opened
// or may only be read), never as a refusal without one.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <cerrno>
#include <functional>
#include <optional>

#include <sqlite3.h>

#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/FileSizeLimit.h"

using platform::Cause;
using platform::Database;

namespace {

// The cause of what `f` raises; nullopt when it raises nothing.
std::optional<Cause> causeOfFailure(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return platform::CauseOf(e);
    }
    return std::nullopt;
}

// Stores rows of about 1.2 MB in all, as one statement.
void storeRows(const Database& db) {
    db.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 1000) "
        "Insert Into Log_head (SeqNo, Names) Select i, hex(zeroblob(600)) From n");
}

// Stores rows while the system refuses the syncs of the database's files with `systemError`.
void storeRefusingSyncs(const Database& db, int systemError) {
    platform::setFileStepWatcher([systemError](platform::FileStep step, const QString&) {
        return step == platform::FileStep::SyncFile ? systemError : 0;
    });
    try {
        storeRows(db);
    } catch (...) {
        platform::setFileStepWatcher({});
        throw;
    }
    platform::setFileStepWatcher({});
}

// Writes garbage over the first table's pages of a database whose connection is closed.
void damageTheTable(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    ASSERT_GE(file.size(), 2 * pageSize);
    file.seek(pageSize);
    file.write(QByteArray(int(file.size() - pageSize), '\x5a'));
}

}  // namespace

TEST_F(DatabaseFile, EachErrorTheEngineMeetsOnTheDiskIsToldByItsCause) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> meet;  // raises the engine's error
        Cause cause;
    } cases[] = {
        {"a sync the disk failed",
         [](const QString& path) { storeRefusingSyncs(Database::open(path), EIO); },
         Cause::DiskError},
        {"a sync refused for the user's quota",
         [](const QString& path) { storeRefusingSyncs(Database::open(path), EDQUOT); },
         Cause::NoRoom},
        {"a sync refused for want of room",
         [](const QString& path) { storeRefusingSyncs(Database::open(path), ENOSPC); },
         Cause::NoRoom},
        {"a write past the largest file the system allows",
         [](const QString& path) {
             const Database db = Database::open(path);
             const testsupport::FileSizeLimit limit(QFileInfo(path).size() + 64 * 1024);
             storeRows(db);
         },
         Cause::NoRoom},
        {"a damaged table",
         [](const QString& path) {
             storeRows(Database::open(path));
             Database::close(path);
             damageTheTable(path);
             Database::open(path).query("Select Sum(Length(Names)) As n From Log_head");
         },
         Cause::Damaged},
        {"a file this user may only read",
         [](const QString& path) {
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             const Database db = [&] {
                 const testsupport::FilePermissionsEnforced asAnyUser;
                 return Database::open(path);
             }();
             storeRows(db);
         },
         Cause::Permission},
        {"a folder that is not there",
         [](const QString& path) { Database::create(path + "-missing/qm73.mdb"); },
         Cause::NotThere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a database of its own, opened anew as a start opens it.
        Database::close(path());
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path() + suffix);
        SetUp();
        Database::close(path());
        EXPECT_EQ(causeOfFailure([&] { c.meet(path()); }), c.cause);
        Database::close(path());
    }
}

// The engine's own numbers, the extended ones included, as the driver reports them, with the
// system's number the engine keeps of an I/O error: those no file can be made to give here (a
// read the disk failed, a disk without room) among them.
TEST(DatabaseCauses, EachNumberOfTheEngineIsToldByItsCause) {
    const struct {
        int engineCode;
        int systemError;
        Cause cause;
    } cases[] = {
        {SQLITE_IOERR, EIO, Cause::DiskError},
        {SQLITE_IOERR_READ, EIO, Cause::DiskError},
        {SQLITE_IOERR_SHORT_READ, 0, Cause::DiskError},
        {SQLITE_IOERR_WRITE, EIO, Cause::DiskError},
        {SQLITE_IOERR_FSYNC, EIO, Cause::DiskError},
        {SQLITE_IOERR_WRITE, EDQUOT, Cause::NoRoom},
        {SQLITE_IOERR_FSYNC, ENOSPC, Cause::NoRoom},
        {SQLITE_FULL, 0, Cause::NoRoom},
        {SQLITE_CORRUPT, 0, Cause::Damaged},
        {SQLITE_CORRUPT_INDEX, 0, Cause::Damaged},
        {SQLITE_NOTADB, 0, Cause::Damaged},
        {SQLITE_CANTOPEN, ENOENT, Cause::NotThere},
        {SQLITE_PERM, 0, Cause::Permission},
        {SQLITE_READONLY, 0, Cause::Permission},
        {SQLITE_READONLY_DBMOVED, 0, Cause::Permission},
        {SQLITE_READONLY_DIRECTORY, 0, Cause::Permission},
        {SQLITE_AUTH, 0, Cause::Permission},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "engine " << c.engineCode << ", system " << c.systemError);
        const QSqlError error(QStringLiteral("driver"),
                              QString::fromUtf8(sqlite3_errstr(c.engineCode)),
                              QSqlError::StatementError, QString::number(c.engineCode));
        const std::optional<Cause> cause = causeOfFailure([&] {
            platform::RaiseEngineError("/data/qm73.mdb", "Select 1", error, c.systemError);
        });
        EXPECT_EQ(cause, c.cause);
    }
}
