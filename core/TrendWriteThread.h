#pragma once

// The one thread that writes trend files, in the order the writes were handed on: a window that
// decodes the instrument's lines hands each line's bytes on and goes on at once, so that a slow
// disk never holds it. Each file's writes keep the file's own handle, so that they outlive the
// file's close; the first write of a file that fails is kept for the file to raise, and what is
// handed on after it is not written.

#include <QByteArray>
#include <QString>
#include <memory>

namespace core {

class TrendWriteThread;

// The writes of one trend file handed to the writing thread, and how they went.
class TrendFileWrites {
  public:
    // `fd`: the file's own handle, closed once the last write is done.
    TrendFileWrites(QString path, QString stepPath, int fd);
    ~TrendFileWrites();
    TrendFileWrites(const TrendFileWrites&) = delete;
    TrendFileWrites& operator=(const TrendFileWrites&) = delete;

    // Hands on the write of `bytes` at `position`, after those handed on before. A write of a
    // file that failed before is dropped (false): the failure is what the file tells.
    static bool add(const std::shared_ptr<TrendFileWrites>& writes, qint64 position,
                    QByteArray bytes);
    // After the file's last write: its handle is let go once that is done.
    static void release(const std::shared_ptr<TrendFileWrites>& writes);
    // Drops what of its writes is not done yet (a write under way ends first).
    static void cancel(const TrendFileWrites& writes);
    // The first write that failed, as the file's flush would have raised it; only once every
    // write handed on is done (WaitForTrendWrites).
    void raiseFailure() const;
    bool failed() const;

  private:
    friend class TrendWriteThread;

    QString path_;      // as the file was given, for the error
    QString stepPath_;  // as the file-step watcher is told
    int fd_;
    // Set by the writing thread, under its lock.
    int error_ = 0;
    QString reason_;
    bool failed_ = false;
};

// Blocks, letting no event through, until every trend write handed to the disk is done: for
// work that then reads the trend files as the disk holds them.
void WaitForTrendWrites();

}  // namespace core
