#pragma once

#include <QString>
#include <functional>

#include "runtime/RuntimeError.h"

namespace platform {

// The steps by which the program changes what the disk keeps: the making or opening of a file
// for writing (a replacement's new content, a printer's spool file, a log), a write, the mode
// given to a file, the sync of a file or of a folder, the close of a file whose writer hears
// what the close tells (a write the file system could not keep), a rename, a removal, a folder
// made or removed, a file's lock taken, a database COMMIT; and those by which it reads what the
// disk keeps: a file opened for reading, a read of it. Each goes through this one place (the
// disk layer, platform/Disk.h, announces them), so that the order of the steps can be watched,
// the thread that takes each seen (a slow disk holds a reader as it holds a writer), and every
// state a kill or a failure leaves between two of the steps that change the disk can be tried.
enum class FileStep {
    Create,
    Write,
    SyncFile,
    SyncFolder,
    Rename,
    Remove,
    Commit,
    SetMode,
    MakeFolder,
    RemoveFolder,
    Lock,
    Close,
    // The database engine's own: the opening of its file, its log or its journal (or the index
    // of its log) for writing, a write into one, and a read of one. Steps to be seen and timed,
    // as a slow disk makes them last; none of them puts anything on the disk for good before the
    // engine's next sync, which is a step of its own.
    EngineOpen,
    EngineWrite,
    EngineRead,
    // A file of the program's own (the settings file, a trend file, a record file) opened for
    // reading, and a read of one: steps to be seen and timed like the others, which change
    // nothing on the disk, so that no state of what it keeps lies between them.
    OpenRead,
    Read,
};

// Sees a step before it is taken, with the path it changes (a making's: the new file; a
// rename's: the file renamed; a folder's: the folder; a COMMIT's: the database) or reads. It
// returns 0 to let the step go, or a system error number that the step then fails with, as the
// system would have refused it. Steps may come from a worker thread (a sync); the watcher is
// called for one at a time.
using FileStepWatcher = std::function<int(FileStep step, const QString& path)>;
// Tests only: an empty watcher removes the one set.
void setFileStepWatcher(FileStepWatcher watcher);

// Makes a step last, as a slow disk would: called before the watcher sees the step, on the
// thread that takes it, and outside the watcher's one at a time, so that a step made to last
// holds no other thread's step (the window thread's own steps, a worker's the window waits for),
// as one slow file does not hold the others. Steps of several threads may be in it at once.
using FileStepDelay = std::function<void(FileStep step, const QString& path)>;
// Tests only: an empty delay removes the one set, once the steps in it have come out.
void setFileStepDelay(FileStepDelay delay);

// How many bytes of a write of `size` bytes to `path` the system takes in one call (0 to
// `size`), as a disk filling up or a signal takes a write only in part, or takes none of it and
// says nothing more. Asked before each call of the system's write, after the watcher let the
// write go; the call then writes only so many bytes. The writer goes on from where the
// system stopped, and ends with an error where it took nothing.
using FileWriteTaken = std::function<qint64(const QString& path, qint64 size)>;
// Tests only: an empty one lets every write be taken whole.
void setFileWriteTaken(FileWriteTaken taken);
// The bytes of a write the system is let take in this call: `size` when none is set.
qint64 FileWriteTakes(const QString& path, qint64 size);

// A step the system refused (or the watcher, as the system would have): error 75 naming the
// path and the system's reason, with the system's error number, so that a caller can tell the
// cause in the user's words.
class FileStepError : public rt::RuntimeError {
  public:
    FileStepError(const QString& description, int systemError)
        : rt::RuntimeError(rt::ErrPathAccess, description), systemError_(systemError) {}
    int systemError() const noexcept { return systemError_; }

  private:
    int systemError_;
};

// Raises FileStepError: `what` the program's own words of the step, then the system's reason.
[[noreturn]] void RaiseFileStepError(const QString& what, int systemError);
// 0 when the step may be taken, else the error number it fails with.
int FileStepRefusal(FileStep step, const QString& path);
// The same for a step that raises: FileStepError naming the path and the system's reason.
void PassFileStep(FileStep step, const QString& path);

}  // namespace platform
