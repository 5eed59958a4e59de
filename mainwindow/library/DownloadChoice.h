#pragma once

// The download chosen in the library and the commands that open it: the selection of the data
// view follows the chosen download's key, a download that cannot be opened is kept aside with
// the reason its commands refuse, and a deletion that took the chosen download lets it go.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/library/DownloadReads.h"
#include "core/library/StoredDownloads.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryWiring.h"

namespace library {

class DownloadChoice {
  public:
    DownloadChoice(const LibraryWiring& wiring, const core::StoredDownloads& store);

    // A stored download that cannot be opened: its SeqNo lies beyond a Long, or its kind or (a
    // trend's) sampling cannot be read. It is listed and shown as one that cannot be read, its
    // commands refuse with the reason, and it is deleted by its key.
    struct UnusableDownload {
        QString name;
        int64_t seqNo = 0;
        QString refusal;  // what its commands say
        QString state;    // what its details show
    };
    // The download of `key`, when it is one that cannot be opened (read through `reads`).
    static std::optional<UnusableDownload> unusableOf(const LibraryKey& key,
                                                      core::DownloadReads& reads);

    // The selection follows a stored download's key (other keys leave it), read through
    // `reads`, or through a connection of its own.
    void select(const LibraryKey& key, core::DownloadReads& reads);
    void select(const LibraryKey& key);
    // A download is chosen that can be opened, or one that cannot (whose commands tell why).
    bool anyChosen() const;
    // "View Data": the selected download in the data view.
    void viewData();
    // "Instrument": the instrument the selected download came from, on the Instrument
    // Information page.
    void showInstrument();
    // The selection let go when its download is among `deleted`.
    void forget(const std::vector<int64_t>& deleted);

  private:
    // When the download chosen in the list cannot be used, the user is told why and what to do
    // about it, and true is returned.
    bool refuseUnusable();
    // That page of the window (fraMenu) shown in place of the others.
    void showOnly(int frame);

    const LibraryWiring& w_;
    const core::StoredDownloads& store_;
    // The download chosen in the list when it cannot be opened, while nothing counts as
    // selected.
    std::optional<UnusableDownload> unusable_;
};

}  // namespace library
