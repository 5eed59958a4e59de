#include "link/DumpListWriter.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Disk.h"
#include "platform/FileSteps.h"
#include "runtime/RuntimeError.h"

namespace comm {

DumpListWriter::DumpListWriter(const QString& path) : path_(path) {
    fd_ = platform::OpenEmptied(path, 0666, platform::AtLink::Follow);
    if (fd_ < 0)
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            QStringLiteral("Cannot write %1: %2").arg(path, qt_error_string(errno)));
    thread_ = std::thread([this] { run(); });
}

DumpListWriter::~DumpListWriter() {
    {
        const std::lock_guard<std::mutex> held(lock_);
        stop_ = true;
    }
    work_.notify_all();
    thread_.join();
    ::close(fd_);
}

void DumpListWriter::write(const QByteArray& bytes) {
    {
        const std::lock_guard<std::mutex> held(lock_);
        pages_.push_back(bytes);
    }
    work_.notify_all();
}

QString DumpListWriter::failure() const {
    const std::lock_guard<std::mutex> held(lock_);
    return failure_;
}

void DumpListWriter::finish() {
    std::unique_lock<std::mutex> held(lock_);
    done_.wait(held, [this] { return pages_.empty() && !writing_; });
}

void DumpListWriter::run() {
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
        work_.wait(held, [this] { return stop_ || !pages_.empty(); });
        if (pages_.empty()) return;
        const QByteArray page = pages_.front();
        pages_.pop_front();
        // After a refused page the rest is dropped: the list would have a hole.
        if (failure_.isEmpty()) {
            writing_ = true;
            held.unlock();
            QString failed;
            try {
                platform::WriteAll(fd_, path_, page);
            } catch (const platform::FileStepError& e) {
                failed = e.description();
            }
            held.lock();
            writing_ = false;
            if (failure_.isEmpty()) failure_ = failed;
        }
        done_.notify_all();
    }
}

}  // namespace comm
