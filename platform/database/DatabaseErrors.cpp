/*
 * Turns what the driver reports into the one DatabaseError the layer raises. The driver's native
 * error code arrives as text, is parsed to an integer, and its low byte picks the Kind.
 * RaiseEngineError throws with that kind, the engine's words and the code. RaiseStoreRunning
 * throws kind Busy in the program's own words.
 */
#include "platform/database/DatabaseErrors.h"

#include <QSqlError>

#include <sqlite3.h>

#include "platform/StringTable.h"

namespace platform {

namespace {

// The program's string-table entry that RaiseStoreRunning loads.
enum Text : int {
    TextStoreRunning = 5480,
};

}  // namespace

DatabaseError::DatabaseError(Kind kind, const QString& description, const QString& path,
                             const QString& engineText, int engineCode, int systemError)
    : rt::RuntimeError(rt::ErrDatabase, description),
      kind_(kind),
      path_(path),
      engineText_(engineText),
      engineCode_(engineCode),
      systemError_(systemError) {}

// SQLITE_BUSY, with its extended codes (the driver turns them on): another connection holds
// the lock. SQLITE_LOCKED is a conflict inside this connection, which no wait resolves.
bool IsLockedByAnother(int engineCode) {
    // Masking to the low byte drops the extended part, so every extended busy code counts as a
    // lock of another connection too.
    return (engineCode & 0xff) == SQLITE_BUSY;
}

bool IsLockedByAnother(const QSqlError& error) {
    bool ok = false;
    // An empty or non-numeric native code leaves ok false, so such an error never counts as a
    // lock.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && IsLockedByAnother(code);
}

DatabaseError::Kind KindOfEngineError(int engineCode) {
    if (IsLockedByAnother(engineCode)) return DatabaseError::Kind::Locked;
    // Extended codes of a full disk or a read-only file fall to the same kinds through the same
    // mask.
    switch (engineCode & 0xff) {
        case SQLITE_FULL:
            return DatabaseError::Kind::DiskFull;
        case SQLITE_READONLY:
            return DatabaseError::Kind::ReadOnly;
        default:
            return DatabaseError::Kind::Other;
    }
}

void RaiseEngineError(const QString& path, const QString& what, const QSqlError& error,
                      int systemError) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // When the engine gave no words of its own, the driver's are kept so that engineText is not
    // empty.
    const QString engineText =
        error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    // A code that does not parse is raised as Other with engineCode 0.
    throw DatabaseError(ok ? KindOfEngineError(code) : DatabaseError::Kind::Other,
                        QStringLiteral("Database error: %1 (%2)").arg(error.text(), what), path,
                        engineText, ok ? code : 0, systemError);
}

void RaiseStoreRunning() {
    throw DatabaseError(DatabaseError::Kind::Busy, LoadResText(TextStoreRunning));
}

MissingDatabase::MissingDatabase(const QString& path)
    : rt::RuntimeError(rt::ErrFileNotFound,
                       QStringLiteral("The database %1 does not exist").arg(path)),
      path_(path) {}

}  // namespace platform
