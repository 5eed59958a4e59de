#pragma once

// The one thread that takes the trend writer's steps on the disk, in the order they were handed
// on: the folders of a record's trend file, the making of its temporary file, its writes, and the
// removal of what is not kept. A window that decodes the instrument's lines hands each step on and
// goes on at once, so that a slow disk never holds it. The first step of a file that fails is
// kept for the file to raise at its next line or at its store; what is handed on after it is not
// taken, but for the removal.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/trendstore/TrendStoreError.h"
#include "runtime/OleDate.h"

namespace platform {
class FileReplacement;
}

namespace core {

class TrendWriteThread;

// The steps of one trend file handed to the writing thread, and how they went. What the steps
// make (the temporary file, its handle) is the writing thread's until every step handed on is
// done.
class TrendFileSteps {
  public:
    TrendFileSteps();
    ~TrendFileSteps();
    TrendFileSteps(const TrendFileSteps&) = delete;
    TrendFileSteps& operator=(const TrendFileSteps&) = delete;

    // Makes the data, year and month folders of a record that starts at `start`, those missing.
    static void makeFolders(const std::shared_ptr<TrendFileSteps>& steps, const QString& dataFolder,
                            rt::OleDate start);
    // Makes the temporary file of the trend file at `trendPath` (TrendTempPath) empty, what an
    // earlier attempt left under its name removed first, and opens it for the writes that
    // follow.
    static void makeTemporary(const std::shared_ptr<TrendFileSteps>& steps,
                              const QString& trendPath);
    // Opens the temporary file again, as the writes before left it, for the writes that follow.
    static void reopen(const std::shared_ptr<TrendFileSteps>& steps);
    // Hands on the write of `bytes` at `position`. A write of a file that failed before is
    // dropped (false): the failure is what the file tells.
    static bool add(const std::shared_ptr<TrendFileSteps>& steps, qint64 position,
                    QByteArray bytes);
    // After the last write of an open: the file's handle is let go once that is done.
    static void release(const std::shared_ptr<TrendFileSteps>& steps);
    // Drops the writes not taken yet; one under way ends by itself.
    static void dropWrites(TrendFileSteps& steps);
    // Removes the temporary file, after the steps handed on before: the one the steps made, or
    // `taken`, what a store took of it (nothing when it was let go). Nothing is waited for.
    static void remove(const std::shared_ptr<TrendFileSteps>& steps,
                       std::unique_ptr<platform::FileReplacement> taken = nullptr);
    // Blocks, letting no event through, until every step of these that was handed on is done.
    static void wait(const TrendFileSteps& steps);

    // Once every step handed on is done: the temporary file, for a store to keep aside and put
    // in place; nullptr when none was made. Its handle is let go.
    std::unique_ptr<platform::FileReplacement> takeTemporary();
    // The first step that failed, as the store tells it (error 75, or 61 for a disk without
    // room); only once every step handed on is done.
    void raiseFailure() const;
    bool failed() const;

  private:
    friend class TrendWriteThread;
    // What one step finds: a refusal, or nothing.
    using Step = std::function<std::optional<TrendStoreRefusal>(TrendFileSteps&)>;
    enum class Kind { Step, Write, Always };
    static void handOn(const std::shared_ptr<TrendFileSteps>& steps, Kind kind, Step step);
    void closeHandle() noexcept;

    // Taken by the writing thread only, until every step handed on is done.
    QString temporary_;  // the temporary file's path, as the steps were told of it
    int fd_ = -1;
    std::unique_ptr<platform::FileReplacement> replacement_;
    // Set by the writing thread, under its lock.
    std::optional<TrendStoreRefusal> failure_;
    int pending_ = 0;  // steps handed on and not done
};

// Blocks, letting no event through, until every step handed to the writing thread is done: for
// work that then reads the trend files as the disk holds them.
void WaitForTrendWrites();
// Waits, with the window's events going on, until every step handed to the writing thread is
// done; at once when none is pending. For a store and for the end of a download, never from the
// link's handlers nor from a destructor.
void SettleTrendWrites();

}  // namespace core
