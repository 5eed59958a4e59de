#pragma once

// The details of the item chosen in the library: the header of a trend, the newest rows of an
// event log or a history, or what a download that cannot be opened is; nothing for a node. All
// that one item shows is read on one connection, opened for every item: a database that cannot
// be opened is told on whichever item the user chose, a node's as a download's.

#include <QString>
#include <array>

#include "core/library/StoredDownloads.h"
#include "mainwindow/library/DownloadChoice.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryWiring.h"

namespace library {

// The details of no download: the commands that open one are off.
void ShowNoDetail(LibraryPage& page);

class LibraryDetail {
  public:
    LibraryDetail(const LibraryWiring& wiring, const core::StoredDownloads& store,
                  DownloadChoice& choice);

    // The details of the node or item of `key`; the selection follows a download's key.
    void show(const LibraryKey& key);

  private:
    const LibraryWiring& w_;
    const core::StoredDownloads& store_;
    DownloadChoice& choice_;
    // The alarm points of the last alarm trend shown (gas positions 1 to 5; -101 none).
    std::array<float, 6> alarmPoints_{};
};

}  // namespace library
