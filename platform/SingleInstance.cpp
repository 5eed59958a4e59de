#include "platform/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/Disk.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace platform {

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
    if (fd < 0) {
        const QString folder = QFileInfo(lockPath_).absolutePath();
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            QStringLiteral("The lock file of the program cannot be created in %1: %2")
                .arg(QDir::toNativeSeparators(folder), qt_error_string(openError)));
    }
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
