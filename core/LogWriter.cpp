#include "core/LogWriter.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <exception>
#include <utility>

#include "platform/Disk.h"
#include "platform/FileReplacement.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

// The application's end: what is queued is written, within the limit.
void writeQueuedAtTheEnd() {
    if (!LogWriter::instance().waitFor(LogWriter::instance().handedOn(), LogWriter::EndDrainMs))
        qWarning(
            "Communication log: the disk did not take the last lines within %d ms; the "
            "program ends without them",
            LogWriter::EndDrainMs);
}

}  // namespace

LogWriter& LogWriter::instance() {
    // Never destroyed: a thread stuck on a hung disk is never waited for at the process's end.
    static LogWriter* const one = [] {
        auto* writer = new LogWriter;
        qAddPostRoutine(writeQueuedAtTheEnd);
        return writer;
    }();
    return *one;
}

LogWriter::LogWriter() {
    std::thread thread([this] { loop(); });
    thread_ = thread.get_id();
    thread.detach();
}

void LogWriter::append(const QString& path, QByteArray bytes) {
    const std::lock_guard<std::mutex> held(lock_);
    queue_.push_back({path, std::move(bytes), {}});
    ++handedOn_;
    work_.notify_one();
}

void LogWriter::run(Job job) {
    const std::lock_guard<std::mutex> held(lock_);
    queue_.push_back({QString(), QByteArray(), std::move(job)});
    ++handedOn_;
    work_.notify_one();
}

std::uint64_t LogWriter::handedOn() const {
    const std::lock_guard<std::mutex> held(lock_);
    return handedOn_;
}

bool LogWriter::waitFor(std::uint64_t mark, int mostMs) const {
    if (onWriterThread()) return true;
    std::unique_lock<std::mutex> held(lock_);
    const auto written = [this, mark] { return written_ >= mark; };
    if (mostMs < 0) {
        done_.wait(held, written);
        return true;
    }
    return done_.wait_for(held, std::chrono::milliseconds(mostMs), written);
}

bool LogWriter::onWriterThread() const {
    return std::this_thread::get_id() == thread_;
}

void LogWriter::loop() {
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
        work_.wait(held, [this] { return !queue_.empty(); });
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        held.unlock();
        if (entry.job) {
            try {
                entry.job();
            } catch (const rt::RuntimeError& e) {
                qWarning("Communication log: %s", qPrintable(e.description()));
            } catch (const std::exception& e) {
                qWarning("Communication log: %s", e.what());
            }
        } else {
            write(entry.path, entry.bytes);
        }
        entry = Entry();
        held.lock();
        ++written_;
        done_.notify_all();
    }
}

void LogWriter::write(const QString& path, const QByteArray& bytes) {
    // The user's link whose target is missing (a disk that is away): no log is made where it
    // leads.
    if (const QFileInfo info(path); info.isSymLink() && !info.exists()) {
        told(path, QStringLiteral("Cannot write the log %1: it is a link to %2, which is not there")
                       .arg(path, platform::LinkTargetOf(path)));
        return;
    }
    // A link the user made to a log elsewhere is written where it leads.
    const QString file = platform::LinkTargetOf(path);
    const int fd = platform::OpenForWriting(file, 0666, /*append*/ true);
    if (fd < 0) {
        const int error = errno;
        told(path, QStringLiteral("Cannot write %1: %2").arg(file, qt_error_string(error)));
        return;
    }
    try {
        platform::WriteAll(fd, file, bytes);
    } catch (const rt::RuntimeError& e) {
        ::close(fd);
        told(path, e.description());
        return;
    }
    ::close(fd);
    failing_.erase(path);
}

void LogWriter::told(const QString& path, const QString& reason) {
    if (failing_.insert(path).second) qWarning("Communication log: %s", qPrintable(reason));
}

}  // namespace core
