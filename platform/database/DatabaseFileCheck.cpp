#include "platform/database/DatabaseFileCheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "platform/Causes.h"
#include "platform/RegularFile.h"
#include "platform/database/DatabaseErrors.h"
#include "platform/database/DatabaseThread.h"

namespace platform {

namespace {
DatabaseFileCheck checkHere(const QString& path);
}  // namespace

QString OwnTableQuery() {
    return QStringLiteral(
        "Select name From sqlite_master Where type = 'table' And name = 'Log_head' Collate "
        "Nocase");
}

DatabaseFileCheck CheckDatabaseFile(const QString& path) {
    return OnDatabaseThread([&path] { return checkHere(path); });
}

namespace {

DatabaseFileCheck checkHere(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return {DatabaseFile::Folder, {}};
    if (!info.exists()) return {DatabaseFile::Missing, {}};
    RegularFile file(path);
    // Opened so that nothing waits: a FIFO or a device is no database of this program.
    int error = 0;
    switch (file.open(error)) {
        case FileOpen::Opened:
            break;
        case FileOpen::Irregular:
            return {DatabaseFile::NotDatabase, {}};
        case FileOpen::Failed:
            // What this user may not read is a matter of its permissions, never damage.
            if (CauseOfSystemError(error) == Cause::Permission)
                return {DatabaseFile::NoPermission, qt_error_string(error)};
            return {DatabaseFile::Damaged, qt_error_string(error)};
    }
    // Every database file of the engine begins so (the text and its terminating zero).
    static const QByteArray magic("SQLite format 3", 16);
    if (file.readHead(magic.size(), error) != magic) return {DatabaseFile::NotDatabase, {}};
    file.close();

    // The engine's file: ours when its list of tables can be read and holds the headers.
    static int counter = 0;
    const QString name = QStringLiteral("qm73-check-%1").arg(++counter);
    DatabaseFileCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(
            QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=ro"));
        if (!db.open()) {
            result = {DatabaseFile::Damaged, db.lastError().databaseText()};
        } else {
            QSqlQuery q(db);
            if (!q.exec(OwnTableQuery()))
                result = {
                    IsLockedByAnother(q.lastError()) ? DatabaseFile::Locked : DatabaseFile::Damaged,
                    q.lastError().databaseText()};
            else
                result = {q.next() ? DatabaseFile::Ours : DatabaseFile::NotDatabase, {}};
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

}  // namespace

}  // namespace platform
