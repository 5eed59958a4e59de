// The database at the start, and what the start tells of a file it cannot use: a file of the
// database's name that is not ours is never replaced, a lock is told as one, and a table that
// lost columns is told, never mended: the user decides what becomes of it.
#include "mainwindow/shell/StartupDatabase.h"

#include <QFileInfo>
#include <optional>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/SerialLog.h"
#include "platform/Causes.h"
#include "platform/FileReplacement.h"
#include "platform/TableWords.h"
#include "platform/database/Database.h"

namespace shell {

namespace {

enum DatabaseText : int {
    TextDatabaseNotOurs = 5496,
    TextDatabaseFolder = 5497,
    TextDatabaseDamaged = 5498,
    TextDatabaseLocked = 5481,
    TextDatabaseNotUpdated = 5482,
    TextDatabaseColumns = 5846,
    TextDatabasePermission = 5847,
    TextLinkLeadsNowhere = 5880,
    TextDatabaseReadOnly = 5882,
    TextDatabaseNotMade = 5885,
    TextDatabaseNotMadeNoRoom = 5986,
};

// The engine's own words of a database error, with the statement it ran, go to the serial log;
// the user reads where to find them.
QString toldInSerialLog(const rt::RuntimeError& error) {
    core::LogDetail(error.description());
    return platform::DetailsInSerialLogText();
}

void createDatabase(const QString& path, const TellFailure& tell) {
    try {
        core::CreateDatabase(path);
    } catch (const rt::RuntimeError& e) {
        core::LogDetail(e.description());
        // A disk without room is told with what to do about it: nothing else works on it.
        const platform::Cause cause = platform::CauseOf(e, path);
        tell(cause == platform::Cause::NoRoom
                 ? platform::LoadResText(TextDatabaseNotMadeNoRoom, {path})
                 : platform::LoadResText(TextDatabaseNotMade, {path, platform::CauseText(cause)}));
        throw;
    }
}

void upgradeDatabase(const QString& path, const TellFailure& tell) {
    std::optional<platform::Database> db;
    try {
        db = platform::Database::open(path);
    } catch (const rt::RuntimeError& e) {
        // A file of that name that is not our database is never replaced: it is told, as
        // is one that another program keeps locked, which the next action tries again.
        TellUnusableDatabase(path, e, tell);
        throw;
    }
    // Opened for reading alone, it stays so for the run: nothing downloaded can be saved.
    if (db->readOnly()) tell(platform::LoadResText(TextDatabaseReadOnly, {path}));
    try {
        core::UpgradeDatabase(*db);
    } catch (const core::UpdateLocked& e) {
        tell(platform::LoadResText(TextDatabaseNotUpdated, {path, toldInSerialLog(e)}));
        throw;
    } catch (const platform::DatabaseError& e) {
        // A lock that kept nothing the program relies on from being made is just a lock.
        if (e.kind() == platform::DatabaseError::Kind::Locked) TellUnusableDatabase(path, e, tell);
        throw;
    }
    TellMissingColumns(*db, tell);
}

}  // namespace

void LoadDatabase(const QString& path, const TellFailure& tell) {
    // What a first start cut short left under the temporary name is no one's database.
    try {
        platform::RemoveUnfinishedDatabase(path);
    } catch (const rt::RuntimeError& e) {
        qWarning("%s", qPrintable(e.description()));
    }
    if (TellLinkLeadingNowhere(path, tell)) return;
    if (!QFileInfo::exists(path))
        createDatabase(path, tell);
    else
        upgradeDatabase(path, tell);
}

void TellMissingColumns(const platform::Database& db, const TellFailure& tell) {
    // The user is told which stored data they concern; the names of the table and its columns
    // go to the serial log.
    for (const core::MissingColumns& missing : core::FindMissingColumns(db)) {
        core::LogDetail(
            QStringLiteral("The table %1 of the database %2 lacks its column(s) %3")
                .arg(missing.table, db.path(), missing.columns.join(QStringLiteral(", "))));
        tell(platform::LoadResText(TextDatabaseColumns,
                                   {db.path(), platform::StoredDataOf(missing.table)}));
    }
}

bool TellLinkLeadingNowhere(const QString& path, const TellFailure& tell) {
    const QFileInfo info(path);
    if (!info.isSymLink() || info.exists()) return false;
    tell(platform::LoadResText(TextLinkLeadsNowhere, {path, platform::LinkTargetOf(path)}));
    return true;
}

void TellUnusableDatabase(const QString& path, const rt::RuntimeError& refusal,
                          const TellFailure& tell) {
    const auto* error = dynamic_cast<const platform::DatabaseError*>(&refusal);
    if (error && error->kind() == platform::DatabaseError::Kind::Locked) {
        tell(platform::LoadResText(TextDatabaseLocked, {path, toldInSerialLog(*error)}));
        return;
    }
    const platform::DatabaseFileCheck check = platform::CheckDatabaseFile(path);
    int text = 0;
    switch (check.state) {
        case platform::DatabaseFile::NotDatabase:
            text = TextDatabaseNotOurs;
            break;
        case platform::DatabaseFile::Folder:
            text = TextDatabaseFolder;
            break;
        case platform::DatabaseFile::Damaged:
            text = TextDatabaseDamaged;
            break;
        case platform::DatabaseFile::Locked:
            text = TextDatabaseLocked;
            break;
        case platform::DatabaseFile::NoPermission:
            text = TextDatabasePermission;
            break;
        case platform::DatabaseFile::Missing:
        case platform::DatabaseFile::Ours:
            return;  // gone meanwhile, or refused for a passing reason: the log line tells it
    }
    core::LogDetail(check.reason.isEmpty()
                        ? refusal.description()
                        : check.reason + QStringLiteral(": ") + refusal.description());
    tell(platform::LoadResText(text, {path, platform::DetailsInSerialLogText()}));
}

}  // namespace shell
