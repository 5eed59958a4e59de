#pragma once

// Reading a file without ever waiting on it, each step through the disk layer: only a regular
// file is opened; a FIFO, a device, a socket or a folder is refused without being opened, and
// any other failure is told by the system's error number. The open and every read pass the
// file-step watcher (platform/Disk.h) as the steps that change the disk do, so that a slow disk
// is seen holding the reader, and the reader is seen on its thread.

#include <QByteArray>
#include <QString>
#include <utility>

namespace platform {

// What opening a file for reading found.
enum class FileOpen {
    Opened,     // a regular file, open
    Irregular,  // a FIFO, a device, a socket or a folder: refused, never opened whole
    Failed,     // the system refused (missing, no permission, ...): its error number is given
};

// Opens `path` for reading (platform::OpenForReading), so that nothing ever waits: only a
// regular file is opened. A FIFO, a device, a socket or a folder is refused at once, without
// being read (a FIFO would keep the open waiting for a writer, a device may do something when
// opened). The descriptor, read through platform::ReadAt and closed by the caller; or -1, with
// `opened` telling why and `error` the system's error number where it refused.
int OpenRegularFile(const QString& path, FileOpen& opened, int& error);

// A regular file open for reading (OpenRegularFile), closed when it goes; each read a step of
// the disk layer.
class RegularFile {
  public:
    explicit RegularFile(QString path) : path_(std::move(path)) {}
    ~RegularFile() { close(); }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens it; `error` receives the system's error number when it fails.
    FileOpen open(int& error);
    bool isOpen() const { return fd_ >= 0; }
    // Its length as the system tells it now: 0 when it cannot.
    qint64 size() const;
    // Up to `size` bytes at `position`: the bytes read, fewer only where the file ends, or -1
    // with the system's reason in errno.
    qint64 readAt(qint64 position, char* into, qint64 size) const;
    // Its first bytes, at most `most` of them, read in pieces of at most 64 kB until a read gives
    // nothing (a small file is two reads, the second finding its end), never more than `most`
    // bytes in memory. `error` receives the system's error number of a read that failed: what
    // was read before it is given.
    QByteArray readHead(qint64 most, int& error) const;
    void close();

  private:
    QString path_;
    int fd_ = -1;
};

}  // namespace platform
