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
// learns it at its next page, or at the end, and the read ends with the system's reason.
class DumpListWriter {
  public:
    // Opens `path` emptied (the file the user named, through a link as it leads). Raises error
    // 75 naming the file and the system's reason. The opening is the caller's to take off the
    // window thread.
    explicit DumpListWriter(const QString& path);
    // Waits for the pages handed on, then closes the file.
    ~DumpListWriter();
    DumpListWriter(const DumpListWriter&) = delete;
    DumpListWriter& operator=(const DumpListWriter&) = delete;

    // Hands a page on to be written after those before it.
    void write(const QByteArray& bytes);
    // The description of the first page the file refused ("" while none was).
    QString failure() const;
    // Waits until every page handed on is written (or refused).
    void finish();

  private:
    void run();

    QString path_;
    int fd_ = -1;
    mutable std::mutex lock_;
    std::condition_variable work_, done_;
    std::deque<QByteArray> pages_;
    bool writing_ = false;
    bool stop_ = false;
    QString failure_;
    std::thread thread_;
};

}  // namespace comm
