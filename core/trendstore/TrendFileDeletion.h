#pragma once

// How the trend files of deleted header rows go, so that a kill at any moment leaves the rows
// with their files or neither: each file is kept aside under a name tied to its row, on the
// disk, before the rows are deleted, and removed once they are. Nothing that a link leads to
// outside the data folder is touched; what stays is told by the trend file the user knows.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/trendstore/FolderEntries.h"

namespace core {

// The trend files of header rows being deleted: each is kept aside under a name tied to its
// row before the rows are deleted, and removed once they are. A kill at any moment leaves the
// rows with their files or neither: the next start puts back a file whose row still stands
// and removes one whose row is gone.
class TrendFileDeletion {
  public:
    struct File {
        QString trendPath;
        int64_t seqNo = 0;
        QString download;  // the name the user knows the download by, for what is told of it
    };
    TrendFileDeletion() = default;
    // What is kept aside takes its name again, unless the rows were deleted or kept (on the
    // calling thread: the way out of a failure that did not say so).
    ~TrendFileDeletion();
    TrendFileDeletion(const TrendFileDeletion&) = delete;
    TrendFileDeletion& operator=(const TrendFileDeletion&) = delete;

    // Keeps each file aside (one that is not there has nothing to keep; a link is kept as the
    // link, a folder of that name stays where it is) and syncs their folders. A file that cannot be
    // kept aside puts the others back and raises error 75 with its reason: nothing may be deleted
    // then. With `dataFolder` given, a file whose folder lies outside it, its links resolved (a
    // linked year or month folder), is not touched: it stays, and is told as staying.
    void setAside(const std::vector<File>& files, const QString& dataFolder = QString());
    // The rows are deleted: what is kept aside is removed. Each file that stays is returned
    // with the system's reason; the next start removes it.
    std::vector<RemovalFailure> rowsDeleted();
    // The rows could not be deleted: what is kept aside takes its name again, off the window
    // thread, which waits with its events going on. What cannot is told in the log; the next
    // start puts it back, its row still standing.
    void rowsKept();

  private:
    void putBack() noexcept;

    std::vector<std::pair<QString, QString>> aside_;  // the trend file, where it is kept
    std::vector<RemovalFailure> notFiles_;            // folders where a trend file would be
};

}  // namespace core
