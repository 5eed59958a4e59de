#include "core/TrendFile.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QScopeGuard>

#include "core/SerialLog.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

enum Text : int {
    TextOutsideDataFolder = 5840,
    TextCannotStore = 5870,
    TextNotPermitted = 5871,
    TextReadOnly = 5872,
    TextNotThere = 5873,
    TextNoFolder = 5874,
    TextCannotDelete = 5940,
    TextCannotOpen = 5953,
    TextNotUnderItsName = 5956,
};

// The error of a trend folder, or of a file in it, that the system refuses, told so that the
// user can act on it: the folder and the cause in the user's words (the system's own reason
// for a cause without words of its own). A disk without room keeps its own error (61), which
// the download tells as such, with `description` for the log.
rt::RuntimeError storeError(const QString& folder, int systemError, const QString& description) {
    QString cause;
    switch (systemError) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return rt::RuntimeError(rt::ErrDiskFull, description);
        case EACCES:
        case EPERM:
            cause = platform::LoadResText(TextNotPermitted);
            break;
        case EROFS:
            cause = platform::LoadResText(TextReadOnly);
            break;
        case ENOENT:
            cause = platform::LoadResText(TextNotThere);
            break;
        case ENOTDIR:
        case EEXIST:
            cause = platform::LoadResText(TextNoFolder);
            break;
        default:
            // The system's own words are the download's serial log's.
            cause = platform::SystemCauseText(systemError);
            break;
    }
    return rt::RuntimeError(rt::ErrPathAccess,
                            platform::LoadResText(TextCannotStore, {folder, cause}));
}

rt::RuntimeError storeError(const QString& folder, const platform::FileStepError& e) {
    return storeError(folder, e.systemError(), e.description());
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

QString noteIn(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder) + QLatin1Char('/') + QLatin1String(NothingKeptAsideNote);
}

// What this process knows of the note of each data folder, and the month folders it has kept
// trend files aside in since it removed the note.
enum class NoteState {
    Unknown,   // not looked at, or a start found something it could not finish
    Standing,  // seen or written by this process: nothing is kept aside
    Removed,   // removed on the disk by this process after it stood
    Unclean,   // removed on the disk while not known to stand
};
struct NoteBook {
    std::mutex mutex;
    std::map<QString, NoteState> states;
    std::map<QString, std::set<QString>> touched;
};
NoteBook& noteBook() {
    static NoteBook book;
    return book;
}

NoteState noteState(const QString& dataFolder) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    const auto found = book.states.find(QDir::cleanPath(dataFolder));
    return found == book.states.end() ? NoteState::Unknown : found->second;
}

void setNoteState(const QString& dataFolder, NoteState state) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.states[QDir::cleanPath(dataFolder)] = state;
    if (state == NoteState::Standing) book.touched.erase(QDir::cleanPath(dataFolder));
}

// The data folder of a trend file (DataFolder/yy/mm/<name>.Dat).
QString dataFolderOf(const QString& trendPath) {
    return folderOf(folderOf(folderOf(QDir::cleanPath(trendPath))));
}

// A month folder a trend file is kept aside in: the next note is written only once it holds
// nothing kept aside, on the disk.
void touch(const QString& trendPath) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.touched[dataFolderOf(trendPath)].insert(folderOf(QDir::cleanPath(trendPath)));
}

}  // namespace

// ---- compact trend text -------------------------------------------------------------------

QString ByteCode(QChar c) {
    switch (c.unicode()) {
        case '!':
            return QStringLiteral("00");
        case '"':
            return QStringLiteral("FF");
        case '#':
            return QStringLiteral("D1");
        case '$':
            return QStringLiteral("01");
        case '%':
            return QStringLiteral("02");
        case '&':
            return QStringLiteral("03");
        case '\'':
            return QStringLiteral("FE");
        default:
            return QString();
    }
}

std::vector<TrendRun> RunLengthRuns(const QString& text, qsizetype maxWords) {
    static const char hex[] = "0123456789ABCDEF";
    std::vector<TrendRun> runs;
    QString word;
    int repeat = 1;
    qsizetype words = 0;
    const auto full = [&] { return maxWords >= 0 && words >= maxWords; };
    const auto emitIfComplete = [&] {
        if (word.size() != 4) return;
        const qsizetype count = maxWords >= 0 ? std::min<qsizetype>(repeat, maxWords - words)
                                              : static_cast<qsizetype>(repeat);
        if (count > 0) {
            TrendRun run;
            std::copy(word.cbegin(), word.cend(), run.word.begin());
            run.count = count;
            runs.push_back(run);
            words += count;
        }
        word.clear();
        repeat = 1;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !full(); ++i) {
        const int code = text.at(i).unicode();
        if (code >= 32 && code <= 47) {
            word += ByteCode(text.at(i));
            emitIfComplete();
        } else if (code >= 48 && code <= 63) {
            word += QLatin1Char(hex[code - 48]);
            if (++i < n) {
                // The second character is taken as it comes: its code minus 48 in hex
                // (a negative difference as its 16-bit two's complement).
                int v = text.at(i).unicode() - 48;
                if (v < 0) v &= 0xFFFF;
                word += QString::number(v, 16).toUpper();
            }
            emitIfComplete();
        } else if (code >= 64 && code <= 127) {
            if (i + 1 >= n)
                throw rt::RuntimeError(rt::ErrInvalidCall,
                                       QStringLiteral("Compact trend text ends in a repeat count"));
            const int next = text.at(i + 1).unicode();
            if (next >= 64 && next <= 127) {
                repeat = (code - 64) * 64 + (next - 64);
                ++i;
            } else {
                repeat = code - 64;
            }
        }
    }
    return runs;
}

QString RunLengthDecode(const QString& text, qsizetype maxWords) {
    const std::vector<TrendRun> runs = RunLengthRuns(text, maxWords);
    qsizetype words = 0;
    for (const TrendRun& run : runs)
        words += run.count;
    QString out;
    out.resize(4 * words);
    QChar* into = out.data();
    for (const TrendRun& run : runs)
        for (qsizetype i = 0; i < run.count; ++i, into += 4)
            std::copy(run.word.begin(), run.word.end(), into);
    return out;
}

// ---- trend files --------------------------------------------------------------------------

namespace {

// The user reads the file and the cause; the system's own words go to the serial log.
[[noreturn]] void cannotOpen(const QString& path, int systemError, const QString& reason) {
    LogDetail(QStringLiteral("Cannot open the trend file %1: %2").arg(path, reason));
    // A file being written is told by the trend file it becomes.
    const QString shown = path.endsWith(QLatin1String(TrendTempSuffix))
                              ? path.chopped(qsizetype(std::strlen(TrendTempSuffix)))
                              : path;
    throw rt::RuntimeError(
        rt::ErrPathAccess,
        platform::LoadResText(TextCannotOpen, {shown, platform::SystemCauseText(systemError)}));
}

[[noreturn]] void cannotOpen(const QString& path, int systemError) {
    cannotOpen(path, systemError, qt_error_string(systemError));
}

// Whether the real path `path` is the real folder `folder` or lies inside it.
bool liesInside(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    if (path == folder) return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The real path of an open file or folder, as the system names it.
QString realPathOf(int fd, const QString& fallback) {
    const QString opened = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    return opened.isEmpty() ? QFileInfo(fallback).canonicalFilePath() : opened;
}

}  // namespace

TrendFile::TrendFile(const QString& path, Mode mode)
    : path_(path), file_(path), readOnly_(mode == Mode::ReadOnly) {
    if (readOnly_) {
        // A reader asks for exactly the bytes it needs; a buffered file would read ahead.
        int error = 0;
        switch (platform::OpenRegularFile(file_, QIODevice::Unbuffered, error)) {
            case platform::FileOpen::Opened:
                break;
            case platform::FileOpen::Irregular:
                cannotOpen(path, EISDIR, QStringLiteral("it is no regular file"));
            case platform::FileOpen::Failed:
                cannotOpen(path, error);
        }
    } else {
        QIODevice::OpenMode how = QIODevice::ReadWrite;
        if (mode == Mode::Restart) how |= QIODevice::Truncate;
        errno = 0;
        if (!file_.open(how)) cannotOpen(path, errno ? errno : EIO, file_.errorString());
    }
    fileLength_ = file_.size();
}

QString TrendFile::realPath() const {
    return file_.isOpen() ? realPathOf(file_.handle(), path_) : QString();
}

TrendFile::~TrendFile() {
    try {
        close();
    } catch (const rt::RuntimeError& e) {
        qWarning("%s", qPrintable(e.description()));
    }
}

qint64 TrendFile::size() const {
    const qint64 onDisk = file_.isOpen() ? fileLength_ : 0;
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
        if (wanted > 0) {
            got = file_.seek(from) ? std::clamp<qint64>(file_.read(into, wanted), 0, wanted) : 0;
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

namespace {

// The error a refused write raises: "Disk full" when the file system has no room for it (a full
// disk, a quota, a file size limit), else the folder's cause, so that the user is told what to
// do.
rt::RuntimeError writeError(const QString& file, int systemError, const QString& reason) {
    return storeError(folderOf(file), systemError,
                      QStringLiteral("Cannot write the trend file %1: %2").arg(file, reason));
}

}  // namespace

// The writes of one trend file handed to the writing thread: its own handle of the file, so
// that the writes outlive the file's close, and how they went.
struct TrendFileWrites {
    TrendFileWrites(QString path, QString stepPath, int fd)
        : path_(std::move(path)), stepPath_(std::move(stepPath)), fd_(fd) {}
    ~TrendFileWrites() {
        if (fd_ >= 0) ::close(fd_);
    }
    TrendFileWrites(const TrendFileWrites&) = delete;
    TrendFileWrites& operator=(const TrendFileWrites&) = delete;

    // The first write that failed, as the file's flush would have raised it; only once every
    // write handed on is done (WaitForTrendWrites).
    void raiseFailure() const;
    bool failed() const;
    // Drops what of its writes is not done yet (a write under way ends first).
    static void cancel(const TrendFileWrites& writes);

    QString path_;      // as the file was given, for the error
    QString stepPath_;  // as the file-step watcher is told
    int fd_;
    // Set by the writing thread, under its lock.
    int error_ = 0;
    QString reason_;
    bool failed_ = false;
};

namespace {

// The one thread that writes trend files, in the order the writes were handed on: a window
// that decodes the instrument's lines hands each line's bytes on and goes on at once.
class TrendWriteThread {
  public:
    static TrendWriteThread& instance() {
        static TrendWriteThread one;
        return one;
    }

    // After the file's last write: its handle is let go once that is done.
    void release(const std::shared_ptr<TrendFileWrites>& file) {
        const std::lock_guard<std::mutex> held(lock_);
        jobs_.push_back({file, 0, QByteArray(), true});
        work_.notify_one();
    }
    // A write of a file that failed before is dropped: the failure is what the file tells.
    bool add(const std::shared_ptr<TrendFileWrites>& file, qint64 position, QByteArray bytes) {
        const std::lock_guard<std::mutex> held(lock_);
        if (file->failed_) return false;
        jobs_.push_back({file, position, std::move(bytes), false});
        work_.notify_one();
        return true;
    }
    // Until no write is queued nor under way.
    void waitForAll() {
        std::unique_lock<std::mutex> held(lock_);
        done_.wait(held, [this] { return jobs_.empty() && !running_; });
    }
    // Drops the file's queued writes and waits for one under way to end.
    void cancel(const TrendFileWrites* file) {
        std::unique_lock<std::mutex> held(lock_);
        std::erase_if(jobs_, [file](const Job& job) { return job.file.get() == file; });
        done_.wait(held, [this, file] { return running_.get() != file; });
        done_.notify_all();
    }
    bool failed(const TrendFileWrites& file) {
        const std::lock_guard<std::mutex> held(lock_);
        return file.failed_;
    }
    std::pair<int, QString> failure(const TrendFileWrites& file) {
        const std::lock_guard<std::mutex> held(lock_);
        return {file.error_, file.reason_};
    }

  private:
    struct Job {
        std::shared_ptr<TrendFileWrites> file;
        qint64 position = 0;
        QByteArray bytes;
        bool release = false;  // no write: the file's handle is closed
    };

    TrendWriteThread() : thread_([this] { run(); }) {}
    ~TrendWriteThread() {
        {
            const std::lock_guard<std::mutex> held(lock_);
            stop_ = true;
            work_.notify_one();
        }
        thread_.join();
    }

    void run() {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            work_.wait(held, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            if (job.release && job.file->fd_ >= 0) {
                ::close(job.file->fd_);
                job.file->fd_ = -1;
            }
            if (job.release || job.file->failed_) {
                done_.notify_all();
                continue;
            }
            running_ = job.file;
            held.unlock();
            const auto [error, reason] = write(job);
            held.lock();
            if (error) {
                job.file->failed_ = true;
                job.file->error_ = error;
                job.file->reason_ = reason;
            }
            running_.reset();
            job.file.reset();  // the last owner closes the file's handle
            done_.notify_all();
        }
    }

    // The system's error number and reason of a write that failed, else 0.
    static std::pair<int, QString> write(const Job& job) {
        const TrendFileWrites& file = *job.file;
        if (const int refused =
                platform::FileStepRefusal(platform::FileStep::Write, file.stepPath_))
            return {refused, qt_error_string(refused)};
        const char* from = job.bytes.constData();
        qint64 left = job.bytes.size(), at = job.position;
        while (left > 0) {
            const ssize_t n = ::pwrite(file.fd_, from, static_cast<size_t>(left), at);
            if (n < 0 && errno == EINTR) continue;
            // A write that takes nothing is a disk without room for it.
            const int error = n < 0 ? errno : n == 0 ? ENOSPC : 0;
            if (error) return {error, qt_error_string(error)};
            from += n;
            left -= n;
            at += n;
        }
        return {0, QString()};
    }

    std::mutex lock_;
    std::condition_variable work_, done_;
    std::deque<Job> jobs_;
    std::shared_ptr<TrendFileWrites> running_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

void WaitForTrendWrites() {
    TrendWriteThread::instance().waitForAll();
}

void TrendFileWrites::cancel(const TrendFileWrites& writes) {
    TrendWriteThread::instance().cancel(&writes);
}

bool TrendFileWrites::failed() const {
    return TrendWriteThread::instance().failed(*this);
}

void TrendFileWrites::raiseFailure() const {
    const auto [error, reason] = TrendWriteThread::instance().failure(*this);
    if (error) throw writeError(path_, error, reason);
}

void TrendFile::writeInBackground() {
    if (readOnly_ || writes_ || !file_.isOpen()) return;
    const int fd = ::fcntl(file_.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) cannotOpen(path_, errno);
    writes_ = std::make_shared<TrendFileWrites>(path_, file_.fileName(), fd);
}

void TrendFile::flush() {
    if (writes_) {
        if (writes_->failed()) {
            dirtyBegin_ = dirtyEnd_ = 0;
            writes_->raiseFailure();
        }
        if (dirtyEnd_ > dirtyBegin_) {
            // A copy: the buffer goes on changing while the write waits for its turn. The bytes
            // stay in the buffer until the close, so nothing of a write not yet done is ever
            // read from the disk.
            TrendWriteThread::instance().add(
                writes_, dirtyBegin_,
                QByteArray(buffer_.constData() + (dirtyBegin_ - bufferStart_),
                           dirtyEnd_ - dirtyBegin_));
            fileLength_ = std::max(fileLength_, dirtyEnd_);
        }
        dirtyBegin_ = dirtyEnd_ = 0;
        return;
    }
    if (dirtyEnd_ > dirtyBegin_) {
        const qint64 length = dirtyEnd_ - dirtyBegin_;
        if (const int refused =
                platform::FileStepRefusal(platform::FileStep::Write, file_.fileName()))
            throw writeError(path_, refused, qt_error_string(refused));
        errno = 0;
        if (!file_.seek(dirtyBegin_) ||
            file_.write(buffer_.constData() + (dirtyBegin_ - bufferStart_), length) != length ||
            !file_.flush())
            throw writeError(path_, errno, file_.errorString());
        fileLength_ = std::max(fileLength_, dirtyEnd_);
    }
    dirtyBegin_ = dirtyEnd_ = 0;
}

void TrendFile::close() {
    if (!file_.isOpen()) return;
    flush();
    if (writes_) {
        WaitForTrendWrites();
        writes_->raiseFailure();
        writes_.reset();
    }
    buffer_.clear();
    file_.close();
}

std::shared_ptr<TrendFileWrites> TrendFile::handOff() noexcept {
    try {
        flush();
    } catch (const rt::RuntimeError&) {
        // Kept by the writes, for whoever waits for them.
    }
    buffer_.clear();
    file_.close();
    dirtyBegin_ = dirtyEnd_ = 0;
    if (writes_) TrendWriteThread::instance().release(writes_);
    return std::exchange(writes_, nullptr);
}

void TrendFile::abandon() noexcept {
    if (writes_) TrendFileWrites::cancel(*writes_);
    writes_.reset();
    dirtyBegin_ = dirtyEnd_ = 0;
    buffer_.clear();
    file_.close();
}

QString TrendTempPath(const QString& trendPath) {
    return trendPath + QLatin1String(TrendTempSuffix);
}

namespace {

QString keptPath(const QString& trendPath, int64_t seqNo, const char* suffix) {
    return trendPath + QLatin1Char('.') + QString::number(seqNo) + QLatin1String(suffix);
}

}  // namespace

QString TrendReadyPath(const QString& trendPath, int64_t seqNo) {
    return keptPath(trendPath, seqNo, TrendReadySuffix);
}

QString TrendDeletedPath(const QString& trendPath, int64_t seqNo) {
    return keptPath(trendPath, seqNo, TrendDeletedSuffix);
}

namespace {

// The folders above the month folders (the year folders, the data folder, the folder that holds
// it) that this process knows to be on the disk with their entries: each is synced by the first
// store of a trend file below it, whichever run made it, and then not again until this process
// makes a folder in it. Not when a folder is made: that is while the record's lines are
// decoded, and a sync waits with the window's events going on, the link's among them, in the
// middle of its answer. A folder is known by its path: a data folder this process has not
// stored in is synced, whoever made what is in it.
class FoldersOnDisk {
  public:
    // A folder was made in `folder`: its new entry is not on the disk yet.
    void madeIn(const QString& folder) {
        const std::lock_guard<std::mutex> held(lock_);
        ++folders_[folder].made;
    }
    // Syncs those of `folders` not known to be on the disk with every entry this process made
    // in them, in their order. Raises storeError naming the folder that could not be synced; it
    // stays unknown.
    void sync(const QStringList& folders) {
        for (const QString& folder : folders) {
            uint64_t made = 0;
            {
                const std::lock_guard<std::mutex> held(lock_);
                const State& state = folders_[folder];
                if (state.synced && *state.synced == state.made) continue;
                made = state.made;
            }
            try {
                platform::SyncFolder(folder);
            } catch (const platform::FileStepError& e) {
                throw storeError(folder, e);
            }
            // A folder made in it while the sync went on may have come too late for it: only
            // what was made before counts as synced.
            const std::lock_guard<std::mutex> held(lock_);
            State& state = folders_[folder];
            state.synced = std::max(state.synced.value_or(0), made);
        }
    }

  private:
    struct State {
        uint64_t made = 0;               // how many folders this process made in it
        std::optional<uint64_t> synced;  // of those, how many a sync of it saw
    };
    std::mutex lock_;
    std::map<QString, State> folders_;
};

FoldersOnDisk& foldersOnDisk() {
    static FoldersOnDisk known;
    return known;
}

// The folders above a trend file's month folder (the year folder, the data folder, the folder
// that holds it): their entries reach the disk before the trend file is kept in the month
// folder, or a power cut could take the month folder with every file in it.
void syncFoldersAbove(const QString& trendPath) {
    const QString month = folderOf(QDir::cleanPath(trendPath));
    const QString year = folderOf(month), data = folderOf(year);
    foldersOnDisk().sync({folderOf(data), data, year});
}

}  // namespace

TrendWriter::~TrendWriter() {
    discard();
}

TrendFile& TrendWriter::open(const QString& path) {
    // A record that names no trend file has nowhere to write: never a file of the working folder.
    if (path.isEmpty())
        throw rt::RuntimeError(rt::ErrPathAccess, QStringLiteral("The record names no trend file"));
    if (path_ != path) {
        discard();
        // Its temporary file stands beside it until the store: the note goes only once the
        // file is whole (prepare), but the folder is looked at before the next note.
        touch(path);
        try {
            // The trend file's own folder: a link there is replaced, never written through.
            replacement_ = std::make_unique<platform::FileReplacement>(
                path, QLatin1String(TrendTempSuffix), platform::FileReplacement::Links::Replace);
        } catch (const platform::FileStepError& e) {
            throw storeError(folderOf(path), e);
        }
        path_ = path;
    }
    if (!file_) {
        // The file is read again as the disk holds it: what was handed on before is written
        // first. Only a record whose lines come back after another's waits here.
        finishClosed();
        try {
            file_ = std::make_unique<TrendFile>(replacement_->handOver());
        } catch (...) {
            discard();
            throw;
        }
        file_->writeInBackground();
    }
    return *file_;
}

void TrendWriter::flush() {
    if (file_) file_->flush();
}

void TrendWriter::closeQuietly() noexcept {
    if (!file_) return;
    if (auto writes = file_->handOff()) closed_.push_back(std::move(writes));
    file_.reset();
}

void TrendWriter::finishClosed() {
    if (closed_.empty()) return;
    WaitForTrendWrites();
    const auto closed = std::exchange(closed_, {});
    for (const auto& writes : closed)
        writes->raiseFailure();
}

void TrendWriter::settle() {
    if (closed_.empty() && !file_) return;
    if (file_) file_->flush();
    // The wait of a COMMIT: the window goes on, and the store that follows finds the bytes on
    // the disk.
    platform::RunOffWindowThread(WaitForTrendWrites);
    finishClosed();
    if (file_) file_->flush();
}

void TrendWriter::closeFile() {
    try {
        settle();
        if (file_) file_->close();
    } catch (...) {
        discard();
        throw;
    }
    file_.reset();
}

void TrendWriter::prepare(int64_t seqNo) {
    if (!replacement_) return;
    closeFile();
    try {
        // A file kept for its row must be found by the next start, should this one not end.
        try {
            ForgetNothingKeptAside(dataFolderOf(path_));
        } catch (const platform::FileStepError& e) {
            const QString data = dataFolderOf(path_);
            discard();
            throw storeError(data, e);
        }
        syncFoldersAbove(path_);
        replacement_->makeWhole(TrendReadyPath(path_, seqNo));
    } catch (const platform::FileStepError& e) {
        const QString folder = folderOf(path_);
        discard();
        throw storeError(folder, e);
    } catch (...) {
        discard();
        throw;
    }
}

void TrendWriter::commit() {
    if (!replacement_) return;
    closeFile();
    const QString target = path_;
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    path_.clear();
    try {
        replacement->putInPlace(true);
    } catch (const rt::RuntimeError& e) {
        // The user reads the trend file and the cause; the names of the steps that keep it are
        // the serial log's.
        LogDetail(QStringLiteral("The samples of the trend file %1 could not take its name (%2)")
                      .arg(target, e.description()));
        const auto* step = dynamic_cast<const platform::FileStepError*>(&e);
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            platform::LoadResText(
                TextNotUnderItsName,
                {target, platform::SystemCauseText(step ? step->systemError() : 0)}));
    }
}

void TrendWriter::mend() {
    if (!replacement_) return;
    closeFile();
    const QFileInfo stored(path_), written(replacement_->temporaryPath());
    // A stored file (never one a link stands for) that holds as much stays as it is.
    if (stored.isFile() && !stored.isSymLink() && stored.size() >= written.size()) {
        discard();
        return;
    }
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    const QString target = std::exchange(path_, QString());
    try {
        syncFoldersAbove(target);
        replacement->commit();
    } catch (const platform::FileStepError& e) {
        throw storeError(folderOf(target), e);
    }
}

void TrendWriter::discard() noexcept {
    // Nothing of it is kept: its writes are dropped, not waited for.
    if (file_) file_->abandon();
    file_.reset();
    for (const auto& writes : std::exchange(closed_, {}))
        TrendFileWrites::cancel(*writes);
    replacement_.reset();  // removes what it holds
    path_.clear();
}

TrendFileDeletion::~TrendFileDeletion() {
    putBack();
}

void TrendFileDeletion::setAside(const std::vector<File>& files, const QString& dataFolder) {
    const QString data =
        dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).canonicalFilePath();
    const QString outside = platform::LoadResText(TextOutsideDataFolder);
    // Many files may go at once: the window waits with its events going on.
    platform::RunOffWindowThread([&] {
        std::set<QString> folders;
        try {
            // The next start must look for what this deletion keeps aside.
            for (const File& file : files) {
                ForgetNothingKeptAside(dataFolderOf(file.trendPath));
                touch(file.trendPath);
            }
            for (const File& file : files) {
                const QByteArray name = QFile::encodeName(file.trendPath);
                struct stat st {};
                const bool found = ::lstat(name.constData(), &st) == 0;
                if (!found && errno == ENOENT) continue;
                // A folder of that name is no trend file: it stays, and is told.
                if (found && S_ISDIR(st.st_mode)) {
                    notFiles_.push_back({file.trendPath, platform::SystemCauseText(EISDIR)});
                    continue;
                }
                // Nothing that a linked folder leads to out of the data folder is touched.
                if (!dataFolder.isEmpty() &&
                    !liesInside(
                        QFileInfo(QFileInfo(file.trendPath).absolutePath()).canonicalFilePath(),
                        data)) {
                    notFiles_.push_back({file.trendPath, outside});
                    continue;
                }
                const QString aside = TrendDeletedPath(file.trendPath, file.seqNo);
                try {
                    platform::RenameFile(file.trendPath, aside);
                } catch (const platform::FileStepError& e) {
                    // The user reads which file of which download stays, and why; how the
                    // deletion goes about it is the serial log's.
                    LogDetail(e.description());
                    throw rt::RuntimeError(
                        rt::ErrPathAccess,
                        platform::LoadResText(TextCannotDelete,
                                              {file.download, file.trendPath,
                                               platform::SystemCauseText(e.systemError())}));
                }
                aside_.emplace_back(file.trendPath, aside);
                folders.insert(QFileInfo(file.trendPath).absolutePath());
            }
            // Kept aside on the disk before any row goes: a power cut cannot bring back a file
            // whose row is deleted.
            for (const QString& folder : folders)
                platform::SyncFolder(folder);
        } catch (...) {
            putBack();
            throw;
        }
    });
}

void TrendFileDeletion::putBack() noexcept {
    std::set<QString> folders;
    for (const auto& [trendPath, aside] : aside_) {
        try {
            platform::RenameFile(aside, trendPath);
            folders.insert(QFileInfo(trendPath).absolutePath());
        } catch (const rt::RuntimeError& e) {
            // The next start puts it back, its row still standing.
            qWarning("%s", qPrintable(e.description()));
        }
    }
    aside_.clear();
    for (const QString& folder : folders) {
        try {
            platform::SyncFolder(folder);
        } catch (const rt::RuntimeError& e) {
            qWarning("%s", qPrintable(e.description()));
        }
    }
}

std::vector<RemovalFailure> TrendFileDeletion::rowsDeleted() {
    std::vector<RemovalFailure> stayed = std::exchange(notFiles_, {});
    const auto aside = std::exchange(aside_, {});
    platform::RunOffWindowThread([&] {
        for (const auto& [trendPath, asidePath] : aside) {
            // The user reads the trend file and the cause; the name it was set aside under and
            // the system's words are the serial log's.
            QString reason;
            int error = 0;
            if (!platform::RemoveFile(asidePath, &reason, &error)) {
                LogDetail(QStringLiteral("Cannot remove %1: %2").arg(asidePath, reason));
                stayed.push_back({trendPath, platform::SystemCauseText(error)});
            }
        }
    });
    return stayed;
}

qint64 TrendRecordsIn(qint64 bytes) {
    const qint64 whole = bytes / TrendRecordSize, rest = bytes % TrendRecordSize;
    const bool half = 2 * rest == TrendRecordSize;
    return whole + ((2 * rest > TrendRecordSize || (half && whole % 2 == 1)) ? 1 : 0);
}

int32_t ReadableRecords(TrendFile& file, int32_t capacity) {
    const qint64 inFile = TrendRecordsIn(file.size());
    const int32_t taken = static_cast<int32_t>(std::clamp<qint64>(inFile, 0, capacity));
    if (inFile > taken)
        qWarning("The trend file %s holds %lld records; the first %d are read, the rest ignored",
                 qPrintable(file.fileName()), static_cast<long long>(inFile), taken);
    file.limitTo(static_cast<qint64>(taken) * TrendRecordSize);
    return taken;
}

namespace {

qint64 position(int32_t record, qint64 offset) {
    if (record < 1) throw rt::RuntimeError(63, QStringLiteral("Bad record number"));
    const qint64 p = (static_cast<qint64>(record) - 1) * TrendRecordSize + offset;
    if (p > std::numeric_limits<int32_t>::max()) throw rt::RuntimeError(rt::ErrOverflow);
    return p;
}

void checkGas(int16_t gas) {
    if (gas < 1 || gas > 5) throw rt::RuntimeError(rt::ErrSubscript);
}

}  // namespace

void PutSample(int32_t record, TrendFile& file, int16_t gas, float value, rt::OleDate time) {
    checkGas(gas);
    const qint64 at = position(record, 0);
    uchar bytes[8];
    qToLittleEndian(time.value(), bytes);
    file.write(at, bytes, 8);
    qToLittleEndian(value, bytes);
    file.write(at + 8 + (gas - 1) * 4, bytes, 4);
}

void PutRecordTail(int32_t record, TrendFile& file, std::array<uint8_t, 2> digits) {
    file.write(position(record, 28), digits.data(), 2);
}

TrendRecordRange::TrendRecordRange(TrendFile& file, int32_t first, int32_t count)
    : file_(file), start_(position(first, 0)) {
    if (count <= 0) return;
    position(first + count - 1, TrendRecordSize - 1);
    size_ = static_cast<qint64>(count) * TrendRecordSize;
    bytes_ = file_.bytesToChange(start_, size_);
}

void TrendRecordRange::put(int32_t index, int offset, const uchar* data, int size) {
    const qint64 at = static_cast<qint64>(index) * TrendRecordSize + offset;
    if (index < 0 || at + size > size_)
        throw rt::RuntimeError(63, QStringLiteral("Bad record number"));
    std::memcpy(bytes_ + at, data, size);
    file_.changed(start_ + at, start_ + at + size);
}

void TrendRecordRange::putSample(int32_t index, int16_t gas, float value, rt::OleDate time) {
    checkGas(gas);
    uchar bytes[8];
    qToLittleEndian(time.value(), bytes);
    put(index, 0, bytes, 8);
    qToLittleEndian(value, bytes);
    put(index, 8 + (gas - 1) * 4, bytes, 4);
}

void TrendRecordRange::putRecordTail(int32_t index, std::array<uint8_t, 2> digits) {
    put(index, 28, digits.data(), 2);
}

std::unique_ptr<TrendFile> OpenStoredTrendFile(const QString& path, const QString& dataFolder) {
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // A path that leads nowhere is the caller's to tell; one that leads out is none to read.
    if (real.isEmpty()) cannotOpen(path, ENOENT);
    if (!liesInside(real, data)) return nullptr;
    struct stat st {};
    // No regular file (a FIFO, a device, a socket, a folder): a reader may wait on it for ever,
    // or change what it stands for by opening it.
    if (::stat(QFile::encodeName(real).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return nullptr;
    auto file = std::make_unique<TrendFile>(path, TrendFile::Mode::ReadOnly);
    // The file opened is the one looked at: a link changed meanwhile leads nowhere else.
    if (!liesInside(file->realPath(), data)) return nullptr;
    return file;
}

float GetSampleValue(int32_t record, TrendFile& file, int16_t gas) {
    checkGas(gas);
    uchar bytes[4];
    file.read(position(record, 8 + (gas - 1) * 4), bytes, 4);
    return qFromLittleEndian<float>(bytes);
}

TrendRecord GetTrendRecord(int32_t record, TrendFile& file) {
    uchar bytes[TrendRecordSize];
    file.read(position(record, 0), bytes, TrendRecordSize);
    TrendRecord r;
    r.time = rt::OleDate(qFromLittleEndian<double>(bytes));
    for (int g = 0; g < 5; ++g)
        r.values[g] = qFromLittleEndian<float>(bytes + 8 + g * 4);
    r.status = {bytes[28], bytes[29]};
    return r;
}

std::optional<TrendRecord> ReadTrendRecord(int32_t record, TrendFile& file) {
    const TrendRecord r = GetTrendRecord(record, file);
    if (!TrendRecordHeld(record, file)) return std::nullopt;
    return r;
}

bool TrendRecordHeld(int32_t record, const TrendFile& file) {
    return file.holds(static_cast<qint64>(record) * TrendRecordSize);
}

QString SanitizeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const bool bad = c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? QLatin1Char('_') : c;
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QLatin1Char('_'));
    return out;
}

QString TrendFolder(const QString& dataFolder, rt::OleDate start) {
    return dataFolder + QLatin1Char('/') + rt::FormatDate(start, QStringLiteral("yy")) +
           QLatin1Char('/') + rt::FormatDate(start, QStringLiteral("mm"));
}

QString TrendFilePath(const QString& dataFolder, rt::OleDate start, const QString& recordName) {
    return TrendFolder(dataFolder, start) + QLatin1Char('/') + SanitizeFileName(recordName) +
           QStringLiteral(".Dat");
}

namespace {

// Makes the folder at `path` when it is missing; true when it was made. A folder that is there
// is left as it is; a link is followed, never replaced.
bool makeFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString parent = folderOf(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return false;
        throw storeError(path, ENOTDIR, QString());
    }
    const int missing = errno;
    // A link whose target is not there (a disk that is not mounted): nothing is made in its
    // place.
    if (missing == ENOENT && ::lstat(name.constData(), &st) == 0)
        throw storeError(path, ENOENT, QString());
    if (missing != ENOENT) throw storeError(parent, missing, QString());
    if (::mkdir(name.constData(), 0777) == 0) return true;
    const int error = errno;
    // Made meanwhile by someone else: it is there.
    if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    if (error == EEXIST) throw storeError(path, ENOTDIR, QString());
    throw storeError(
        parent, error,
        QStringLiteral("Cannot make the folder %1: %2").arg(path, qt_error_string(error)));
}

}  // namespace

void CreateTrendFolders(const QString& dataFolder, rt::OleDate start) {
    const QString month = QDir::cleanPath(TrendFolder(dataFolder, start));
    const QString year = folderOf(month), data = folderOf(year);
    for (const QString& folder : {data, year, month})
        if (makeFolder(folder)) foldersOnDisk().madeIn(folderOf(folder));
}

void DeleteFolder(const QString& path) {
    if (path.isEmpty() || QDir::isRelativePath(path) || QDir(path).isRoot()) return;
    QDir(path).removeRecursively();
}

namespace {

// The entries of a folder by the system's bytes of their names, with whether each is a folder
// (never through a link) or a regular file. Names that are not valid in the system's encoding
// are listed as they are. `read`, when given, is set false when the folder is there but could
// not be read whole.
struct RawEntry {
    QByteArray name;
    bool folder = false, file = false;
};
std::vector<RawEntry> rawEntries(const QByteArray& folder, bool* read = nullptr) {
    std::vector<RawEntry> entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        if (read && errno != ENOENT) *read = false;
        return entries;
    }
    const auto close = qScopeGuard([dir] { ::closedir(dir); });
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (read && errno != 0) *read = false;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = folder + '/' + name;
        // The kind the folder tells spares a look at each of many trend files.
        if (entry->d_type != DT_UNKNOWN) {
            entries.push_back({path, entry->d_type == DT_DIR, entry->d_type == DT_REG});
            continue;
        }
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) continue;
        entries.push_back({path, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
    }
    return entries;
}

// Removes a folder's entries: links and files are removed themselves, sub-folders with all
// they hold. False when anything stays; each entry that stayed for a reason of its own goes to
// `kept`, its cause in the user's words (the system's own go to the serial log). By the names'
// own bytes: an entry whose name is not valid text is removed like any other.
bool removeEntries(const QByteArray& folder, std::vector<RemovalFailure>& kept) {
    bool all = true;
    for (const RawEntry& entry : rawEntries(folder)) {
        const QString path = QFile::decodeName(entry.name);
        QString reason;
        int error = 0;
        if (entry.folder) {
            // A folder that keeps something stays because of it: what it keeps is named.
            if (!removeEntries(entry.name, kept)) {
                all = false;
                continue;
            }
            // The system's own call, so that its reason can be told.
            if (::rmdir(entry.name.constData()) == 0) continue;
            error = errno;
            reason = qt_error_string(error);
        } else if (platform::RemoveFileNamed(entry.name, &reason, &error)) {
            continue;
        }
        LogDetail(QStringLiteral("Cannot remove %1: %2").arg(path, reason));
        kept.push_back({path, platform::SystemCauseText(error)});
        all = false;
    }
    return all;
}

}  // namespace

bool EmptyDataFolder(const QString& dataFolder, const QString& programFolder,
                     std::vector<RemovalFailure>* kept) {
    if (dataFolder.isEmpty() || programFolder.isEmpty() || QDir::isRelativePath(dataFolder) ||
        QDir::isRelativePath(programFolder))
        return false;
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (program.isEmpty() || QDir(program).isRoot()) return false;
    const QFileInfo data(QDir::cleanPath(dataFolder));
    if (data.isSymLink()) {
        // The user's data folder kept elsewhere (another disk) through a link that stands in the
        // program folder: what it leads to is emptied like the folder itself, and the link
        // stays. Never a folder that holds the program folder, nor the system's root.
        if (QFileInfo(data.absolutePath()).canonicalFilePath() != program) return false;
        const QString target = data.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isDir() || QDir(target).isRoot() ||
            (program + QLatin1Char('/')).startsWith(target + QLatin1Char('/')))
            return false;
        std::vector<RemovalFailure> stayed;
        if (!removeEntries(QFile::encodeName(target), stayed)) {
            qWarning("The data folder %s could not be emptied whole", qPrintable(target));
            if (kept) kept->insert(kept->end(), stayed.begin(), stayed.end());
            return false;
        }
        return true;
    }
    if (data.exists()) {
        const QString canonical = data.canonicalFilePath();
        if (!data.isDir() || canonical == program ||
            !canonical.startsWith(program + QLatin1Char('/')))
            return false;
        std::vector<RemovalFailure> stayed;
        if (!removeEntries(QFile::encodeName(canonical), stayed)) {
            qWarning("The data folder %s could not be emptied whole", qPrintable(canonical));
            if (kept) kept->insert(kept->end(), stayed.begin(), stayed.end());
            return false;
        }
        return true;
    }
    // Gone already: made again, inside the program folder only.
    if (QFileInfo(data.absolutePath()).canonicalFilePath() != program) return false;
    return QDir().mkpath(data.absoluteFilePath());
}

namespace {

// A kept file's trend file and row, from its name "<trend file>.<SeqNo><suffix>".
std::optional<KeptTrendFile> keptFile(const QString& path, const char* suffix, bool deleted) {
    const QString stem = path.left(path.size() - qsizetype(std::strlen(suffix)));
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return std::nullopt;
    bool number = false;
    const int64_t seqNo = stem.mid(dot + 1).toLongLong(&number);
    const QString trendPath = stem.left(dot);
    if (!number || QFileInfo(trendPath).fileName().isEmpty() ||
        keptPath(trendPath, seqNo, suffix) != path)
        return std::nullopt;
    return KeptTrendFile{path, trendPath, seqNo, deleted};
}

// Whether a name is one of a file kept aside or left by a trend file's writing.
bool keptName(const QByteArray& name) {
    return name.endsWith(TrendTempSuffix) || name.endsWith(TrendReadySuffix) ||
           name.endsWith(TrendDeletedSuffix);
}

// What one pass over the month folders DataFolder/yy/mm finds kept aside or left.
struct KeptScan {
    std::vector<KeptTrendFile> kept;
    std::vector<QByteArray> leftovers;  // temporary files, by their names' bytes
    std::vector<QByteArray> months;     // the month folders looked through
    bool read = true;                   // every folder read whole
};
KeptScan scanKept(const QString& dataFolder) {
    KeptScan scan;
    for (const RawEntry& year : rawEntries(QFile::encodeName(dataFolder), &scan.read))
        if (year.folder)
            for (const RawEntry& month : rawEntries(year.name, &scan.read))
                if (month.folder) {
                    scan.months.push_back(month.name);
                    for (const RawEntry& file : rawEntries(month.name, &scan.read)) {
                        if (!file.file) continue;
                        if (file.name.endsWith(TrendTempSuffix)) {
                            scan.leftovers.push_back(file.name);
                            continue;
                        }
                        for (const auto& [suffix, deleted] : {std::pair{TrendReadySuffix, false},
                                                              std::pair{TrendDeletedSuffix, true}})
                            if (file.name.endsWith(suffix))
                                if (const auto one =
                                        keptFile(QFile::decodeName(file.name), suffix, deleted))
                                    scan.kept.push_back(*one);
                    }
                }
    return scan;
}

// Syncs each month folder looked through. A run killed between a rename or a removal there and
// the sync of its folder (a store, a deletion, a start), or whose sync failed, left a change
// that only the cache holds: a start that finds nothing left there still has to put it on the
// disk before it notes that nothing is left, or a power cut after the note brings back what it
// had finished. False when a folder cannot be synced. A folder whose name is no valid text is
// none of the program's: nothing of it is ever put in place.
bool syncMonths(const std::vector<QByteArray>& months) {
    bool all = true;
    for (const QByteArray& name : months) {
        const QString month = QFile::decodeName(name);
        if (QFile::encodeName(month) != name) continue;
        try {
            platform::SyncFolder(month);
        } catch (const rt::RuntimeError& e) {
            qWarning("%s", qPrintable(e.description()));
            all = false;
        }
    }
    return all;
}

}  // namespace

KeptAside FindKeptAside(const QString& dataFolder) {
    KeptAside found;
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder)) {
        found.whole = false;
        return found;
    }
    // A data folder of many years' files: the window goes on while it is looked through.
    platform::RunOffWindowThread([&] {
        KeptScan scan = scanKept(dataFolder);
        found.kept = std::move(scan.kept);
        found.whole = scan.read && syncMonths(scan.months);
        // By the names' own bytes: a leftover whose name is not valid text is removed too.
        for (const QByteArray& name : scan.leftovers) {
            QString reason;
            if (platform::RemoveFileNamed(name, &reason)) {
                found.changedFolders.insert(folderOf(QFile::decodeName(name)));
            } else {
                qWarning("The temporary trend file %s could not be removed: %s", name.constData(),
                         qPrintable(reason));
                found.whole = false;
            }
        }
    });
    return found;
}

bool NothingKeptAside(const QString& dataFolder) {
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder)) return false;
    struct stat st {};
    const bool stands =
        ::lstat(QFile::encodeName(noteIn(dataFolder)).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // Seen standing: this process may write it again once what it keeps aside is gone.
    if (stands && noteState(dataFolder) == NoteState::Unknown)
        setNoteState(dataFolder, NoteState::Standing);
    return stands;
}

void NoteNothingKeptAside(const QString& dataFolder) {
    const QString note = noteIn(dataFolder);
    platform::RunOffWindowThread([&] {
        platform::PassFileStep(platform::FileStep::Write, note);
        const int fd = ::open(QFile::encodeName(note).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0) {
            const int error = errno;
            throw platform::FileStepError(
                QStringLiteral("Cannot write %1: %2").arg(note, qt_error_string(error)), error);
        }
        ::close(fd);
        platform::SyncFile(note);
        platform::SyncFolder(QDir::cleanPath(dataFolder));
    });
    setNoteState(dataFolder, NoteState::Standing);
}

void ForgetNothingKeptAside(const QString& dataFolder) {
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder)) return;
    const NoteState state = noteState(dataFolder);
    if (state == NoteState::Removed || state == NoteState::Unclean) return;
    const QString folder = QDir::cleanPath(dataFolder);
    platform::RunOffWindowThread([&] {
        // Not seen by this process and not there: only this process writes it, and a start
        // that does not find it writes it only once it is on the disk.
        struct stat st {};
        if (state == NoteState::Unknown &&
            ::lstat(QFile::encodeName(noteIn(folder)).constData(), &st) != 0 && errno == ENOENT)
            return;
        QString reason;
        int error = 0;
        if (!platform::RemoveFile(noteIn(folder), &reason, &error))
            throw platform::FileStepError(
                QStringLiteral("Cannot remove %1: %2").arg(noteIn(folder), reason), error);
        // Also when the note was gone: a removal not yet on the disk (a deletion of
        // everything) must not come back after a power cut beside the files kept aside now.
        platform::SyncFolder(folder);
    });
    setNoteState(folder, state == NoteState::Standing ? NoteState::Removed : NoteState::Unclean);
}

bool RenewNothingKeptAside(const QString& dataFolder) {
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder) ||
        noteState(dataFolder) != NoteState::Removed)
        return false;
    std::set<QString> folders;
    {
        NoteBook& book = noteBook();
        const std::lock_guard<std::mutex> lock(book.mutex);
        folders = book.touched[QDir::cleanPath(dataFolder)];
    }
    bool nothing = true;
    try {
        platform::RunOffWindowThread([&] {
            for (const QString& folder : folders) {
                const QByteArray name = QFile::encodeName(folder);
                for (const RawEntry& entry : rawEntries(name, &nothing))
                    if (entry.file && keptName(entry.name)) nothing = false;
                if (!nothing) return;
                // What left the folder is on the disk before the note says it is gone.
                struct stat st {};
                if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                    platform::SyncFolder(folder);
            }
        });
        if (!nothing) return false;
        NoteNothingKeptAside(dataFolder);
        return true;
    } catch (const rt::RuntimeError& e) {
        qWarning("The next start looks for kept trend files again: %s",
                 qPrintable(e.description()));
        return false;
    }
}

}  // namespace core
