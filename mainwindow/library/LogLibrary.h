#pragma once

#include <QPoint>
#include <QString>
#include <vector>

#include "core/library/StoredDownloads.h"
#include "mainwindow/library/DownloadChoice.h"
#include "mainwindow/library/LibraryDeletion.h"
#include "mainwindow/library/LibraryDetail.h"
#include "mainwindow/library/LibraryKey.h"
#include "mainwindow/library/LibraryList.h"
#include "mainwindow/library/LibraryTree.h"
#include "mainwindow/library/LibraryWiring.h"
#include "platform/gui/KeyCodes.h"

namespace library {

// The condition that selects the stored downloads under a node or item.
using NodeCondition = core::DownloadCondition;

// The Data page's library: the tree of stored downloads, the list under a node, the details
// of one item, and the command that opens the selected download in the data view. It takes the
// page's events and hands each to the unit it concerns, with the key of the node or item the
// control names read once (LibraryKey).
class LogLibrary {
  public:
    explicit LogLibrary(LibraryWiring wiring);
    LogLibrary(const LogLibrary&) = delete;
    LogLibrary& operator=(const LogLibrary&) = delete;

    // The key of the node or item under the pointer at the last left-button press.
    LibraryKey RememberedLogKey;

    // The key the delete menu was opened on (the menu item's tag).
    LibraryKey DeleteMenuKey() const;

    void BuildLogTree();
    // Raises rt::RuntimeError for a group or kind key that names no node (numbered 457,
    // ErrDuplicateKey, as the keyed collections' errors are; no caller tells the number apart).
    NodeCondition NodeWhereClause(const LibraryKey& key) const;

    void tvwLog_MouseDown(int button, int shift, const QPoint& point);
    void tvwLog_NodeClick(QTreeWidgetItem* node);

    void ShowLogList(const LibraryKey& key);
    void lvwLog_ColumnClick(int column);
    void lvwLog_ItemClick(QTreeWidgetItem* item);
    void lvwLog_DblClick();
    void lvwLog_MouseDown(int button, int shift, const QPoint& point);

    void ShowLogDetail(const LibraryKey& key);

    // "View Data": the selected download in the data view.
    void cmdDetail_Click();
    // "Instrument": the instrument the selected download came from, on the Instrument
    // Information page.
    void cmdLogInst_Click();

    // Deletes what the delete menu was opened on, behind the settings password: everything,
    // the downloads under a node, or one download.
    void mnuDelete_Click();

  private:
    LibraryWiring w_;
    core::StoredDownloads store_;  // what the library reads and deletes
    LibraryTree tree_;
    DownloadChoice choice_;
    LibraryList list_;
    LibraryDetail detail_;
    LibraryDeletion deletion_;
};

}  // namespace library
