#pragma once

// The list of the Data page: the children of the node chosen in the tree, or the downloads of a
// kind node, with the downloads whose kind cannot be read after the kinds of their folder.

#include <QString>

#include "core/library/StoredDownloads.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryPage.h"
#include "mainwindow/library/LibraryTree.h"

namespace library {

class LibraryList {
  public:
    LibraryList(LibraryPage& page, const LibraryTree& tree, const core::StoredDownloads& store);

    // Lists what is under the node of `key` (a key of no node is not listed).
    void show(const LibraryKey& key);
    // A click on a column header: sorted by it, or the other way round.
    void sortByColumn();
    // The node the list shows.
    const LibraryKey& listedKey() const { return listedKey_; }

  private:
    void groupList(const LibraryKey& key);
    void downloadList(const LibraryKey& key);
    // The downloads of a folder node whose kind cannot be read, after its kinds in its list.
    void unreadableKindList(const LibraryKey& key);

    LibraryPage& page_;
    const LibraryTree& tree_;
    const core::StoredDownloads& store_;
    LibraryKey listedKey_ = LibraryKey::root();
};

}  // namespace library
