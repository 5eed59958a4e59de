#pragma once

// How a record's trend file is stored beside its header row, so that a kill or a power cut at
// any moment leaves the row with its whole trend file or neither: the samples are written to a
// temporary file while the lines arrive; before the row's COMMIT they are whole on the disk,
// kept aside under a name tied to the row (with the folders above them); after it they take the
// trend file's name. A start finishes what a store left undone by the row it finds.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/trendstore/TrendFile.h"
#include "core/trendstore/TrendWriteThread.h"
#include "platform/FileReplacement.h"
#include "platform/database/DatabaseTransaction.h"
#include "runtime/OleDate.h"

namespace core {

// The trend file a record writes while its data lines arrive: opened on the first line and
// kept open for the next, so a download costs no open, read and close per line. The samples
// go to the trend file's temporary file, which takes the trend file's name only when the
// record is stored: a stored trend file is never opened for writing, and a download that
// ends without storing the record leaves no file behind. While lines arrive, every step on the
// disk (the record's folders, the temporary file's making, its writes, its removal) is handed
// to the trend writer's thread, in order, and the window goes on at once; a refusal there is
// raised by the next line or by the store. The store's own steps (syncs, renames) run off the
// window thread while it waits with its events going on. A file or folder the system refuses
// (make, write, prepare, mend) raises error 75 telling the trend file's folder and the cause in
// the user's words; a disk without room raises error 61.
class TrendWriter {
  public:
    TrendWriter() = default;
    // What was not put in place is removed, on the trend writer's thread.
    ~TrendWriter();
    TrendWriter(const TrendWriter&) = delete;
    TrendWriter& operator=(const TrendWriter&) = delete;

    // The data, year and month folders of a record that starts at `start` are made, those
    // missing, before the steps of its trend file (CreateTrendFolders). A level that cannot be
    // made is raised by the next flush() or by settle().
    void makeFolders(const QString& dataFolder, rt::OleDate start);
    // The open temporary file of the trend file at `path` (the one already open when the path
    // is the same). The first open of a trend file starts its temporary file empty, so that
    // nothing of an earlier attempt mixes in; a temporary file of another trend file that
    // was started before is removed. An empty path (no trend file) raises error 75.
    TrendFile& open(const QString& path);
    // Hands what is pending to the disk; the file is written in the background, so that a
    // slow disk never holds the reading of the instrument's lines. Raises error 75 (61 for a
    // disk without room) when an earlier step of the file failed.
    void flush();
    // Hands what is pending to the disk and closes the file without waiting for the writes,
    // keeping what was written for the next open (which waits for them first). A failure is
    // kept for settle() to raise.
    void closeQuietly() noexcept;
    // Waits, with the window's events going on, until every step handed to the trend writer's
    // thread is done; raises the first step of this trend file that failed. The store's first
    // step.
    void settle();
    // Before the COMMIT of the header row `seqNo` that names the trend file: the samples reach
    // the disk, kept aside under the name tied to that row (TrendReadyPath), with their folder
    // and the folders above it (CreateTrendFolders). Nothing when nothing was written. Raises
    // error 75 with the samples removed.
    void prepare(int64_t seqNo);
    // The COMMIT of the row, after prepare(). When it fails, whether the row is on the disk is
    // not known here (a COMMIT whose sync was refused may stand whole in the database's log,
    // where the next start reads it): what prepare() kept aside stays for the next start, which
    // puts it in place only if the row stands, and the failure is raised.
    void commitRow(platform::Transaction& transaction);
    // After that COMMIT: the samples take the trend file's name (one there is replaced whole,
    // never cut) and the folder keeps the rename. Raises error 75 when that fails; the samples
    // then stay kept aside, and the next start puts them in place since their row is stored.
    void commit();
    // For a record stored before whose trend file is missing or shorter than the samples
    // written now: they replace it, whole and on the disk. A stored file at least as long
    // stays as it is. Nothing when nothing was written. Raises error 75; the stored file is
    // then as it was.
    void mend();
    // Removes what was written and not put in place: on the trend writer's thread, after the
    // steps handed to it before, never waited for.
    void discard() noexcept;
    // The same, and waits with the window's events going on until the disk no longer holds
    // it: a store's way out. Never from the link's handlers nor from a destructor.
    void discardSettled();

  private:
    void closeFile();
    // The steps of the trend file on the trend writer's thread, begun when there are none.
    const std::shared_ptr<TrendFileSteps>& steps();

    QString path_;  // the trend file whose temporary file was started, until put in place
    bool keptForRow_ = false;  // prepare() kept the samples aside for their row
    // The folders, the temporary file and its writes, on the trend writer's thread.
    std::shared_ptr<TrendFileSteps> steps_;
    // The temporary file, taken from the steps once they are done, for the store.
    std::unique_ptr<platform::FileReplacement> replacement_;
    std::unique_ptr<TrendFile> file_;
};

}  // namespace core
