#include "platform/Causes.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/database/DatabaseErrors.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

enum Text : int {
    TextLocked = 5930,
    TextPermission = 5931,
    TextReadOnlyDisk = 5932,
    TextNotRegularFile = 5933,
    TextNoRoom = 5934,
    TextNotThere = 5935,
    TextDamaged = 5936,
    TextDiskError = 5937,
    TextOther = 5938,
    TextDetailsInSerialLog = 5939,
};

// The cause of a kind of database error; Other for Other.
Cause causeOfKind(DatabaseError::Kind kind) {
    switch (kind) {
        case DatabaseError::Kind::Locked:
        case DatabaseError::Kind::Busy:
            return Cause::Locked;
        case DatabaseError::Kind::DiskFull:
            return Cause::NoRoom;
        case DatabaseError::Kind::ReadOnly:
            return Cause::Permission;
        case DatabaseError::Kind::Other:
            break;
    }
    return Cause::Other;
}

// The engine's numbers that are no kind of database error of their own; the others (a lock, a
// full disk, a file that may only be read) are told by their kind. A write or a sync the system
// refused for want of room (a quota, a file too large) is an I/O error to the engine: the
// system's number, kept by the engine's file layer as the step failed, tells it.
Cause causeOfEngineCode(int code, int systemError) {
    if ((code & 0xff) == SQLITE_IOERR && CauseOfSystemError(systemError) == Cause::NoRoom)
        return Cause::NoRoom;
    switch (code & 0xff) {
        case SQLITE_LOCKED:
            return Cause::Locked;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Cause::Permission;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Cause::Damaged;
        case SQLITE_IOERR:
            return Cause::DiskError;
        case SQLITE_CANTOPEN:
            return Cause::NotThere;
        default:
            return causeOfKind(KindOfEngineError(code));
    }
}

// Less room than this is none: a database page, a log's index or a trend file's block no longer
// fits, and the system says so as often by a failed write as by its own number.
constexpr qint64 NoRoomBytes = 1024 * 1024;

std::function<std::optional<qint64>(const QString&)>& freeSpaceProbe() {
    static std::function<std::optional<qint64>(const QString&)> probe;
    return probe;
}

std::optional<qint64> freeBytesAt(const QString& path) {
    if (const auto& probe = freeSpaceProbe()) return probe(path);
    // The nearest folder that stands on the way: a file not made yet is on its folder's disk.
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 64 && !at.isEmpty(); ++hops) {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(at).constData(), &disk) == 0)
            return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at) break;
        at = parent;
    }
    return std::nullopt;
}

}  // namespace

bool DiskIsFull(const QString& path) {
    const std::optional<qint64> free = freeBytesAt(path);
    return free && *free < NoRoomBytes;
}

void setFreeSpaceProbe(std::function<std::optional<qint64>(const QString& path)> probe) {
    freeSpaceProbe() = std::move(probe);
}

Cause CauseOf(const std::exception& error, const QString& where) {
    const Cause cause = CauseOf(error);
    if ((cause == Cause::DiskError || cause == Cause::Other) && !where.isEmpty() &&
        DiskIsFull(where))
        return Cause::NoRoom;
    return cause;
}

Cause CauseOfSystemError(int systemError) {
    switch (systemError) {
        case EAGAIN:
        case EBUSY:
        case ETXTBSY:
            return Cause::Locked;
        case EACCES:
        case EPERM:
            return Cause::Permission;
        case EROFS:
            return Cause::ReadOnlyDisk;
        case EISDIR:
        case ENXIO:
        case ENODEV:
            return Cause::NotRegularFile;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Cause::NoRoom;
        // A file where a folder of the path must stand: what the path names is not there.
        case ENOENT:
        case ENOTDIR:
            return Cause::NotThere;
        case EIO:
            return Cause::DiskError;
        default:
            return Cause::Other;
    }
}

Cause CauseOf(const std::exception& error) {
    if (const auto* step = dynamic_cast<const FileStepError*>(&error))
        return CauseOfSystemError(step->systemError());
    if (const auto* db = dynamic_cast<const DatabaseError*>(&error))
        return db->kind() != DatabaseError::Kind::Other
                   ? causeOfKind(db->kind())
                   : causeOfEngineCode(db->engineCode(), db->systemError());
    if (const auto* basic = dynamic_cast<const rt::RuntimeError*>(&error)) {
        if (basic->number() == rt::ErrDiskFull) return Cause::NoRoom;
        if (basic->number() == rt::ErrFileNotFound) return Cause::NotThere;
    }
    return Cause::Other;
}

QString CauseText(Cause cause) {
    switch (cause) {
        case Cause::Locked:
            return LoadResText(TextLocked);
        case Cause::Permission:
            return LoadResText(TextPermission);
        case Cause::ReadOnlyDisk:
            return LoadResText(TextReadOnlyDisk);
        case Cause::NotRegularFile:
            return LoadResText(TextNotRegularFile);
        case Cause::NoRoom:
            return LoadResText(TextNoRoom);
        case Cause::NotThere:
            return LoadResText(TextNotThere);
        case Cause::Damaged:
            return LoadResText(TextDamaged);
        case Cause::DiskError:
            return LoadResText(TextDiskError);
        case Cause::Other:
            break;
    }
    return LoadResText(TextOther);
}

QString DetailsInSerialLogText() {
    return LoadResText(TextDetailsInSerialLog);
}

}  // namespace platform
