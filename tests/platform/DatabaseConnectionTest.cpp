// A database is opened only when it is one of this program's, never created by an open; its rows
// can be read off the window thread on a connection of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include "platform/database/Database.h"
#include "runtime/RuntimeError.h"
#include "tests/platform/DatabaseFixture.h"
#include "tests/support/TempProgramFolder.h"

using platform::Database;
using platform::Transaction;

// A query read off the window thread, on a connection of its own, gives the rows and values
// query() gives, in either journal mode; it declines while this program's transaction is open
// (whose rows only its own connection sees), and what the reader raises reaches the caller.
TEST_F(DatabaseFile, RowsReadOffTheWindowThreadAreTheRowsOfTheQuery) {
    for (const char* journal : {"log", "journal"}) {
        SCOPED_TRACE(journal);
        const Database db = openIn(journal);
        db.exec("Delete From Log_head");
        db.exec(
            "Insert Into Log_head (SeqNo, Names, Dates, Gas1Full, Gas1Enable) Values "
            "(3, 'a', '2024-05-31 10:00:00', 12.5, 1), (1, 'd', Null, 5, 0), "
            "(4294967296, ' b ', 'x', 'y', Null), (2, Null, '1999-01-01', 1e300, 1)");
        const QString sql = "Select * From Log_head Order By Names Desc";
        const auto all = [](const platform::ResultSet& r) {
            QStringList cells = r.columns();
            for (int row = 0; row < r.rowCount(); ++row)
                for (int col = 0; col < r.columnCount(); ++col) {
                    const QVariant v = r.value(row, col);
                    cells << QString::fromLatin1(v.typeName()) + ":" + v.toString() +
                                 (v.isNull() ? ":null" : "");
                }
            return cells;
        };
        const QStringList expected = all(db.query(sql));
        ASSERT_EQ(expected.size(), 5 + 4 * 5);
        QStringList got;
        bool offThread = false;
        EXPECT_TRUE(db.readOffWindowThread(sql, [&](const platform::ResultSet& rows) {
            offThread = QThread::currentThread() != qApp->thread();
            got = all(rows);
        }));
        EXPECT_TRUE(offThread);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(errorOf([&] {
                      db.readOffWindowThread(sql, [](const platform::ResultSet&) {
                          throw rt::RuntimeError(rt::ErrOverflow);
                      });
                  }),
                  rt::ErrOverflow);
        EXPECT_FALSE(db.readOffWindowThread("Select Nothing From Log_head",
                                            [](const platform::ResultSet&) {}));
        {
            Transaction transaction(db);
            db.exec("Insert Into Log_head (SeqNo, Names) Values (9, 'z')");
            bool used = false;
            EXPECT_FALSE(
                db.readOffWindowThread(sql, [&](const platform::ResultSet&) { used = true; }));
            EXPECT_FALSE(used);
        }
        Database::close(path());
    }
}

TEST(Database, OpeningNeverCreatesAFile) {
    testsupport::TempProgramFolder folder;
    const QString path = folder.paths().database();
    EXPECT_EQ(errorOf([&] { Database::open(path); }), rt::ErrFileNotFound);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(Database, ForeignFileIsNotADatabaseOfThisProgram) {
    testsupport::TempProgramFolder folder;
    const QString path = folder.paths().database();
    for (const QByteArray& content :
         {QByteArray("Standard Jet DB\0\0\0 garbage", 25), QByteArray()}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            Database::open(path);
            FAIL();
        } catch (const rt::RuntimeError& e) {
            EXPECT_TRUE(e.description().contains("not a database of this program"));
        }
        QFile check(path);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), content);  // left as it was
    }
}
