#include "core/trendstore/TrendFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/SerialLog.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendStoreError.h"
#include "core/trendstore/TrendWriteThread.h"
#include "platform/Causes.h"
#include "platform/Disk.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

enum Text : int {
    TextCannotOpen = 5953,
};

// The user reads the file and the cause; the system's own words go to the serial log.
[[noreturn]] void cannotOpen(const QString& path, int systemError, const QString& reason) {
    LogDetail(QStringLiteral("Cannot open the trend file %1: %2").arg(path, reason));
    // A file being written is told by the trend file it becomes.
    throw rt::RuntimeError(
        rt::ErrPathAccess,
        platform::LoadResText(TextCannotOpen,
                              {TrendPathOf(path), platform::SystemCauseText(systemError)}));
}

[[noreturn]] void cannotOpen(const QString& path, int systemError) {
    cannotOpen(path, systemError, qt_error_string(systemError));
}

// The real path of an open file or folder, as the system names it.
QString realPathOf(int fd, const QString& fallback) {
    const QString opened = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    return opened.isEmpty() ? QFileInfo(fallback).canonicalFilePath() : opened;
}

// Opens the file at `path` for reading only, so that nothing waits on it: its descriptor, read
// through the disk layer for exactly the bytes a reader needs. Raises error 75.
int openForReading(const QString& path) {
    int error = 0;
    platform::FileOpen opened = platform::FileOpen::Failed;
    const int fd = platform::OpenRegularFile(path, opened, error);
    switch (opened) {
        case platform::FileOpen::Opened:
            return fd;
        case platform::FileOpen::Irregular:
            cannotOpen(path, EISDIR, QStringLiteral("it is no regular file"));
        case platform::FileOpen::Failed:
            break;
    }
    cannotOpen(path, error);
}

// The file's length as the system tells it: 0 when it cannot.
qint64 lengthOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

}  // namespace

TrendFile::TrendFile(const QString& path, Mode mode)
    : path_(path), readOnly_(mode == Mode::ReadOnly) {
    if (readOnly_) {
        fd_ = openForReading(path);
    } else {
        // Made when missing through the disk layer, written at its positions by flush().
        fd_ = platform::OpenForUpdate(path, 0666, mode == Mode::Restart);
        if (fd_ < 0) cannotOpen(path, errno);
    }
    open_ = true;
    fileLength_ = lengthOf(fd_);
}

TrendFile::TrendFile(const QString& path, std::shared_ptr<TrendFileSteps> steps, bool written)
    : path_(path), steps_(std::move(steps)) {
    // Read here, written on the writing thread: a new file has nothing to read.
    if (written) {
        fd_ = openForReading(path);
        fileLength_ = lengthOf(fd_);
    }
    open_ = true;
}

QString TrendFile::realPath() const {
    return fd_ >= 0 ? realPathOf(fd_, path_) : QString();
}

void TrendFile::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

TrendFile::~TrendFile() {
    try {
        close();
    } catch (const rt::RuntimeError& e) {
        qWarning("%s", qPrintable(e.description()));
    }
}

qint64 TrendFile::size() const {
    const qint64 onDisk = open_ ? fileLength_ : 0;
    return std::max(onDisk, dirtyEnd_);
}

void TrendFile::limitTo(qint64 length) {
    if (readOnly_) fileLength_ = std::clamp<qint64>(length, 0, fileLength_);
}

// Makes the buffer hold [begin, end), loading from the file what it did not hold yet. The
// buffer grows in steps of whole chunks so that walking through a file record by record reads
// it in large pieces. Its new bytes are read from the file straight into their place, and only
// those the file does not hold are filled with zeros: a line of tens of thousands of samples
// costs one pass over its bytes, not a filled copy appended to the buffer.
void TrendFile::cover(qint64 begin, qint64 end) {
    constexpr qint64 Chunk = 64 * 1024;
    const auto load = [this](char* into, qint64 from, qint64 to) {
        const qint64 wanted = std::clamp<qint64>(fileLength_ - from, 0, to - from);
        qint64 got = 0;
        // A new file written in the background holds nothing this object did not write.
        if (wanted > 0 && fd_ >= 0) {
            got = std::clamp<qint64>(platform::ReadAt(fd_, path_, into, wanted, from), 0, wanted);
            // The file ends sooner than it did: cut short, or no longer readable there, since
            // it was opened. What it no longer gives is zeros in memory, and a reader is told
            // that those bytes are none of the file's.
            if (got < wanted && readOnly_) {
                fileLength_ = from + got;
                cutShort_ = true;
            }
        }
        std::memset(into + got, 0, static_cast<size_t>(to - from - got));
    };
    if (buffer_.isEmpty()) {
        bufferStart_ = begin;
        const qint64 size = std::max(end - begin, std::min(Chunk, fileLength_ - begin));
        buffer_.resize(size);
        load(buffer_.data(), begin, begin + size);
        return;
    }
    const qint64 bufferEnd = bufferStart_ + buffer_.size();
    if (end > bufferEnd) {
        const qint64 newEnd = std::max(end, std::min(bufferEnd + Chunk, fileLength_));
        buffer_.resize(newEnd - bufferStart_);
        load(buffer_.data() + (bufferEnd - bufferStart_), bufferEnd, newEnd);
    }
    if (begin < bufferStart_) {
        buffer_.prepend(QByteArray(bufferStart_ - begin, Qt::Uninitialized));
        load(buffer_.data(), begin, bufferStart_);
        bufferStart_ = begin;
    }
}

void TrendFile::refuseReadOnly() const {
    if (readOnly_)
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            QStringLiteral("The trend file %1 is open for reading only").arg(path_));
}

void TrendFile::write(qint64 position, const void* data, int size) {
    std::memcpy(bytesToChange(position, size), data, size);
    changed(position, position + size);
}

char* TrendFile::bytesToChange(qint64 position, qint64 size) {
    refuseReadOnly();
    cover(position, position + size);
    return buffer_.data() + (position - bufferStart_);
}

void TrendFile::changed(qint64 begin, qint64 end) {
    if (end <= begin) return;
    if (dirtyBegin_ == dirtyEnd_) {
        dirtyBegin_ = begin;
        dirtyEnd_ = end;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, begin);
        dirtyEnd_ = std::max(dirtyEnd_, end);
    }
}

void TrendFile::read(qint64 position, void* data, int size) {
    cover(position, position + size);
    std::memcpy(data, buffer_.constData() + (position - bufferStart_), size);
}

int32_t TrendFile::RecordCount() const {
    return static_cast<int32_t>(size() / TrendRecordSize);
}

void TrendFile::flush() {
    if (steps_) {
        if (steps_->failed()) {
            dirtyBegin_ = dirtyEnd_ = 0;
            steps_->raiseFailure();
        }
        if (dirtyEnd_ > dirtyBegin_) {
            // A copy: the buffer goes on changing while the write waits for its turn. The bytes
            // stay in the buffer until the close, so nothing of a write not yet done is ever
            // read from the disk.
            TrendFileSteps::add(steps_, dirtyBegin_,
                                QByteArray(buffer_.constData() + (dirtyBegin_ - bufferStart_),
                                           dirtyEnd_ - dirtyBegin_));
            fileLength_ = std::max(fileLength_, dirtyEnd_);
        }
        dirtyBegin_ = dirtyEnd_ = 0;
        return;
    }
    if (dirtyEnd_ > dirtyBegin_) {
        if (const int error =
                platform::WriteAt(fd_, path_, buffer_.constData() + (dirtyBegin_ - bufferStart_),
                                  dirtyEnd_ - dirtyBegin_, dirtyBegin_))
            throw TrendWriteError(path_, error, qt_error_string(error));
        fileLength_ = std::max(fileLength_, dirtyEnd_);
    }
    dirtyBegin_ = dirtyEnd_ = 0;
}

void TrendFile::close() {
    if (!open_) return;
    flush();
    if (steps_) {
        TrendFileSteps::wait(*steps_);
        steps_->raiseFailure();
        steps_.reset();
    }
    buffer_.clear();
    closeFile();
    open_ = false;
}

void TrendFile::handOff() noexcept {
    try {
        flush();
    } catch (const rt::RuntimeError&) {
        // Kept by the steps, for whoever settles them.
    }
    if (steps_) TrendFileSteps::release(steps_);
    steps_.reset();
    buffer_.clear();
    closeFile();
    dirtyBegin_ = dirtyEnd_ = 0;
    open_ = false;
}

void TrendFile::abandon() noexcept {
    if (steps_) TrendFileSteps::dropWrites(*steps_);
    steps_.reset();
    dirtyBegin_ = dirtyEnd_ = 0;
    buffer_.clear();
    closeFile();
    open_ = false;
}

std::unique_ptr<TrendFile> OpenStoredTrendFile(const QString& path, const QString& dataFolder) {
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // A path that leads nowhere is the caller's to tell; one that leads out is none to read.
    if (real.isEmpty()) cannotOpen(path, ENOENT);
    if (!LiesInside(real, data)) return nullptr;
    struct stat st {};
    // No regular file (a FIFO, a device, a socket, a folder): a reader may wait on it for ever,
    // or change what it stands for by opening it.
    if (::stat(QFile::encodeName(real).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return nullptr;
    auto file = std::make_unique<TrendFile>(path, TrendFile::Mode::ReadOnly);
    // The file opened is the one looked at: a link changed meanwhile leads nowhere else.
    if (!LiesInside(file->realPath(), data)) return nullptr;
    return file;
}

}  // namespace core
