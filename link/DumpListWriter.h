#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace comm {

// The memory dump list's file, written on a thread of its own: the link hands each page on as
// its answer arrives (from inside its receive path, which must never wait for a disk) and goes
// on; the pages reach the file in order. A page the file refuses stops the writing: the link
// learns it at its next page, or at the end, and the read ends with the system's reason. At the
// end the same thread syncs the file to the disk and closes it, and a refusal of either fails
// the read as a refused page does: a list told written is whole on the disk, a power cut after
// it or a write the file system reports only at the close cannot make it short.
class DumpListWriter {
  public:
    // Opens `path` emptied (the file the user named, through a link as it leads). Raises error
    // 75 naming the file and the system's reason. The opening is the caller's to take off the
    // window thread.
    explicit DumpListWriter(const QString& path);
    // Waits for the pages handed on and closes the file, unless finish() did. Without finish()
    // the read has failed already: the close is not looked at.
    ~DumpListWriter();
    DumpListWriter(const DumpListWriter&) = delete;
    DumpListWriter& operator=(const DumpListWriter&) = delete;

    // Hands a page on to be written after those before it; after finish(), it goes nowhere.
    void write(const QByteArray& bytes);
    // The description of the first page, sync or close the file refused ("" while none was).
    QString failure() const;
    // Waits until every page handed on is written (or refused), then the file synced (when
    // every page was written) and closed. The wait is the caller's to take off the window
    // thread.
    void finish();

  private:
    void run();
    // Syncs the file first when `sync`, then closes it: the first refusal's description.
    QString end(bool sync);

    QString path_;
    int fd_ = -1;  // the writer's thread's alone once it runs
    mutable std::mutex lock_;
    std::condition_variable work_, done_;
    std::deque<QByteArray> pages_;
    bool finishing_ = false;
    bool stop_ = false;
    bool closed_ = false;
    QString failure_;
    std::thread thread_;
};

}  // namespace comm
