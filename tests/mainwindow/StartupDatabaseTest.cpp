#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "core/Schema.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/database/Database.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/FifoRescue.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserWords.h"

// The database at the window's start: made at the first, brought up to date at the others, and
// what the start tells of one it cannot use (not ours, locked, damaged, not to be read).

using namespace startuptest;

// ---- the database at the start ---------------------------------------------------------------

TEST(Startup, FreshFolderGetsItsDataFolderAndDatabaseAndTheSensorColumnsNextTime) {
    StartedWindow s;
    EXPECT_TRUE(QDir(s.file("Data")).exists());
    const QString db = s.file("QM73.mdb");
    const QStringList tables = tablesOf(db);
    EXPECT_EQ(tables.size(), 10) << tables.join(",").toStdString();
    for (const char* table :
         {"Log_Head", "Interval_Data", "Interval_Event", "Alarm_Data", "cHistory", "cLatestHist",
          "Alarm_Event", "Trouble_Event", "Power_Event", "SensorHistory"})
        EXPECT_TRUE(tables.contains(table, Qt::CaseInsensitive)) << table;
    EXPECT_FALSE(hasColumn(db, "cHistory", "Gas1SensorNo"));
    platform::Database::close(db);

    // The next start upgrades the database it finds.
    s.window.reset();
    s.start();
    for (int gas = 1; gas <= 5; ++gas)
        EXPECT_TRUE(hasColumn(db, "cHistory", QStringLiteral("Gas%1SensorNo").arg(gas)));
    platform::Database::close(db);
}

TEST(Startup, AnOlderDatabaseGetsTheSensorHistory) {
    StartedWindow s([](WindowRig& rig) {
        const QString db = rig.folder.paths().database();
        core::CreateDatabase(db);
        platform::Database::open(db).exec("Drop Table SensorHistory");
        platform::Database::close(db);
        ASSERT_FALSE(tablesOf(db).contains("SensorHistory"));
        platform::Database::close(db);
    });
    EXPECT_TRUE(tablesOf(s.file("QM73.mdb")).contains("SensorHistory"));
    platform::Database::close(s.file("QM73.mdb"));
}

// A table of the program's own that the database lacks is made as the schema makes it; a
// column it lacks is told in red, by its table and its name, and left missing: no stored row
// changes.
TEST(Startup, AMissingTableIsMadeAndAMissingColumnIsToldInRed) {
    QString path;
    QStringList rowsBefore;
    const auto rowsOf = [](const QString& db) {
        QStringList rows;
        for (const char* table : {"Log_Head", "Trouble_Event", "cHistory"}) {
            const platform::ResultSet r = platform::Database::open(db).query(
                QStringLiteral("Select * From %1 Order By SeqNo").arg(table));
            for (int row = 0; row < r.rowCount(); ++row) {
                QStringList values;
                for (const QString& column : r.columns())
                    if (!column.endsWith("SensorNo")) values << r.text(row, column, "<null>");
                rows << values.join('|');
            }
        }
        return rows;
    };
    StartedWindow s([&](WindowRig& rig) {
        path = rig.folder.paths().database();
        core::CreateDatabase(path);
        const platform::Database db = platform::Database::open(path);
        db.exec("Insert Into Log_Head (SeqNo, Names, Types) Values (7, 'iv01', 1)");
        db.exec("Insert Into Trouble_Event (SeqNo, RelNo, GasName) Values (3, 7, 'CO')");
        db.exec("Insert Into cHistory (SeqNo, RelNo) Values (4, 7)");
        for (const char* statement : {"Drop Table Interval_Event", "Drop Table Alarm_Data",
                                      "Alter Table Log_Head Drop Column Gas5Mode",
                                      "Alter Table Log_Head Drop Column Gas5Twa",
                                      "Alter Table Trouble_Event Drop Column NowCl"})
            db.exec(statement);
        rowsBefore = rowsOf(path);
        platform::Database::close(path);
    });
    // The tables, as the schema makes them.
    const platform::ResultSet made = platform::Database::open(path).query(
        "Select name, sql From sqlite_master Where type = "
        "'table' And name In ('Interval_Event', "
        "'Alarm_Data') Order By name");
    ASSERT_EQ(made.rowCount(), 2);
    // The engine keeps the statement's text, its first words in capitals.
    QStringList statements = core::CreateTableStatements();
    statements.replaceInStrings("Create Table ", "CREATE TABLE ");
    EXPECT_TRUE(statements.contains(made.text(0, "sql") + ";"))
        << made.text(0, "sql").toStdString();
    EXPECT_TRUE(statements.contains(made.text(1, "sql") + ";"))
        << made.text(1, "sql").toStdString();
    // The columns, told and still missing; the rows as they were.
    using Lines = std::vector<std::pair<QString, int32_t>>;
    Lines red;
    for (const auto& line : s.statusLines())
        if (line.second == ColorStatusFailed && line.first.contains(" lacks part of"))
            red.push_back(line);
    // In the user's words: which stored data, and what to do; the table's and its columns'
    // names are in the serial log.
    const QString toDo =
        ". It is left as it is; those stored data cannot be read or saved whole. Put back a sound "
        "copy of the database, or move it elsewhere so that the next start makes a new, empty "
        "one.";
    EXPECT_EQ(red, (Lines{{"The database " + path +
                               " lacks part of what it keeps of the list of downloads" + toDo,
                           ColorStatusFailed},
                          {"The database " + path +
                               " lacks part of what it keeps of the trouble events" + toDo,
                           ColorStatusFailed}}));
    for (const auto& line : red)
        testsupport::ExpectUserWords(line.first);
    const QString log = s.log();
    EXPECT_TRUE(log.contains("Log_head") && log.contains("Gas5TWA, Gas5Mode")) << log.toStdString();
    EXPECT_TRUE(log.contains("Trouble_Event") && log.contains("NowCl"));
    EXPECT_FALSE(hasColumn(path, "Log_Head", "Gas5Mode"));
    EXPECT_FALSE(hasColumn(path, "Trouble_Event", "NowCl"));
    EXPECT_EQ(rowsOf(path), rowsBefore);
    platform::Database::close(path);
}

TEST(Startup, AnOlderDatabaseGetsItsIndexesUnlessItTakesNoWrite) {
    // Every row of the tables with downloads in them, as text.
    const auto rowsOf = [](const platform::Database& db) {
        QStringList out;
        for (const QString& table : QStringList{"Log_Head"} + core::DetailTables()) {
            const platform::ResultSet rows =
                db.query(QStringLiteral("Select * From %1 Order By SeqNo").arg(table));
            for (int row = 0; row < rows.rowCount(); ++row)
                for (const QString& column : rows.columns())
                    out << table + "." + column + "=" + rows.text(row, column, "<null>");
        }
        return out;
    };
    const auto indexes = [](const platform::Database& db) {
        return db
            .query(
                "Select name From sqlite_master Where type = 'index' And name Not Like "
                "'sqlite_%'")
            .rowCount();
    };
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "read only");
        QStringList before;
        StartedWindow s([&](WindowRig& rig) {
            const QString path = rig.folder.paths().database();
            core::CreateDatabase(path);
            const platform::Database db = platform::Database::open(path);
            core::UpgradeDatabase(db);  // the tables and columns of today, without the indexes
            for (const QString& table : core::DetailTables()) {
                db.exec(QStringLiteral("Drop Index %1_RelNo").arg(table));
                db.exec(QStringLiteral("Insert Into %1 (RelNo) Values (1)").arg(table));
            }
            db.exec(
                "Insert Into Log_Head (SeqNo, Names, Types, Dates) Values (1, 'iv31130509_SN1', "
                "1, '2024-05-31 13:05:09')");
            before = rowsOf(db);
            ASSERT_EQ(indexes(db), 0);
            // The window goes on with this connection, which refuses any write.
            if (!writable) db.exec("PRAGMA query_only = 1");
        });
        const platform::Database db = platform::Database::open(s.file("QM73.mdb"));
        EXPECT_EQ(rowsOf(db), before);
        EXPECT_EQ(indexes(db), writable ? core::DetailTables().size() : 0);
        // Nothing is told: the database is used as it is.
        for (const auto& [line, colour] : s.statusLines())
            EXPECT_FALSE(line.contains("database", Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_EQ(s.shownPages(), std::vector<int>{0});
        s.window.reset();
        platform::Database::close(s.file("QM73.mdb"));
    }
}

// ---- a database the start cannot use ---------------------------------------------------------

TEST(Startup, ADatabaseFileThatIsNotOursIsToldInRedAndLeftAsItIs) {
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString told;  // after the file's path
    } cases[] = {
        {"text", [](const QString& path) { writeFile(path, "Serial No.,User ID\r\nA1,U1\r\n"); },
         " is not a database of this program. It is left unchanged; stored data cannot be read or "
         "saved. Move it elsewhere: the next start then makes a new, empty database in its "
         "place."},
        {"empty", [](const QString& path) { writeFile(path, ""); },
         " is not a database of this program. It is left unchanged; stored data cannot be read or "
         "saved. Move it elsewhere: the next start then makes a new, empty database in its "
         "place."},
        {"damaged",
         [](const QString& path) {
             core::CreateDatabase(path);
             platform::Database::close(path);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(100));  // the first page's header: what the tables are
             f.write(QByteArray(8, '\xff'));
         },
         " is damaged (the details are in the serial log). It is left unchanged; stored data "
         "cannot be read or saved. Put back a sound copy of the database, or move it elsewhere: "
         "the next start then makes a new, empty database in its place."},
        {"folder",
         [](const QString& path) {
             QDir().mkpath(path);
             writeFile(path + "/inside.txt", "kept");
         },
         " is a folder, not a file. It is left unchanged; stored data cannot be read or saved. "
         "Move it elsewhere: the next start then makes a new, empty database in its place."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray before;
        QString path;
        StartedWindow s([&](WindowRig& rig) {
            path = rig.folder.paths().database();
            c.make(path);
            before = readFile(path) + readFile(path + "/inside.txt");
        });
        const auto lines = s.statusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().first, "The database " + path + c.told);
        EXPECT_EQ(lines.front().second, ColorStatusFailed);
        s.window.reset();
        EXPECT_EQ(readFile(path) + readFile(path + "/inside.txt"), before);
        EXPECT_EQ(QFileInfo(path).isDir(), QString(c.what) == "folder");
        platform::Database::close(path);
    }
    // How the lines of a damaged database and a folder show on the Download page, in both
    // languages.
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : {cases[2], cases[3]}) {
            StartedWindow s([&](WindowRig& rig) { c.make(rig.folder.paths().database()); });
            s.window->resize(1024, 720);
            settle();
            testsupport::savePicture(*s.window, QStringLiteral("frmMain-startup-database-%1-%2")
                                                    .arg(QLatin1String(c.what), suffix));
            platform::Database::close(s.file("QM73.mdb"));
        }
    }
}

TEST(Startup, ADatabaseLockedByAnotherProgramIsToldAsLockedAndUsedOnceItIsLetGo) {
    // Another program holds the whole file, its readers shut out too, while the program starts.
    std::unique_ptr<testsupport::OtherConnection> other;
    QString path;
    StartedWindow s([&](WindowRig& rig) {
        path = rig.folder.paths().database();
        core::CreateDatabase(path);
        platform::Database::close(path);
        other = std::make_unique<testsupport::OtherConnection>(path);
        ASSERT_TRUE(other->holdWhole()) << other->lastError().toStdString();
    });
    const auto lines = s.statusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(
        lines.front().first.startsWith("The database " + path + " is locked by another program ("))
        << lines.front().first.toStdString();
    EXPECT_EQ(lines.front().second, ColorStatusFailed);
    for (const auto& [line, colour] : lines)
        EXPECT_FALSE(line.contains("damaged")) << line.toStdString();
    // Once the other program lets go, the next action uses the database, without a restart.
    other->release();
    other.reset();
    s.window->cmdInst[2]->click();
    settle();
    EXPECT_TRUE(s.rig.dialogs.messages.empty());
    platform::Database::open(path).exec(
        "Insert Into Log_Head (SeqNo, Names, Types, Dates) Values (1, 'n', 5, "
        "'2026-05-14 00:00:00')");
    s.window.reset();
    platform::Database::close(path);
}

// A database with all its tables and indexes is not brought up to date: whatever lock another
// program holds at the start, it is told as a lock, with what to do, never as an update that
// could not be made.
TEST(Startup, ALockedDatabaseThatNeedsNoUpdateIsToldAsLocked) {
    const struct {
        const char* name;
        QStringList statements;
    } cases[] = {
        {"the whole file held",
         {"PRAGMA locking_mode=EXCLUSIVE", "Begin Exclusive",
          "Select Count(*) From sqlite_master"}},
        {"a write transaction in the journal's mode",
         {"PRAGMA journal_mode=DELETE", "Begin Exclusive", "Delete From Log_Head"}},
        {"a write transaction with the log", {"Begin Immediate", "Delete From Log_Head"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testsupport::OtherConnection> other;
        QString path;
        StartedWindow s([&](WindowRig& rig) {
            path = rig.folder.paths().database();
            core::CreateDatabase(path);
            platform::Database::close(path);
            other = std::make_unique<testsupport::OtherConnection>(path);
            ASSERT_TRUE(other->run(c.statements)) << other->lastError().toStdString();
        });
        // The lock is told once, in red, with what to do; never as an update not made.
        QStringList locked;
        for (const auto& [line, colour] : s.statusLines()) {
            EXPECT_FALSE(line.contains("could not be brought up to date")) << line.toStdString();
            if (line.contains("locked")) {
                EXPECT_EQ(colour, ColorStatusFailed) << line.toStdString();
                locked << line;
            }
        }
        EXPECT_EQ(locked.size(), 1) << locked.join('\n').toStdString();
        for (const QString& line : locked) {
            EXPECT_TRUE(line.startsWith("The database " + path + " is locked by another program ("))
                << line.toStdString();
            EXPECT_TRUE(line.endsWith("the next action tries again.")) << line.toStdString();
        }
        other->release();
        other.reset();
        s.window.reset();
        platform::Database::close(path);
    }
}

TEST(Startup, AnOlderDatabaseThatAnotherProgramKeepsLockedIsWaitedForOnceAndTold) {
    // Another program keeps the write lock of a database that lacks its indexes: the start
    // waits for it once, about 5 s, not once for each of the eight, and says why the
    // database stays as it is.
    std::unique_ptr<testsupport::OtherConnection> other;
    QString path;
    QElapsedTimer started;
    StartedWindow s([&](WindowRig& rig) {
        path = rig.folder.paths().database();
        core::CreateDatabase(path);
        const platform::Database db = platform::Database::open(path);
        for (const QString& table : core::DetailTables())
            db.exec(QStringLiteral("Drop Index %1_RelNo").arg(table));
        platform::Database::close(path);
        other = std::make_unique<testsupport::OtherConnection>(path);
        ASSERT_TRUE(other->run("Begin Immediate")) << other->lastError().toStdString();
        started.start();
    });
    EXPECT_LT(started.elapsed(), 20000);
    QStringList texts;
    for (const auto& [line, colour] : s.statusLines())
        texts << line;
    EXPECT_TRUE(
        texts.join('\n').contains("The database " + path +
                                  " is locked by another program, so it could not be brought up "
                                  "to date"))
        << texts.join('\n').toStdString();
    other->release();
    other.reset();
    // The next start brings it up to date.
    s.window.reset();
    s.start();
    EXPECT_EQ(platform::Database::open(path)
                  .query("Select name From sqlite_master Where type = 'index' And name Not Like "
                         "'sqlite_%'")
                  .rowCount(),
              core::DetailTables().size());
    s.window.reset();
    platform::Database::close(path);
}

// A sound database this user may not read is told as a matter of its permissions, naming the
// file, never as damage; a FIFO in its place does not hold the start up. Both are left as they
// are.
TEST(Startup, ADatabaseThatMayNotBeReadIsToldAsSuchAndNoFileHoldsTheStartUp) {
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString told;  // after the file's path
    } cases[] = {
        {"no permission",
         [](const QString& path) {
             core::CreateDatabase(path);
             platform::Database::close(path);
             ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
         },
         " may not be read or written by this user (the details are in the serial log). It is "
         "left unchanged; stored data cannot be read or saved until its permissions allow it."},
        {"a FIFO",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         " is not a database of this program. It is left unchanged; stored data cannot be read or "
         "saved. Move it elsewhere: the next start then makes a new, empty database in its "
         "place."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString path;
        // Held to the file's permissions as any user is, also when the tests run as root.
        const testsupport::FilePermissionsEnforced asAnyUser;
        std::unique_ptr<testsupport::FifoRescue> rescue;
        StartedWindow s([&](WindowRig& rig) {
            path = rig.folder.paths().database();
            c.make(path);
            rescue = std::make_unique<testsupport::FifoRescue>(path);
        });
        EXPECT_FALSE(rescue->finish()) << "the start waited on the database file";
        const auto lines = s.statusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().first, "The database " + path + c.told);
        EXPECT_EQ(lines.front().second, ColorStatusFailed);
        s.window.reset();
        platform::Database::close(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // How the line shows on the Download page, in both languages.
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        const testsupport::FilePermissionsEnforced asAnyUser;
        StartedWindow s([&](WindowRig& rig) { cases[0].make(rig.folder.paths().database()); });
        s.window->resize(1024, 720);
        settle();
        testsupport::savePicture(*s.window, QStringLiteral("frmMain-startup-database-permission-") +
                                                QLatin1String(suffix));
        platform::Database::close(s.file("QM73.mdb"));
        QFile::setPermissions(s.file("QM73.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A database this user may only read is told at the start, in red and naming the file: what
// is downloaded cannot be saved in it.
TEST(Startup, ADatabaseThisUserMayOnlyReadIsToldInRed) {
    QString path;
    std::unique_ptr<testsupport::FilePermissionsEnforced> asAnyUser;
    StartedWindow s([&](WindowRig& rig) {
        path = rig.folder.paths().database();
        core::CreateDatabase(path);
        platform::Database::close(path);
        ASSERT_TRUE(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Held to the file's permissions as any user is, also when the tests run as root.
        asAnyUser = std::make_unique<testsupport::FilePermissionsEnforced>();
    });
    asAnyUser.reset();
    const bool readOnly = platform::Database::open(path).readOnly();
    std::vector<std::pair<QString, int32_t>> told;
    for (const auto& line : s.statusLines())
        if (line.first.contains("database", Qt::CaseInsensitive)) told.push_back(line);
    s.window.reset();
    platform::Database::close(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!readOnly) GTEST_SKIP() << "this process writes a file of mode 0444 whatever its mode";
    const std::vector<std::pair<QString, int32_t>> expected = {
        {"The database " + path +
             " may only be read by this user: nothing downloaded, deleted or changed can be saved "
             "in it. Allow this user to write the file and its folder, then start the program "
             "again.",
         ColorStatusFailed}};
    EXPECT_EQ(told, expected);
}

// A first start that cannot make its database says why, in red, and leaves nothing at the
// database's place nor under its temporary name; the next start makes it. What a start cut
// short left under that name goes, and only that.
TEST(Startup, AFirstStartThatCannotMakeTheDatabaseSaysWhyAndTheNextMakesIt) {
    QString path;
    StartedWindow s([&](WindowRig& rig) {
        path = rig.folder.paths().database();
        platform::setFileStepWatcher([path](platform::FileStep step, const QString& at) {
            return step == platform::FileStep::Rename && at == path + ".tmp" ? EACCES : 0;
        });
    });
    platform::setFileStepWatcher({});
    const auto lines = s.statusLines();
    ASSERT_FALSE(lines.empty());
    // The cause in the user's words; the system's, with the program's own step, in the serial
    // log.
    EXPECT_EQ(lines.front().first, "The database " + path +
                                       " could not be made (this user may not read or write it). "
                                       "Stored data cannot be read or saved. Put that right, then "
                                       "start the program again: it makes the database as it "
                                       "starts.");
    EXPECT_TRUE(s.log().contains(("Cannot rename " + path + ".tmp to " + path).toUtf8()));
    EXPECT_EQ(lines.front().second, ColorStatusFailed);
    EXPECT_EQ(QDir(s.rig.folder.path()).entryList({"QM73.mdb*"}, QDir::AllEntries | QDir::System),
              QStringList());

    // The next start, with what a kill left under the temporary name beside the user's own
    // files of such names.
    s.window.reset();
    const QStringList leftovers = {"QM73.mdb.tmp", "QM73.mdb.tmp-wal", "QM73.mdb.tmp-shm",
                                   "QM73.mdb.tmp-journal"};
    const QStringList kept = {"QM73.mdb.tmp2", "QM73.mdb.bak", "QM73.mdb.tmp.old",
                              "Data/QM73.mdb.tmp"};
    for (const QString& name : leftovers + kept)
        writeFile(s.file(name), "what a start cut short left");
    s.start();
    for (const auto& [line, colour] : s.statusLines())
        EXPECT_FALSE(line.contains("database", Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_EQ(platform::CheckDatabaseFile(path).state, platform::DatabaseFile::Ours);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(s.file(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(readFile(s.file(name)), "what a start cut short left") << name.toStdString();
    s.window.reset();
    platform::Database::close(path);
}
