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

// The line told in the place of the lines lost, in the style of the log's own notes.
QByteArray lostLine(std::uint64_t lines, const QTime& first) {
    const QString text = lines == 1
                             ? QStringLiteral(
                                   "<<< 1 line of this log was not kept: the disk did not "
                                   "take it in time >>>")
                             : QStringLiteral(
                                   "<<< %1 lines of this log were not kept: the disk did not "
                                   "take them in time >>>")
                                   .arg(lines);
    // The time of the first line lost, as a line carries the time it was handed on.
    return (first.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text +
            QStringLiteral("\r\n"))
        .toUtf8();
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
    // A line is lost only while the writer is behind: one longer than the bound alone still
    // goes out when nothing else waits.
    if (queued_ > 0 && queued_ + bytes.size() > QueueBoundBytes) {
        Lost& lost = lost_[path];
        if (lost.lines++ == 0) lost.first = QTime::currentTime();
        return;
    }
    // Those lost before it are told before it.
    tellLost();
    const qsizetype size = bytes.size();
    queue_.push_back({path, std::move(bytes), {}, size});
    queued_ += size;
    ++handedOn_;
    work_.notify_one();
}

void LogWriter::run(Job job) {
    const std::lock_guard<std::mutex> held(lock_);
    // A job may move the file they were meant for: they are told there first.
    tellLost();
    queue_.push_back({QString(), QByteArray(), std::move(job)});
    ++handedOn_;
    work_.notify_one();
}

std::uint64_t LogWriter::handedOn() {
    const std::lock_guard<std::mutex> held(lock_);
    // Whoever waits for the lines handed on (a reader of the log, the program's end) finds the
    // lost ones told.
    tellLost();
    return handedOn_;
}

qsizetype LogWriter::queuedBytes() const {
    const std::lock_guard<std::mutex> held(lock_);
    return queued_;
}

void LogWriter::tellLost() {
    // Not counted against the bound: there is one for each file at most between two lines or
    // jobs kept, and it must not be lost in its turn.
    for (const auto& [path, lost] : lost_) {
        queue_.push_back({path, lostLine(lost.lines, lost.first), {}});
        ++handedOn_;
    }
    if (!lost_.empty()) work_.notify_one();
    lost_.clear();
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
        const qsizetype counted = entry.counted;
        entry = Entry();
        held.lock();
        queued_ -= counted;
        ++written_;
        // The disk takes writes again and the queue has room: the lines lost are told now,
        // not only with the next line of their file.
        if (!lost_.empty() && queued_ < QueueBoundBytes) tellLost();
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
