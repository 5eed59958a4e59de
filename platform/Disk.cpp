#include "platform/Disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/FileSteps.h"
#include "platform/Waiting.h"

namespace platform {

namespace {

QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

// Opens what `path` names with `flags` and syncs it: 0, or the system's error number; `opened`
// says whether it could be opened at all. A file system that cannot sync this kind of file
// (EINVAL) has nothing to keep.
int syncOpened(const QString& path, int flags, bool& opened) {
    const int fd = ::open(nameOf(path).constData(), flags | O_RDONLY | O_CLOEXEC | O_NOCTTY);
    opened = fd >= 0;
    if (!opened) return errno;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return result != 0 && error != EINVAL ? error : 0;
}

// A sync, off the window thread when it is called there: a sync can take long on a slow disk.
void sync(FileStep step, const QString& path, int flags, const QString& what) {
    RunOffWindowThread([&] {
        PassFileStep(step, path);
        bool opened = false;
        if (const int error = syncOpened(path, flags, opened)) RaiseFileStepError(what, error);
    });
}

// One call of the system's write of `size` bytes at the file's end, or at `position` when it
// is not negative, of which the system may take only a part (FileWriteTakes): the bytes
// taken, 0 for none, or -1 with the system's reason in errno.
ssize_t writeOnce(int fd, const QString& path, const char* bytes, qint64 size, qint64 position) {
    const qint64 taken = FileWriteTakes(path, size);
    if (taken == 0) return 0;
    const auto count = static_cast<size_t>(taken);
    return position < 0 ? ::write(fd, bytes, count) : ::pwrite(fd, bytes, count, position);
}

}  // namespace

int CreateNewFile(const QString& path, mode_t mode) {
    if (const int refused = FileStepRefusal(FileStep::Create, path)) {
        errno = refused;
        return -1;
    }
    return ::open(nameOf(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  mode);
}

int OpenForWriting(const QString& path, mode_t mode, bool append, AtLink atLink) {
    if (const int refused = FileStepRefusal(FileStep::Create, path)) {
        errno = refused;
        return -1;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0) |
                      (atLink == AtLink::Refuse ? O_NOFOLLOW : 0);
    return ::open(nameOf(path).constData(), flags, mode);
}

int OpenEmptied(const QString& path, mode_t mode, AtLink atLink) {
    if (const int refused = FileStepRefusal(FileStep::Create, path)) {
        errno = refused;
        return -1;
    }
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY |
                      (atLink == AtLink::Refuse ? O_NOFOLLOW : 0);
    return ::open(nameOf(path).constData(), flags, mode);
}

int OpenForUpdate(const QString& path, mode_t mode, bool empty) {
    if (const int refused = FileStepRefusal(FileStep::Create, path)) {
        errno = refused;
        return -1;
    }
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | (empty ? O_TRUNC : 0);
    return ::open(nameOf(path).constData(), flags, mode);
}

int SetFileMode(int fd, const QString& path, mode_t mode) {
    if (const int refused = FileStepRefusal(FileStep::SetMode, path)) return refused;
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

void WriteAll(int fd, const QString& path, const QByteArray& bytes) {
    const QString what = QStringLiteral("Cannot write %1").arg(path);
    if (fd < 0) RaiseFileStepError(what, EBADF);
    int error = FileStepRefusal(FileStep::Write, path);
    qsizetype written = 0;
    while (!error && written < bytes.size()) {
        const ssize_t n =
            writeOnce(fd, path, bytes.constData() + written, bytes.size() - written, -1);
        if (n > 0)
            written += n;
        else if (n == 0)
            // Taken in part only: a file system without room that says nothing more.
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    if (error) RaiseFileStepError(what, error);
}

int WriteAt(int fd, const QString& path, const char* bytes, qint64 size, qint64 position) {
    if (const int refused = FileStepRefusal(FileStep::Write, path)) return refused;
    while (size > 0) {
        const ssize_t n = writeOnce(fd, path, bytes, size, position);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is a disk without room for it.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        bytes += n;
        size -= n;
        position += n;
    }
    return 0;
}

void SyncFile(const QString& path) {
    sync(FileStep::SyncFile, path, O_NONBLOCK,
         QStringLiteral("Cannot sync %1 to the disk").arg(path));
}

int CloseFile(int fd, const QString& path) {
    const int refused = FileStepRefusal(FileStep::Close, path);
    if (fd < 0) return refused ? refused : EBADF;
    // Not tried again after an interruption: the descriptor has gone all the same, and its
    // number may already be another file's.
    const int error = ::close(fd) == 0 ? 0 : errno;
    return refused ? refused : error;
}

void SyncFolder(const QString& folder) {
    sync(FileStep::SyncFolder, folder, O_DIRECTORY,
         QStringLiteral("Cannot sync the folder %1 to the disk").arg(folder));
}

int TrySyncFolder(const QString& folder, bool missingIsSynced) {
    if (const int refused = FileStepRefusal(FileStep::SyncFolder, folder)) return refused;
    bool opened = false;
    const int error = syncOpened(folder, O_DIRECTORY, opened);
    return !opened && missingIsSynced ? 0 : error;
}

void RenameFile(const QString& from, const QString& to) {
    const QString what = QStringLiteral("Cannot rename %1 to %2").arg(from, to);
    if (const int refused = FileStepRefusal(FileStep::Rename, from))
        RaiseFileStepError(what, refused);
    if (::rename(nameOf(from).constData(), nameOf(to).constData()) != 0)
        RaiseFileStepError(what, errno);
}

void RenameToNewName(const QString& from, const QString& to) {
    const QString what = QStringLiteral("Cannot rename %1 to %2").arg(from, to);
    if (const int refused = FileStepRefusal(FileStep::Rename, from))
        RaiseFileStepError(what, refused);
    const QByteArray source = nameOf(from), target = nameOf(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    if (errno != EINVAL && errno != ENOSYS) RaiseFileStepError(what, errno);
    // A file system that cannot rename so: a second name made where none is (a link there
    // counts), then the first one let go. A kill between the two leaves both names on the one
    // file, the new one whole.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) != 0) RaiseFileStepError(what, errno);
        return;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) RaiseFileStepError(what, errno);
    // Nor a second name (a file system of one name a file): looked at, then renamed.
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) RaiseFileStepError(what, EEXIST);
    if (::rename(source.constData(), target.constData()) != 0) RaiseFileStepError(what, errno);
}

bool RemoveFile(const QString& path, QString* reason, int* systemError) {
    return RemoveFileNamed(nameOf(path), reason, systemError);
}

bool RemoveFileNamed(const QByteArray& systemName, QString* reason, int* systemError) {
    int error = FileStepRefusal(FileStep::Remove, QFile::decodeName(systemName));
    if (!error && ::unlink(systemName.constData()) != 0 && errno != ENOENT) error = errno;
    if (error && reason) *reason = qt_error_string(error);
    if (systemError) *systemError = error;
    return error == 0;
}

int OpenForReading(const QString& path) {
    if (const int refused = FileStepRefusal(FileStep::OpenRead, path)) {
        errno = refused;
        return -1;
    }
    return ::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

qint64 ReadAt(int fd, const QString& path, char* into, qint64 size, qint64 position) {
    if (const int refused = FileStepRefusal(FileStep::Read, path)) {
        errno = refused;
        return -1;
    }
    qint64 read = 0;
    while (read < size) {
        const ssize_t n =
            ::pread(fd, into + read, static_cast<size_t>(size - read), position + read);
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes were read ends the read with them, as the end of the file
        // would; the next read hears the error.
        if (n < 0) return read > 0 ? read : -1;
        if (n == 0) break;
        read += n;
    }
    return read;
}

int MakeFolder(const QString& path, mode_t mode) {
    if (const int refused = FileStepRefusal(FileStep::MakeFolder, path)) return refused;
    return ::mkdir(nameOf(path).constData(), mode) == 0 ? 0 : errno;
}

bool MakeFolders(const QString& path, QString* reason, int* systemError) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int error = 0;
    struct stat st;
    if (::stat(nameOf(folder).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
    } else if (errno != ENOENT) {
        error = errno;
    } else {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent != folder && !MakeFolders(parent, reason, systemError)) return false;
        error = MakeFolder(folder);
        // Made meanwhile by someone else: it is there.
        if (error == EEXIST && ::stat(nameOf(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            error = 0;
    }
    if (error && reason) *reason = qt_error_string(error);
    if (systemError) *systemError = error;
    return error == 0;
}

int RemoveFolderNamed(const QByteArray& systemName) {
    if (const int refused = FileStepRefusal(FileStep::RemoveFolder, QFile::decodeName(systemName)))
        return refused;
    return ::rmdir(systemName.constData()) == 0 ? 0 : errno;
}

int LockFile(int fd, const QString& path) {
    if (const int refused = FileStepRefusal(FileStep::Lock, path)) return refused;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

}  // namespace platform
