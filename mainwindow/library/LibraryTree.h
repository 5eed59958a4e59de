#pragma once

// The tree of the Data page: the stored downloads grouped by the levels the boxes choose, built
// again only when a download or a deletion changed what is stored; and the condition that
// selects the downloads under one of its nodes.

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/library/StoredDownloads.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryPage.h"

namespace library {

class LibraryTree {
  public:
    LibraryTree(LibraryPage& page, mainwindow::WindowFields& fields,
                const core::StoredDownloads& store);

    // Builds the tree again when it is out of date; otherwise only redraws it.
    void build();
    // Raises rt::RuntimeError for a group or kind key that names no node (numbered 457,
    // ErrDuplicateKey, as the keyed collections' errors are; no caller tells the number apart).
    core::DownloadCondition condition(const LibraryKey& key) const;
    // The downloads of the folder node of `key` whose kind cannot be read (none: nullptr).
    const std::vector<int64_t>* unreadableKinds(const LibraryKey& key) const;

  private:
    // Adds the children of the node of `key` made of the entries `rows` of `index`, and theirs,
    // grouped by `levels` (the chosen grouping levels).
    void addChildren(const core::DownloadIndex& index, const LibraryKey& key,
                     const std::vector<int>& rows, const std::vector<Level>& levels);
    // The grouping levels the boxes choose, in their order; the folder level always last.
    std::vector<Level> chosenLevels() const;

    LibraryPage& page_;
    mainwindow::WindowFields& fields_;
    const core::StoredDownloads& store_;
    // By the key of each folder node, its downloads whose kind cannot be read.
    std::map<QString, std::vector<int64_t>> unreadableKinds_;
};

}  // namespace library
