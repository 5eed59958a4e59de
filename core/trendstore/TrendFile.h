#pragma once

// A trend file as the program reads and writes it: through a buffer in memory, so that decoding
// a data line costs one write, not one per sample, and the next line of the same file reads
// nothing again. Only one object may write a file at a time. A stored trend file is read only
// when it is a regular file inside the data folder, opened so that nothing waits on it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace core {

class TrendFileSteps;

// A trend file opened for reading and writing (created when missing), for reading only, or
// written in the background by the trend writer's thread.
// Writes are collected in memory and written in one piece when the file is flushed or closed,
// so that decoding a data line costs one write, not one per sample; what was read or written
// stays in memory after a flush, so the next line of the same file reads nothing again.
// Writing past the end extends the file; reading past it gives zeros (a file found cut short
// since it was opened tells which of them it no longer holds: holds()). Only one object may
// write a file at a time.
class TrendFile {
  public:
    enum class Mode {
        ReadWrite,  // created when missing, kept as it is
        Restart,    // created when missing, emptied when present
        ReadOnly,   // never created nor changed: a write raises error 75
    };

    // Raises error 75 when the file cannot be opened. A file opened for reading only must be a
    // regular file, opened so that nothing waits: a FIFO, a device or a socket raises error 75
    // at once.
    explicit TrendFile(const QString& path, Mode mode = Mode::ReadWrite);
    // A temporary file that the trend writer's thread makes and writes (`steps`): flush()
    // hands what is pending to that thread and returns at once, so that a slow disk never
    // holds the caller. The first step that fails is kept, and raised (as flush() raises) by
    // the next flush() or close(); what is handed on after it is not written. Without
    // `written` the file is new and empty, and nothing of it is read; with it, it holds what
    // earlier opens wrote, read as the disk holds it (their writes done), and a file that
    // cannot be read raises error 75.
    TrendFile(const QString& path, std::shared_ptr<TrendFileSteps> steps, bool written);
    ~TrendFile();
    TrendFile(const TrendFile&) = delete;
    TrendFile& operator=(const TrendFile&) = delete;

    void write(qint64 position, const void* data, int size);
    void read(qint64 position, void* data, int size);
    // The bytes [position, position + size) in memory (what lies past the end reads as zeros),
    // to be changed in place; changed() then tells which of them were, and only those count as
    // written. Valid until the next call on the file.
    char* bytesToChange(qint64 position, qint64 size);
    void changed(qint64 begin, qint64 end);
    qint64 size() const;
    QString fileName() const { return path_; }
    // The path of the file the system opened, every link resolved; empty when it cannot be
    // told.
    QString realPath() const;
    // For a file opened for reading only, before its first read: the file ends, for this
    // object, after `length` bytes. Nothing beyond is ever read from the disk; a read there
    // gives zeros as past the end.
    void limitTo(qint64 length);
    // The whole records the file holds (core/TrendRecords.h).
    int32_t RecordCount() const;
    // For a file opened for reading only: true once a read found the file shorter than it was
    // when opened (cut short meanwhile by another program); the file then ends, for this
    // object, where the read found its end.
    bool cutShort() const { return cutShort_; }
    // Whether the bytes up to `end` are the file's own: false past the end a read found in a
    // file cut short since it was opened, where what was read are zeros the file no longer
    // holds.
    bool holds(qint64 end) const { return !cutShort_ || end <= fileLength_; }
    // Writes what is pending (hands it on, for a file written in the background); raises
    // error 75 when the file system refuses.
    void flush();
    // Waits for what is pending to be written and closes the file; raises as flush() does.
    void close();

    // For a file written in the background: hands what is pending on and closes the file
    // without waiting; the writes go on by themselves, and the writing thread lets the file's
    // handle go after the last of them.
    void handOff() noexcept;
    // Closes the file, dropping what was not written yet (a write under way ends by itself):
    // for a file whose content is thrown away.
    void abandon() noexcept;

  private:
    void cover(qint64 begin, qint64 end);
    void refuseReadOnly() const;
    void closeFile();

    QString path_;  // as it was given: every step of the file is told by it
    // Read (and written, but for a file written in the background) through the disk layer; a
    // new file written in the background has none open.
    int fd_ = -1;
    bool open_ = false;
    bool readOnly_ = false;
    // The file's length on disk: known at open and moved only by this object's own writes, so
    // the system is asked once per open, not once per sample.
    qint64 fileLength_ = 0;
    bool cutShort_ = false;
    QByteArray buffer_;  // bytes [bufferStart_, bufferStart_ + buffer_.size()) of the file
    qint64 bufferStart_ = 0;
    // The written part of the buffer; only that goes to the file, so reading past the end
    // never extends it.
    qint64 dirtyBegin_ = 0, dirtyEnd_ = 0;
    std::shared_ptr<TrendFileSteps> steps_;  // set when written in the background
};

// A stored download's trend file opened for reading, when it is one a reader may take: a
// regular file whose real path (every link resolved) lies inside the real data folder. nullptr
// when it is none (a FIFO, a device, a socket, a folder, or a file that a link leads to outside
// the data folder): such a file is neither opened nor waited on, and the reader tells it
// damaged. Raises error 75 when a file that may be read cannot be opened.
std::unique_ptr<TrendFile> OpenStoredTrendFile(const QString& path, const QString& dataFolder);

}  // namespace core
