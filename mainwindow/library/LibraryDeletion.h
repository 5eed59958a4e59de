#pragma once

// The delete menu of the tree and the list: everything, the downloads under a node, or one
// download goes behind the settings password, after the user's yes; the library then shows
// what is stored, and the user is told which trend files stayed.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/library/StoredDownloads.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryList.h"
#include "mainwindow/library/LibraryTree.h"
#include "mainwindow/library/LibraryWiring.h"

class QWidget;

namespace library {

class LibraryDeletion {
  public:
    LibraryDeletion(const LibraryWiring& wiring, core::StoredDownloads& store, LibraryTree& tree,
                    LibraryList& list);

    // The menu offered on the node or item of `key`, at `point` of `where`.
    void offer(const LibraryKey& key, QWidget* where, const QPoint& point);
    // The key the menu was opened on (the menu item's tag, which holds the control's key).
    LibraryKey menuKey() const;
    // Deletes what the menu was opened on.
    void run();

  private:
    void deleteEverything();
    void deleteNode(const LibraryKey& key);
    void deleteDownload(const LibraryKey& key);
    // One message of the lines (message 5793 each) that say what stayed; none when none did.
    void tellKept(QStringList kept, int title);
    // Runs a deletion; the tree is built again and the node of `parentKey` listed when it
    // failed, and when it succeeded too unless `afterSuccess` is false.
    void rebuildingAfter(const LibraryKey& parentKey, const std::function<void()>& work,
                         bool afterSuccess = true);
    // The tree built again with the node of `parentKey` listed (the root when it is gone).
    void showTreeAfterDeletion(const LibraryKey& parentKey);

    const LibraryWiring& w_;
    core::StoredDownloads& store_;
    LibraryTree& tree_;
    LibraryList& list_;
};

}  // namespace library
