#pragma once

// The one thread that writes the communication log. Whoever logs (the link from inside its tick
// and receive handlers, the record decoders, the window, a worker) hands the line on and goes
// on at once, so that a slow or hung disk never holds the window. Lines are written in the
// order they were handed on, each by the disk layer's own steps (opened for appending, written
// whole, closed), so that the file is whole after every line. A job on the log files (their
// rotation, the move of one aside) runs in the same order: after every line handed on before
// it and before every line handed on after it.
//
// A log that cannot be written stops nothing: it is a diagnostic record. A failure is told once
// in the program's warnings, with the system's reason, and told again only after the file was
// written once more; the writer goes on with what comes next.
//
// The queue is bounded, so that a disk hung for minutes cannot make the program grow: beyond
// QueueBoundBytes of lines queued, a line handed on is counted, not kept. A job is always kept:
// jobs are few, and some are waited for. Once the disk takes writes again, the lines lost are
// told in their place, in the file they were meant for: one line saying how many, written after
// the lines kept before them and before anything handed on after them.
//
// The end of the program writes what is queued: when the application object goes (the end of
// main), its end waits for the queue, at most EndDrainMs. A writer stuck on a hung disk is left
// behind: its thread is never joined, so the process ends without it.

#include <QByteArray>
#include <QString>
#include <QTime>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace core {

class LogWriter {
  public:
    using Job = std::function<void()>;
    // How long the end of the program waits for what is queued.
    static constexpr int EndDrainMs = 2000;
    // The most bytes of lines queued. A download logs up to about 3.3 MB a minute, so a disk
    // that stalls for about a minute loses nothing, while one hung for longer holds no more
    // memory than this.
    static constexpr qsizetype QueueBoundBytes = 4 * 1024 * 1024;

    // The one writer. Its thread starts on first use and lives as long as the process.
    static LogWriter& instance();

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Hands on `bytes`, to be appended to the file at `path` (through the links it is); beyond
    // the bound, counted for the file and not kept.
    void append(const QString& path, QByteArray bytes);
    // Hands on `job`, run on the writer's thread in its turn. What it raises is told as a
    // failure of the log.
    void run(Job job);
    // A mark of everything handed on so far, to wait for. Lines not kept are counted in the
    // line that tells of them, handed on now if it was not yet.
    std::uint64_t handedOn();
    // Blocks, letting no event through, until everything handed on up to `mark` is done, or
    // `mostMs` have passed (< 0: no limit); false when the time ran out. On the writer's own
    // thread (a job that waits) it returns at once: what is queued after the job cannot go
    // before it.
    bool waitFor(std::uint64_t mark, int mostMs = -1) const;
    bool onWriterThread() const;
    // The bytes of the lines queued and not yet written: at most QueueBoundBytes, but for one
    // line longer than that alone, handed on when nothing else was queued.
    qsizetype queuedBytes() const;

  private:
    struct Entry {
        QString path;
        QByteArray bytes;
        Job job;                // when set, no line: the job
        qsizetype counted = 0;  // the bytes counted against the bound
    };
    // The lines of one file not kept since the last line told so.
    struct Lost {
        std::uint64_t lines = 0;
        QTime first;  // when the first of them was handed on
    };

    LogWriter();
    ~LogWriter() = default;

    // The lock held: hands on, for each file, the line telling of its lines not kept.
    void tellLost();
    void loop();
    void write(const QString& path, const QByteArray& bytes);
    void told(const QString& path, const QString& reason);

    mutable std::mutex lock_;
    mutable std::condition_variable work_, done_;
    std::deque<Entry> queue_;
    std::uint64_t handedOn_ = 0, written_ = 0;
    qsizetype queued_ = 0;          // bytes of the lines queued, until written
    std::map<QString, Lost> lost_;  // by the path each line named
    // Only the writer's thread touches these.
    std::set<QString> failing_;  // paths whose failure was told, until written again
    std::thread::id thread_;
};

}  // namespace core
