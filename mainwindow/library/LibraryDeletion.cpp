#include <functional>
#include <optional>
#include <vector>

#include "core/trendstore/FolderEntries.h"
#include "mainwindow/library/LibraryDeletion.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"

namespace library {

namespace {

enum Text : int {
    TextDeleteAll = 5317,
    TextDeleteAllTitle = 5318,
    TextDeleteOne = 5327,
    TextDeleteOneTitle = 5328,
    TextDeleteNode = 5339,
    TextDeleteNodeTitle = 5340,
    TextFileKept = 5793,
    TextFilesKept = 5980,
};

// Up to this many files that stayed are told one by one; more are told in one sentence with
// their count and the first of them, so that the box keeps its buttons on a small screen.
constexpr int KeptFilesTold = 3;

QStringList keptLines(const std::vector<core::RemovalFailure>& stayed) {
    QStringList kept;
    std::vector<const core::RemovalFailure*> told;
    for (const core::RemovalFailure& entry : stayed) {
        const QString line = platform::LoadResText(TextFileKept, {entry.path, entry.reason});
        if (kept.contains(line)) continue;
        kept << line;
        told.push_back(&entry);
    }
    if (kept.size() > KeptFilesTold)
        return {platform::LoadResText(TextFilesKept, {static_cast<int32_t>(kept.size()),
                                                      told.front()->path, told.front()->reason})};
    return kept;
}

bool ask(platform::Dialogs& dialogs, const QString& text, int title) {
    return dialogs.message(text, platform::LoadResText(title), platform::MsgIcon::Question,
                           platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

}  // namespace

LibraryDeletion::LibraryDeletion(const LibraryWiring& wiring, core::StoredDownloads& store,
                                 LibraryTree& tree, LibraryList& list)
    : w_(wiring), store_(store), tree_(tree), list_(list) {}

void LibraryDeletion::offer(const LibraryKey& key, QWidget* where, const QPoint& point) {
    w_.page.mnuDelete->setData(key.text());
    w_.dialogs.popup(*w_.page.mnuDeletes, where->mapToGlobal(point));
}

LibraryKey LibraryDeletion::menuKey() const {
    return LibraryKey::parse(w_.page.mnuDelete->data().toString());
}

void LibraryDeletion::run() {
    if (!w_.askPassword()) return;
    const LibraryKey key = menuKey();
    const bool everything = key.isRoot();
    const bool node = key.isNode();
    try {
        if (everything)
            deleteEverything();
        else if (node)
            deleteNode(key);
        else if (key.isDownload())
            deleteDownload(key);
    } catch (const core::NothingDeleted& refused) {
        // A refusal the user can mend (a folder that may not be written, a file in use): under
        // the title of the deletion that was asked for.
        const int title = everything ? TextDeleteAllTitle
                          : node     ? TextDeleteNodeTitle
                                     : TextDeleteOneTitle;
        w_.dialogs.message(refused.description(), platform::LoadResText(title),
                           platform::MsgIcon::Exclamation);
    }
}

void LibraryDeletion::deleteEverything() {
    const core::DownloadKeys keys = store_.keysOf(std::nullopt);
    if (!ask(w_.dialogs, platform::LoadResText(TextDeleteAll), TextDeleteAllTitle)) return;
    core::DeletionResult deleted;
    rebuildingAfter(LibraryKey::root(), [&] { deleted = store_.deleteAll(keys); });
    store_.emptyDataFolder(deleted);
    tellKept(keptLines(deleted.stayed), TextDeleteAllTitle);
}

void LibraryDeletion::deleteNode(const LibraryKey& key) {
    const core::DownloadCondition condition = tree_.condition(key);
    const core::DownloadKeys keys = store_.keysOf(condition);
    if (!ask(w_.dialogs, platform::LoadResText(TextDeleteNode), TextDeleteNodeTitle)) return;
    const LibraryKey parentKey = LibraryKey::parse(w_.page.tvwLog->ParentKey(key.text()));
    core::DeletionResult deleted;
    rebuildingAfter(parentKey, [&] { deleted = store_.deleteNode(condition, keys); });
    tellKept(keptLines(deleted.stayed), TextDeleteNodeTitle);
}

void LibraryDeletion::deleteDownload(const LibraryKey& key) {
    // A download whose kind cannot be read goes by its key alone, with its rows of every kind.
    const KindInfo* kind = key.logKind();
    // The row of this key, however large its number: one whose SeqNo lies beyond a Long
    // cannot be opened, but it can be deleted.
    const int64_t seqNo = *key.number();
    platform::KeyedList& list = *w_.page.lvwLog;
    QTreeWidgetItem* item = list.ItemOf(key.text());
    const QString name = item ? item->text(0) : QString();
    if (!ask(w_.dialogs, platform::LoadResText(TextDeleteOne, {name}), TextDeleteOneTitle)) return;

    core::DeletionResult deleted;
    // On success only the list loses the item; on failure the library shows what is stored.
    rebuildingAfter(
        list_.listedKey(),
        [&] { deleted = store_.deleteDownload(seqNo, kind ? kind->logKind : core::LogKind::None); },
        false);
    list.RemoveItem(key.text());
    list.update();
    // The tree stays as it is; the next opening of the page builds it again.
    w_.fields.LogTreeDirty = true;
    tellKept(keptLines(deleted.stayed), TextDeleteOneTitle);
}

void LibraryDeletion::tellKept(QStringList kept, int title) {
    if (kept.isEmpty()) return;
    w_.dialogs.message(kept.join(QStringLiteral("\r\n")), platform::LoadResText(title),
                       platform::MsgIcon::Exclamation);
}

void LibraryDeletion::rebuildingAfter(const LibraryKey& parentKey,
                                      const std::function<void()>& work, bool afterSuccess) {
    try {
        work();
    } catch (...) {
        // What the database holds after the failure is shown; the failure is what the user
        // is told.
        try {
            showTreeAfterDeletion(parentKey);
        } catch (const std::exception& e) {
            qWarning("The library could not be shown again: %s", e.what());
        }
        throw;
    }
    if (afterSuccess) showTreeAfterDeletion(parentKey);
}

void LibraryDeletion::showTreeAfterDeletion(const LibraryKey& parentKey) {
    w_.fields.LogTreeDirty = true;
    tree_.build();
    platform::KeyedTree& tree = *w_.page.tvwLog;
    // The former parent, found by its key: the same node again, not whatever now stands at
    // its old place in the tree.
    if (QTreeWidgetItem* parent = parentKey.isNode() ? tree.Node(parentKey.text()) : nullptr) {
        tree.SelectNode(parent);
        list_.show(parentKey);
    } else {
        list_.show(LibraryKey::root());
    }
}

}  // namespace library
