#include <QHash>
#include <algorithm>

#include "core/ModMain.h"
#include "mainwindow/library/LibraryTree.h"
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
    tree.AddNode(QString(), RootKey, platform::LoadResText(5107), QStringLiteral("QM-73"),
                 QStringLiteral("QM-73"));
    const core::DownloadIndex db = store_.index();
    std::vector<int> all(db.entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    addChildren(db, RootKey, all, chosenLevels());
    tree.Node(RootKey)->setExpanded(true);
    fields_.LogTreeDirty = false;
    tree.update();
}

void LibraryTree::addChildren(const core::DownloadIndex& db, const QString& key,
                              const std::vector<int>& rows, const std::vector<Level>& levels) {
    platform::KeyedTree& tree = *page_.tvwLog;
    const QChar letter = KeyLetter(key);
    const QString value = KeyValue(key);
    if (letter == InfoOf(Level::Folder).letter) {
        for (int row : rows)
            if (const core::DownloadIndex::Entry& entry = db.entries[static_cast<size_t>(row)];
                !entry.kindRead)
                unreadableKinds_[key].push_back(entry.seqNo);
        // One node per kind that has downloads in this folder, in the kinds' order.
        for (const KindInfo& kind : Kinds()) {
            const bool present = std::any_of(rows.begin(), rows.end(), [&](int row) {
                return db.entries[static_cast<size_t>(row)].logKind == kind.logKind;
            });
            if (present)
                tree.AddNode(key, MakeKey(value, kind.letter), platform::LoadResText(kind.text),
                             QStringLiteral("CloseFolder"), QStringLiteral("OpenFolder"));
        }
        return;
    }
    // The next grouping level below this node's.
    auto next = levels.begin();
    if (letter != QLatin1Char('#')) {
        const std::optional<Level> own = LevelOfLetter(letter);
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

    const QChar childLetter = InfoOf(*next).letter;
    const QString prefix = letter == QLatin1Char('#') ? QString() : value + ValueSeparator;
    for (const Group& group : groups) {
        const QString childKey = MakeKey(prefix + group.text, childLetter);
        if (tree.AddNode(key, childKey, group.text, QStringLiteral("CloseFolder"),
                         QStringLiteral("OpenFolder")))
            addChildren(db, childKey, group.rows, levels);
    }
}

core::DownloadCondition LibraryTree::condition(const QString& key) const {
    const QChar letter = KeyLetter(key);
    if (KindOfDownloadLetter(letter)) {
        // However large the number: a download beyond a Long is found by its key too.
        if (const std::optional<int64_t> seqNo = KeyWholeNumber(key))
            return core::ConditionOfDownload(platform::DbParam(*seqNo));
        return core::ConditionOfDownload(core::LeadingNumber(key));
    }
    const platform::KeyedTree& tree = *page_.tvwLog;
    const QTreeWidgetItem* node = tree.Node(key);
    if (!node) throw rt::RuntimeError(rt::ErrDuplicateKey, QStringLiteral("No node ") + key);

    // One step per node from this one up to the root, each put in front of the others.
    std::vector<core::NodeStep> path;
    for (; node; node = node->parent()) {
        const QChar nodeLetter = KeyLetter(tree.KeyOf(node));
        if (nodeLetter == QLatin1Char('#')) break;
        if (const KindInfo* kind = KindOfLetter(nodeLetter)) {
            path.insert(path.begin(), {std::nullopt, QString(), kind->logKind});
            continue;
        }
        if (const std::optional<Level> level = LevelOfLetter(nodeLetter))
            path.insert(path.begin(), {level, node->text(0)});
    }
    return core::ConditionOf(path);
}

const std::vector<int64_t>* LibraryTree::unreadableKinds(const QString& key) const {
    const auto found = unreadableKinds_.find(key);
    return found == unreadableKinds_.end() ? nullptr : &found->second;
}

}  // namespace library
