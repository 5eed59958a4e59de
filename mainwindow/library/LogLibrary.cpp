/*
 * Wires the Data page's library together and routes each page event to the unit it concerns. The
 * constructor opens the stored downloads once and hands that one store to the tree, choice, list,
 * detail and deletion units, which are built in the header's member order, so each can take the
 * units declared before it. Events parse the control's key text into a LibraryKey once. Mouse
 * presses keep the last left-pressed key in RememberedLogKey, which a later double click acts on.
 */
#include "mainwindow/library/LogLibrary.h"

#include "platform/StringTable.h"
#include "records/TrendLines.h"

namespace library {

namespace {

constexpr int TextDelete = 5792;

}  // namespace

LogLibrary::LogLibrary(LibraryWiring wiring)
    : w_(std::move(wiring)),
      store_(w_.paths.database(),
             [](const platform::ResultSet& heads, int row) {
                 return records::TrendFileOf(heads, row);
             },
             {.rowsDeleted = [this](const std::vector<int64_t>& keys) { choice_.forget(keys); }}),
      tree_(w_.page, w_.fields, store_),
      choice_(w_, store_),
      list_(w_.page, tree_, store_),
      detail_(w_, store_, choice_),
      deletion_(w_, store_, tree_, list_) {
    w_.page.mnuDelete->setText(platform::LoadResText(TextDelete));
}

LibraryKey LogLibrary::DeleteMenuKey() const {
    return deletion_.menuKey();
}

void LogLibrary::BuildLogTree() {
    tree_.build();
}

NodeCondition LogLibrary::NodeWhereClause(const LibraryKey& key) const {
    return tree_.condition(key);
}

void LogLibrary::ShowLogList(const LibraryKey& key) {
    list_.show(key);
}

void LogLibrary::lvwLog_ColumnClick(int) {
    list_.sortByColumn();
}

void LogLibrary::ShowLogDetail(const LibraryKey& key) {
    detail_.show(key);
}

void LogLibrary::cmdDetail_Click() {
    choice_.viewData();
}

void LogLibrary::cmdLogInst_Click() {
    choice_.showInstrument();
}

void LogLibrary::mnuDelete_Click() {
    deletion_.run();
}

void LogLibrary::tvwLog_MouseDown(int button, int, const QPoint& point) {
    platform::KeyedTree& tree = *w_.page.tvwLog;
    QTreeWidgetItem* node = tree.HitTest(point);
    if (!node) return;
    const LibraryKey key = LibraryKey::parse(tree.KeyOf(node));
    // A right press selects the node and lists it before offering the delete menu, so the menu
    // acts on what is shown; any other button only remembers the key for a double click.
    if (button == platform::RightButton) {
        tree.SelectNode(node);
        ShowLogList(key);
        deletion_.offer(key, tree.viewport(), point);
    } else {
        RememberedLogKey = key;
    }
}

void LogLibrary::tvwLog_NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    ShowLogList(LibraryKey::parse(w_.page.tvwLog->KeyOf(node)));
    platform::KeyedList& list = *w_.page.lvwLog;
    // An empty list leaves the details and the choice as they were.
    if (list.Count() == 0) return;
    const LibraryKey first = LibraryKey::parse(list.KeyOf(list.Item(0)));
    ShowLogDetail(first);
    choice_.select(first);
}

void LogLibrary::lvwLog_ItemClick(QTreeWidgetItem* item) {
    if (!item) return;
    platform::KeyedList& list = *w_.page.lvwLog;
    const LibraryKey key = LibraryKey::parse(list.KeyOf(item));
    ShowLogDetail(key);
    list.SelectItem(item);
    choice_.select(key);
}

void LogLibrary::lvwLog_DblClick() {
    const LibraryKey key = RememberedLogKey;
    if (key.kind() == LibraryKey::Kind::None) return;
    if (key.isNode()) {
        QTreeWidgetItem* node = w_.page.tvwLog->Node(key.text());
        if (!node) return;  // a key of a tree built before: nothing to go down to
        // The node comes into sight in the tree; what the tree selects stays.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        ShowLogList(key);
        platform::KeyedList& list = *w_.page.lvwLog;
        // Unlike a node click, the first item's details are shown but it is not chosen, so View
        // Data keeps the earlier choice.
        if (list.Count() > 0) ShowLogDetail(LibraryKey::parse(list.KeyOf(list.Item(0))));
        return;
    }
    // A download that cannot be opened is told why.
    if (choice_.anyChosen()) cmdDetail_Click();
}

void LogLibrary::lvwLog_MouseDown(int button, int, const QPoint& point) {
    platform::KeyedList& list = *w_.page.lvwLog;
    QTreeWidgetItem* item = list.HitTest(point);
    if (!item) return;
    const LibraryKey key = LibraryKey::parse(list.KeyOf(item));
    // Presses with buttons other than left and right do nothing here.
    if (button == platform::LeftButton) {
        RememberedLogKey = key;
    } else if (button == platform::RightButton) {
        list.SelectItem(item);
        ShowLogDetail(key);
        deletion_.offer(key, list.viewport(), point);
    }
}

}  // namespace library
