#include "link/DumpListWriter.h"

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
}

void DumpListWriter::write(const QByteArray& bytes) {
    {
        const std::lock_guard<std::mutex> held(lock_);
        // The list has ended: a late answer would land after its total time.
        if (finishing_) return;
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
    finishing_ = true;
    work_.notify_all();
    done_.wait(held, [this] { return closed_; });
}

void DumpListWriter::run() {
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
        work_.wait(held, [this] { return stop_ || finishing_ || !pages_.empty(); });
        if (pages_.empty()) break;
        const QByteArray page = pages_.front();
        pages_.pop_front();
        // After a refused page the rest is dropped: the list would have a hole.
        if (!failure_.isEmpty()) continue;
        held.unlock();
        QString failed;
        try {
            platform::WriteAll(fd_, path_, page);
        } catch (const platform::FileStepError& e) {
            failed = e.description();
        }
        held.lock();
        if (failure_.isEmpty()) failure_ = failed;
    }
    // A list with a refused page is not worth a sync; it is closed all the same.
    const bool sync = finishing_ && failure_.isEmpty();
    held.unlock();
    const QString failed = end(sync);
    held.lock();
    if (failure_.isEmpty()) failure_ = failed;
    closed_ = true;
    done_.notify_all();
}

QString DumpListWriter::end(bool sync) {
    QString failed;
    if (sync) {
        try {
            platform::SyncFile(path_);
        } catch (const platform::FileStepError& e) {
            failed = e.description();
        }
    }
    // A file system may report a write it could not keep only at the close.
    const int error = platform::CloseFile(fd_, path_);
    fd_ = -1;
    if (error && failed.isEmpty())
        failed = QStringLiteral("Cannot write %1: %2").arg(path_, qt_error_string(error));
    return failed;
}

}  // namespace comm
