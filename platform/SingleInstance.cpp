#include "platform/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/Causes.h"
#include "platform/Disk.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"

namespace platform {

namespace {

enum Text : int {
    TextCannotBeMade = 5988,
    TextRemoveWhatStands = 5989,
    TextAllowWriting = 5998,
    TextPutRight = 5999,
};

// What makes the next start take the lock file: whatever stands in its place goes, or this
// user may write where it is made; any other cause is put right as its words say.
QString nextStep(Cause cause, const QString& lockPath) {
    switch (cause) {
        case Cause::NotRegularFile:
            return LoadResText(TextRemoveWhatStands, {QDir::toNativeSeparators(lockPath)});
        case Cause::Permission:
            return LoadResText(TextAllowWriting,
                               {QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath())});
        default:
            return LoadResText(TextPutRight);
    }
}

LockFileError cannotBeMade(const QString& lockPath, int systemError) {
    const Cause cause = CauseOfSystemError(systemError);
    return LockFileError(
        LoadResText(TextCannotBeMade, {QDir::toNativeSeparators(lockPath), CauseText(cause),
                                       nextStep(cause, lockPath)}),
        QStringLiteral("The lock file %1 cannot be created: %2")
            .arg(QDir::toNativeSeparators(lockPath), qt_error_string(systemError)));
}

}  // namespace

SingleInstance::SingleInstance(const QString& lockPath) : lockPath_(lockPath) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstance::acquire() {
    if (fd_ >= 0) return true;
    int fd = -1, openError = 0, lockError = 0;
    // A disk that hangs holds a worker, never the title screen.
    RunOffWindowThread([&] {
        fd = OpenForWriting(lockPath_, 0666, false);
        if (fd < 0) {
            openError = errno;
            return;
        }
        lockError = LockFile(fd, lockPath_);
    });
    if (fd < 0) throw cannotBeMade(lockPath_, openError);
    if (lockError == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    // A file system that keeps no locks cannot tell another copy: this one runs.
    if (lockError)
        qWarning("The lock file %s cannot be locked: %s", qPrintable(lockPath_),
                 qPrintable(qt_error_string(lockError)));
    fd_ = fd;
    return true;
}

}  // namespace platform
