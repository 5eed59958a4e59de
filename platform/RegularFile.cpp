#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/Disk.h"

namespace platform {

int OpenRegularFile(const QString& path, FileOpen& opened, int& error) {
    error = 0;
    opened = FileOpen::Failed;
    struct stat st {};
    // Looked at first: what is no regular file is not even opened.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        opened = FileOpen::Irregular;
        return -1;
    }
    const int fd = OpenForReading(path);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // What was opened, whatever stood there a moment before.
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        if (!looked) error = errno;
        ::close(fd);
        opened = looked ? FileOpen::Irregular : FileOpen::Failed;
        return -1;
    }
    opened = FileOpen::Opened;
    return fd;
}

FileOpen RegularFile::open(int& error) {
    close();
    FileOpen opened = FileOpen::Failed;
    fd_ = OpenRegularFile(path_, opened, error);
    return opened;
}

qint64 RegularFile::size() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

qint64 RegularFile::readAt(qint64 position, char* into, qint64 size) const {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    return ReadAt(fd_, path_, into, size, position);
}

QByteArray RegularFile::readHead(qint64 most, int& error) const {
    constexpr qint64 Piece = 64 * 1024;
    error = 0;
    QByteArray bytes;
    while (bytes.size() < most) {
        const qint64 wanted = std::min(Piece, most - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + wanted);
        const qint64 got = readAt(at, bytes.data() + at, wanted);
        if (got < 0) error = errno;
        bytes.truncate(at + std::max<qint64>(got, 0));
        // Only a read that gives nothing is the file's end: a failure after some bytes comes
        // back with them, and the next read hears it.
        if (got <= 0) break;
    }
    return bytes;
}

void RegularFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
