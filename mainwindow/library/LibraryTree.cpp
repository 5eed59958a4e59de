#include <QHash>
#include <algorithm>

#include "mainwindow/library/LibraryTree.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"

namespace library {

namespace {

// The database compares grouping texts without regard to the case of ASCII letters
// (COLLATE NOCASE); the tree groups and sorts them the same way, so that a node's condition
// finds exactly the rows it was made of.
QString foldAscii(const QString& text) {
    const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    // Most texts have nothing to fold: they are shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), upper)) return text;
    QString folded = text;
    for (QChar& c : folded)
        if (upper(c)) c = QChar(c.unicode() + 32);
    return folded;
}

}  // namespace

LibraryTree::LibraryTree(LibraryPage& page, mainwindow::WindowFields& fields,
                         const core::StoredDownloads& store)
    : page_(page), fields_(fields), store_(store) {}

std::vector<Level> LibraryTree::chosenLevels() const {
    std::vector<Level> levels;
    for (Level level : {Level::Serial, Level::Station, Level::User})
        if (page_.chkLog[static_cast<int>(level)]->isChecked()) levels.push_back(level);
    levels.push_back(Level::Folder);
    return levels;
}

void LibraryTree::build() {
    platform::KeyedTree& tree = *page_.tvwLog;
    if (!fields_.LogTreeDirty) {
        tree.update();
        return;
    }
    tree.setUpdatesEnabled(false);
    const auto shown = qScopeGuard([&tree] { tree.setUpdatesEnabled(true); });
    tree.ClearNodes();
    unreadableKinds_.clear();
    tree.setIndentationTwips(100);
    const LibraryKey root = LibraryKey::root();
    tree.AddNode(QString(), root.text(), platform::LoadResText(5107), QStringLiteral("QM-73"),
                 QStringLiteral("QM-73"));
    const core::DownloadIndex db = store_.index();
    std::vector<int> all(db.entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    addChildren(db, root, all, chosenLevels());
    tree.Node(root.text())->setExpanded(true);
    fields_.LogTreeDirty = false;
    tree.update();
}

void LibraryTree::addChildren(const core::DownloadIndex& db, const LibraryKey& key,
                              const std::vector<int>& rows, const std::vector<Level>& levels) {
    platform::KeyedTree& tree = *page_.tvwLog;
    const QString text = key.text();
    if (key.level() == Level::Folder) {
        for (int row : rows)
            if (const core::DownloadIndex::Entry& entry = db.entries[static_cast<size_t>(row)];
                !entry.kindRead)
                unreadableKinds_[text].push_back(entry.seqNo);
        // One node per kind that has downloads in this folder, in the kinds' order.
        for (const KindInfo& kind : Kinds()) {
            const bool present = std::any_of(rows.begin(), rows.end(), [&](int row) {
                return db.entries[static_cast<size_t>(row)].logKind == kind.logKind;
            });
            if (present)
                tree.AddNode(text, LibraryKey::kindNode(key, kind).text(),
                             platform::LoadResText(kind.text), QStringLiteral("CloseFolder"),
                             QStringLiteral("OpenFolder"));
        }
        return;
    }
    // The next grouping level below this node's.
    auto next = levels.begin();
    if (!key.isRoot()) {
        const std::optional<Level> own = key.level();
        if (!own) return;
        next = std::find(levels.begin(), levels.end(), *own);
        if (next == levels.end()) return;
        ++next;
        if (next == levels.end()) return;
    }
    const auto column = static_cast<size_t>(*next);

    // The distinct values of that level among the rows, each with its rows, in the order of
    // their folded text.
    struct Group {
        QString text, folded;
        std::vector<int> rows;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> groupOf;
    for (int row : rows) {
        const QString& text = db.entries[static_cast<size_t>(row)].values[column];
        const QString folded = foldAscii(text);
        auto found = groupOf.constFind(folded);
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(folded, groups.size());
            groups.push_back({text, folded, {}});
        }
        groups[*found].rows.push_back(row);
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.folded < b.folded; });

    for (const Group& group : groups) {
        const LibraryKey childKey = LibraryKey::grouping(key, *next, group.text);
        if (tree.AddNode(text, childKey.text(), group.text, QStringLiteral("CloseFolder"),
                         QStringLiteral("OpenFolder")))
            addChildren(db, childKey, group.rows, levels);
    }
}

core::DownloadCondition LibraryTree::condition(const LibraryKey& key) const {
    // However large the number: a download beyond a Long is found by its key too.
    if (key.kind() == LibraryKey::Kind::Download)
        return core::ConditionOfDownload(platform::DbParam(*key.number()));
    const platform::KeyedTree& tree = *page_.tvwLog;
    const QTreeWidgetItem* node = key.isNode() ? tree.Node(key.text()) : nullptr;
    if (!node) throw rt::RuntimeError(rt::ErrDuplicateKey, QStringLiteral("No node ") + key.text());

    // One step per node from this one up to the root, each put in front of the others.
    std::vector<core::NodeStep> path;
    for (; node; node = node->parent()) {
        const LibraryKey nodeKey = LibraryKey::parse(tree.KeyOf(node));
        if (nodeKey.isRoot()) break;
        if (const KindInfo* kind = nodeKey.logKind()) {
            path.insert(path.begin(), {std::nullopt, QString(), kind->logKind});
            continue;
        }
        if (const std::optional<Level> level = nodeKey.level())
            path.insert(path.begin(), {level, node->text(0)});
    }
    return core::ConditionOf(path);
}

const std::vector<int64_t>* LibraryTree::unreadableKinds(const LibraryKey& key) const {
    const auto found = unreadableKinds_.find(key.text());
    return found == unreadableKinds_.end() ? nullptr : &found->second;
}

}  // namespace library
