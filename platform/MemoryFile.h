#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A file that lives in memory only, never on a disk: a writer that can only be given a file's
// path (a printer's engine) writes into it at memory's speed, however slow or stuck the disk
// is, and its content is read back in pieces to be written where it is kept. It goes with the
// object; nothing of it is ever left behind, whatever ends the process.
class MemoryFile {
  public:
    // Raises error 75 with the system's reason when the system gives no such file.
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The path any opener of this process writes or reads the file by.
    const QString& path() const { return path_; }
    // How many bytes it holds. Raises error 75 with the system's reason.
    qint64 size() const;
    // Up to `length` bytes from `offset` on (fewer at its end). Raises error 75 with the
    // system's reason.
    QByteArray read(qint64 offset, qint64 length) const;

  private:
    int fd_ = -1;
    QString path_;
};

}  // namespace platform
