#include <QHash>
#include <algorithm>

#include "core/ModMain.h"
#include "mainwindow/library/LogLibrary.h"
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

std::vector<Level> LogLibrary::chosenLevels() const {
    std::vector<Level> levels;
    for (Level level : {Level::Serial, Level::Station, Level::User})
        if (w_.page.chkLog[static_cast<int>(level)]->isChecked()) levels.push_back(level);
    levels.push_back(Level::Folder);
    return levels;
}

void LogLibrary::BuildLogTree() {
    platform::KeyedTree& tree = *w_.page.tvwLog;
    if (!w_.fields.LogTreeDirty) {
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
    const LogHeadIndex db = store_.index();
    std::vector<int> all(db.entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    AddLogTreeChildren(db, RootKey, all, chosenLevels());
    tree.Node(RootKey)->setExpanded(true);
    w_.fields.LogTreeDirty = false;
    tree.update();
}

void LogLibrary::AddLogTreeChildren(const LogHeadIndex& db, const QString& key,
                                    const std::vector<int>& rows,
                                    const std::vector<Level>& levels) {
    platform::KeyedTree& tree = *w_.page.tvwLog;
    const QChar letter = KeyLetter(key);
    const QString value = KeyValue(key);
    if (letter == InfoOf(Level::Folder).letter) {
        for (int row : rows)
            if (const LogHeadIndex::Entry& entry = db.entries[static_cast<size_t>(row)];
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
            AddLogTreeChildren(db, childKey, group.rows, levels);
    }
}

NodeCondition LogLibrary::NodeWhereClause(const QString& key) const {
    const QChar letter = KeyLetter(key);
    if (KindOfDownloadLetter(letter)) {
        // However large the number: a download beyond a Long is found by its key too.
        if (const std::optional<int64_t> seqNo = KeyWholeNumber(key))
            return core::ConditionOfDownload(platform::DbParam(*seqNo));
        return core::ConditionOfDownload(core::LeadingNumber(key));
    }
    const platform::KeyedTree& tree = *w_.page.tvwLog;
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

void LogLibrary::tvwLog_MouseDown(int button, int, const QPoint& point) {
    platform::KeyedTree& tree = *w_.page.tvwLog;
    QTreeWidgetItem* node = tree.HitTest(point);
    if (!node) return;
    const QString key = tree.KeyOf(node);
    if (button == platform::RightButton) {
        tree.SelectNode(node);
        ShowLogList(key);
        offerDeleteMenu(key, tree.viewport(), point);
    } else {
        RememberedLogKey = key;
    }
}

void LogLibrary::tvwLog_NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    ShowLogList(w_.page.tvwLog->KeyOf(node));
    platform::KeyedList& list = *w_.page.lvwLog;
    if (list.Count() == 0) return;
    const QString first = list.KeyOf(list.Item(0));
    ShowLogDetail(first);
    selectDownload(first);
}

void LogLibrary::selectDownload(const QString& key) {
    const QChar letter = KeyLetter(key);
    const KindInfo* kind = KindOfDownloadLetter(letter);
    if (!kind && letter != UnreadableKindLetter) return;
    dataview::DataView& view = w_.dataView;
    view.SelectedLogType = core::TypesNumber(core::LogKind::None);
    view.SelectedLogSeqNo = 0;
    unusable_ = unusableOf(key);
    if (unusable_) return;
    // Both halves of the selection come from this one key, or neither: never the kind of one
    // download with the number of another.
    const std::optional<int32_t> seqNo = KeySeqNo(key);
    if (!kind || !seqNo) return;
    view.SelectedLogType = core::TypesNumber(kind->logKind);
    view.SelectedLogSeqNo = *seqNo;
}

void LogLibrary::offerDeleteMenu(const QString& key, QWidget* where, const QPoint& point) {
    w_.page.mnuDelete->setData(key);
    w_.dialogs.popup(*w_.page.mnuDeletes, where->mapToGlobal(point));
}

QString LogLibrary::DeleteMenuKey() const {
    return w_.page.mnuDelete->data().toString();
}

}  // namespace library
