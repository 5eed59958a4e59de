/*
 * Makes a file that exists only in memory (memfd) and gives it a /proc/self/fd path, so a writer
 * that accepts only a path can fill it. Its bytes are then read back with pread at any offset, and
 * every failure raises FileStepError with errno.
 */
#include "platform/MemoryFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSteps.h"

namespace platform {

namespace {

[[noreturn]] void fail(const QString& what, int error) {
    throw FileStepError(QStringLiteral("%1: %2").arg(what, qt_error_string(error)), error);
}

}  // namespace

MemoryFile::MemoryFile() {
    fd_ = ::memfd_create("QM73-pages", MFD_CLOEXEC);
    if (fd_ < 0) fail(QStringLiteral("Cannot make a file in memory"), errno);
    // The process's own link to its descriptor: opened by this path, it is this file, and an
    // opener's truncation or writes reach it.
    path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 MemoryFile::size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) fail(QStringLiteral("Cannot read the file in memory"), errno);
    return st.st_size;
}

QByteArray MemoryFile::read(qint64 offset, qint64 length) const {
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    // A call interrupted by a signal (EINTR) is retried. A return of 0 marks the file's end, and
    // the buffer is cut to what was read: on a 10-byte file, read(8, 5) gives 2 bytes.
    while (got < length) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, static_cast<size_t>(length - got),
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(QStringLiteral("Cannot read the file in memory"), errno);
        if (n == 0) break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

}  // namespace platform
