/*
 * Builds a real database and five other kinds of entry in a temporary program folder, then checks
 * each path and compares the state and reason found with those expected. Every check runs under a
 * FifoRescue made on that same path, and the test fails if its finish() reports that the check
 * waited.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include "platform/database/Database.h"
#include "tests/support/FifoRescue.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/TempProgramFolder.h"

using platform::Database;

// What stands at the database's place, told apart without changing it: a file this user may not
// read is a matter of its permissions, never damage; a FIFO is looked at without waiting on it.
TEST(DatabaseFileCheck, PermissionsAndSpecialFilesAreToldApartFromDamage) {
    testsupport::TempProgramFolder folder;
    const QString ours = folder.path() + "/ours.mdb";
    {
        const Database db = Database::create(ours);
        db.exec("Create Table Log_head (SeqNo Integer Primary Key)");
        Database::close(ours);
    }
    const QString locked = folder.path() + "/locked.mdb";
    ASSERT_TRUE(QFile::copy(ours, locked));
    // An empty permission set leaves this copy of a valid database readable by no one, so only its
    // permissions can set it apart from ours.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const QString fifo = folder.path() + "/fifo.mdb";
    // Opening a FIFO for reading blocks until a writer opens it, which is what the rescue around
    // each check guards against.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = folder.path() + "/text.mdb";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A line of text has no database header, so it must come out as NotDatabase, like the
        // FIFO.
        f.write("Serial No.,User ID\r\n");
    }
    const struct {
        const char* what;
        QString path;
        platform::DatabaseFile state;
        QString reason;
    } cases[] = {
        {"ours", ours, platform::DatabaseFile::Ours, ""},
        {"no permission", locked, platform::DatabaseFile::NoPermission, "Permission denied"},
        {"a FIFO", fifo, platform::DatabaseFile::NotDatabase, ""},
        {"text", text, platform::DatabaseFile::NotDatabase, ""},
        {"a folder", folder.path(), platform::DatabaseFile::Folder, ""},
        {"nothing", folder.path() + "/none.mdb", platform::DatabaseFile::Missing, ""},
    };
    const testsupport::FilePermissionsEnforced asAnyUser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FifoRescue rescue(c.path);
        const platform::DatabaseFileCheck check = platform::CheckDatabaseFile(c.path);
        EXPECT_FALSE(rescue.finish()) << "the check waited on the file";
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.reason, c.reason);
    }
}
