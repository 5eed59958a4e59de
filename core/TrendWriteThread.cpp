#include "core/TrendWriteThread.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

#include "core/TrendStoreError.h"
#include "platform/FileSteps.h"

namespace core {

// The one thread that writes trend files. What it finds of each file's writes (the first that
// failed) it keeps in them, under its own lock.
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

TrendFileWrites::TrendFileWrites(QString path, QString stepPath, int fd)
    : path_(std::move(path)), stepPath_(std::move(stepPath)), fd_(fd) {}

TrendFileWrites::~TrendFileWrites() {
    if (fd_ >= 0) ::close(fd_);
}

bool TrendFileWrites::add(const std::shared_ptr<TrendFileWrites>& writes, qint64 position,
                          QByteArray bytes) {
    return TrendWriteThread::instance().add(writes, position, std::move(bytes));
}

void TrendFileWrites::release(const std::shared_ptr<TrendFileWrites>& writes) {
    TrendWriteThread::instance().release(writes);
}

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
    if (error) throw TrendWriteError(path_, error, reason);
}

}  // namespace core
