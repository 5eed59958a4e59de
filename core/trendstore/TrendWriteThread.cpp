/*
 * A single background thread runs the disk steps of trend files in the order they were handed on,
 * each step as a closure over its file's TrendFileSteps. The static TrendFileSteps functions wrap
 * each disk action (folders, temporary file, reopen, writes, release, removal) as a job. handOn
 * queues the job and raises the file's pending count. run pops jobs, runs each outside the lock,
 * keeps the file's first refusal, and lowers the count. Callers block on that count reaching zero,
 * or read the results through take once it has.
 */
#include "core/trendstore/TrendWriteThread.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendFolders.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/Disk.h"
#include "platform/FileReplacement.h"
#include "platform/FileSteps.h"
#include "platform/Waiting.h"

namespace core {

// The one thread that takes the trend files' steps. What it finds of each file's steps (the
// first that failed) it keeps in them, under its own lock.
class TrendWriteThread {
  public:
    using Kind = TrendFileSteps::Kind;

    // The thread starts on first use and is joined when statics are destroyed.
    static TrendWriteThread& instance() {
        static TrendWriteThread one;
        return one;
    }

    // A step of a file that failed before is dropped (false), but for one that runs always.
    bool handOn(const std::shared_ptr<TrendFileSteps>& steps, Kind kind,
                TrendFileSteps::Step step) {
        const std::lock_guard<std::mutex> held(lock_);
        // The count is raised only for an accepted job, so each decrement in run or dropWrites
        // matches one increment here.
        if (kind != Kind::Always && steps->failure_) return false;
        ++steps->pending_;
        jobs_.push_back({steps, kind, std::move(step)});
        work_.notify_one();
        return true;
    }
    // Until no step is queued nor under way.
    void waitForAll() {
        std::unique_lock<std::mutex> held(lock_);
        // running_ covers a job already popped but still running unlocked; without it the queue
        // would look idle in the middle of a step.
        done_.wait(held, [this] { return jobs_.empty() && !running_; });
    }
    bool pending() {
        const std::lock_guard<std::mutex> held(lock_);
        return !jobs_.empty() || running_;
    }
    // Until no step of `steps` is queued nor under way.
    void waitFor(const TrendFileSteps& steps) {
        std::unique_lock<std::mutex> held(lock_);
        // done_ is notified after every job and after dropWrites, so this re-checks the count each
        // time one of this file's jobs ends.
        done_.wait(held, [&steps] { return steps.pending_ == 0; });
    }
    void dropWrites(TrendFileSteps& steps) {
        const std::lock_guard<std::mutex> held(lock_);
        // Only this file's Write jobs go; its Step and Always jobs stay queued. For example, three
        // queued writes and a release leave pending_ at 1 instead of 4.
        const auto dropped = std::erase_if(jobs_, [&steps](const Job& job) {
            return job.steps.get() == &steps && job.kind == Kind::Write;
        });
        steps.pending_ -= static_cast<int>(dropped);
        done_.notify_all();
    }
    std::optional<TrendStoreRefusal> failure(const TrendFileSteps& steps) {
        const std::lock_guard<std::mutex> held(lock_);
        return steps.failure_;
    }
    // The steps' own, once they are all done: taken under the lock, after the writing thread's.
    template <class Take>
    auto take(Take take) {
        // This is the same lock run holds while setting failure_ and pending_, so what a finished
        // step stored is seen here.
        const std::lock_guard<std::mutex> held(lock_);
        return take();
    }

  private:
    struct Job {
        std::shared_ptr<TrendFileSteps> steps;
        Kind kind = Kind::Step;
        TrendFileSteps::Step step;
    };

    // thread_ is declared last, so the mutex, condition variables and queue are built before run
    // starts using them.
    TrendWriteThread() : thread_([this] { run(); }) {}
    ~TrendWriteThread() {
        {
            const std::lock_guard<std::mutex> held(lock_);
            // stop_ is set under the lock so the wait in run cannot miss the wake-up.
            stop_ = true;
            work_.notify_one();
        }
        thread_.join();
    }

    void run() {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            work_.wait(held, [this] { return stop_ || !jobs_.empty(); });
            // This returns only on an empty queue, so jobs queued before destruction still run.
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // A non-Always job of a file that already failed is popped and counted done without
            // running.
            if (job.kind == Kind::Always || !job.steps->failure_) {
                running_ = true;
                // The disk work runs unlocked, so handOn and the waits are not held behind a slow
                // disk.
                held.unlock();
                std::optional<TrendStoreRefusal> refused = job.step(*job.steps);
                held.lock();
                running_ = false;
                // Only the first refusal is kept; later ones are dropped.
                if (refused && !job.steps->failure_) job.steps->failure_ = std::move(refused);
            }
            --job.steps->pending_;
            done_.notify_all();
            // The last owner of the steps lets what they hold go: never under the lock.
            held.unlock();
            // The job may hold the last owner of the steps, whose destructor closes the handle.
            job = Job{};
            held.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable work_, done_;
    std::deque<Job> jobs_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

namespace {

// Opens the temporary file for the writes that follow, as it stands.
std::optional<TrendStoreRefusal> openForWrites(int& fd, const QString& path) {
    // On failure fd is left negative, so a later closeHandle does nothing.
    fd = platform::OpenForWriting(path, 0666, false);
    if (fd >= 0) return std::nullopt;
    // errno is read at once, before another call can change it.
    const int error = errno;
    return TrendStoreRefusal{
        FolderOf(path), error,
        QStringLiteral("Cannot open the trend file %1: %2").arg(path, qt_error_string(error))};
}

}  // namespace

TrendFileSteps::TrendFileSteps() = default;

TrendFileSteps::~TrendFileSteps() {
    closeHandle();
}

void TrendFileSteps::closeHandle() noexcept {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second close (release, then the destructor) do nothing.
    fd_ = -1;
}

void TrendFileSteps::handOn(const std::shared_ptr<TrendFileSteps>& steps, Kind kind, Step step) {
    // The accepted flag is not passed on; a dropped step shows up only through failed() or
    // raiseFailure().
    TrendWriteThread::instance().handOn(steps, kind, std::move(step));
}

void TrendFileSteps::makeFolders(const std::shared_ptr<TrendFileSteps>& steps,
                                 const QString& dataFolder, rt::OleDate start) {
    handOn(steps, Kind::Step,
           [dataFolder, start](TrendFileSteps&) { return MakeTrendFolders(dataFolder, start); });
}

void TrendFileSteps::makeTemporary(const std::shared_ptr<TrendFileSteps>& steps,
                                   const QString& trendPath) {
    handOn(steps, Kind::Step, [trendPath](TrendFileSteps& s) -> std::optional<TrendStoreRefusal> {
        try {
            // The trend file's own folder: a link there is replaced, never written
            // through.
            s.replacement_ = std::make_unique<platform::FileReplacement>(
                trendPath, QLatin1String(TrendTempSuffix),
                platform::FileReplacement::Links::Replace);
        } catch (const platform::FileStepError& e) {
            // Returning this refusal leaves replacement_ empty, so takeTemporary later yields
            // nullptr, and later Step and Write jobs of the file are skipped.
            return TrendStoreRefusal{FolderOf(trendPath), e.systemError(), e.description()};
        }
        s.temporary_ = s.replacement_->handOver();
        return openForWrites(s.fd_, s.temporary_);
    });
}

void TrendFileSteps::reopen(const std::shared_ptr<TrendFileSteps>& steps) {
    handOn(steps, Kind::Step, [](TrendFileSteps& s) {
        s.closeHandle();
        // Any handle still open is closed first, so reopening never holds two.
        return openForWrites(s.fd_, s.temporary_);
    });
}

bool TrendFileSteps::add(const std::shared_ptr<TrendFileSteps>& steps, qint64 position,
                         QByteArray bytes) {
    // The thread's handOn is called directly so the caller learns whether the write was accepted;
    // it is false once failure_ is set.
    return TrendWriteThread::instance().handOn(
        steps, Kind::Write,
        [position,
         bytes = std::move(bytes)](TrendFileSteps& s) -> std::optional<TrendStoreRefusal> {
            const int error =
                platform::WriteAt(s.fd_, s.temporary_, bytes.constData(), bytes.size(), position);
            // WriteAt gives zero on success and the system error number otherwise.
            if (!error) return std::nullopt;
            return TrendStoreRefusal{FolderOf(s.temporary_), error,
                                     QStringLiteral("Cannot write the trend file %1: %2")
                                         .arg(s.temporary_, qt_error_string(error))};
        });
}

void TrendFileSteps::release(const std::shared_ptr<TrendFileSteps>& steps) {
    // As Always, this runs even after a failure, so the handle is closed whatever happened.
    handOn(steps, Kind::Always, [](TrendFileSteps& s) {
        s.closeHandle();
        return std::nullopt;
    });
}

void TrendFileSteps::dropWrites(TrendFileSteps& steps) {
    TrendWriteThread::instance().dropWrites(steps);
}

void TrendFileSteps::remove(const std::shared_ptr<TrendFileSteps>& steps,
                            std::unique_ptr<platform::FileReplacement> taken) {
    // Queued writes are dropped first, since the file they target is about to be removed.
    dropWrites(*steps);
    // Held by the step, which may be copied: the one replacement goes when the step has run.
    auto kept = std::make_shared<std::unique_ptr<platform::FileReplacement>>(std::move(taken));
    handOn(steps, Kind::Always, [kept](TrendFileSteps& s) {
        s.closeHandle();
        // Each removes what it holds.
        s.replacement_.reset();
        kept->reset();
        return std::nullopt;
    });
}

void TrendFileSteps::wait(const TrendFileSteps& steps) {
    // The calling thread blocks until pending_ reaches zero.
    TrendWriteThread::instance().waitFor(steps);
}

std::unique_ptr<platform::FileReplacement> TrendFileSteps::takeTemporary() {
    return TrendWriteThread::instance().take([this] {
        closeHandle();
        // This is nullptr when makeTemporary failed or never ran.
        return std::move(replacement_);
    });
}

bool TrendFileSteps::failed() const {
    return TrendWriteThread::instance().failure(*this).has_value();
}

void TrendFileSteps::raiseFailure() const {
    if (const auto refused = TrendWriteThread::instance().failure(*this))
        throw TrendStoreError(*refused);
}

void WaitForTrendWrites() {
    TrendWriteThread::instance().waitForAll();
}

void SettleTrendWrites() {
    // When nothing is queued or running, this returns at once without leaving the window thread.
    if (TrendWriteThread::instance().pending()) platform::RunOffWindowThread(WaitForTrendWrites);
}

}  // namespace core
