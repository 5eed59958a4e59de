#include "mainwindow/library/LibraryList.h"
#include "core/ModMain.h"

#include "mainwindow/library/LibraryDetail.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"

namespace library {

namespace {

constexpr int TextKindHeader = 5667;

// The picture of a stored download by its kind and sampling; empty: the download is not
// listed (an interval trend of a sampling this program does not know).
QString downloadImage(const KindInfo& kind, int32_t sampling) {
    switch (kind.logKind) {
        case core::LogKind::IntervalTrend:
            if (sampling >= 0 && sampling <= 2) return QStringLiteral("Interval%1").arg(sampling);
            return QString();
        case core::LogKind::AlarmTrend:
            return sampling == 2 ? QStringLiteral("Interval0") : QStringLiteral("Alarm0");
        default:
            return QString::fromLatin1(kind.image);
    }
}

}  // namespace

LibraryList::LibraryList(LibraryPage& page, const LibraryTree& tree,
                         const core::StoredDownloads& store)
    : page_(page), tree_(tree), store_(store) {}

void LibraryList::show(const LibraryKey& key) {
    if (key.kind() == LibraryKey::Kind::LogKind)
        downloadList(key);
    else if (key.isNode())
        groupList(key);
    else
        return;
    listedKey_ = key;
}

void LibraryList::groupList(const LibraryKey& key) {
    platform::KeyedList& list = *page_.lvwLog;
    const platform::KeyedTree& tree = *page_.tvwLog;
    list.setUpdatesEnabled(false);
    const auto shown = qScopeGuard([&list] { list.setUpdatesEnabled(true); });
    list.ClearItems();
    list.ClearColumns();
    list.AddColumn(QStringLiteral("DataName"), 0.3);
    list.AddColumn(QStringLiteral("Type"), 0.25);
    list.AddColumn(QStringLiteral("Date/Time"), 0.44);
    const QTreeWidgetItem* node = tree.Node(key.text());
    if (!node) return;
    if (node->childCount() == 0) {
        unreadableKindList(key);
        return;
    }
    list.setSorted(false);  // the items keep the tree's order
    // A node's children are all of one grouping level, or all kinds: one header over them.
    const LibraryKey firstChild = LibraryKey::parse(tree.KeyOf(node->child(0)));
    if (const std::optional<Level> level = firstChild.level()) {
        const int header = InfoOf(*level).headerText;
        list.setColumnText(0, header ? platform::LoadResText(header) : QStringLiteral("(MM/YY)"));
    } else if (firstChild.kind() == LibraryKey::Kind::LogKind) {
        list.setColumnText(0, platform::LoadResText(TextKindHeader));
    }
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const QString childKey = tree.KeyOf(child);
        const KindInfo* kind = LibraryKey::parse(childKey).logKind();
        list.AddItem(childKey, kind ? platform::LoadResText(kind->text) : child->text(0),
                     QStringLiteral("OpenFolder"), QStringLiteral("CloseFolder"));
    }
    unreadableKindList(key);
}

void LibraryList::unreadableKindList(const LibraryKey& key) {
    const std::vector<int64_t>* unreadable = tree_.unreadableKinds(key);
    if (!unreadable) return;
    // After the kinds: the downloads whose kind cannot be read, by their names.
    platform::KeyedList& list = *page_.lvwLog;
    for (const int64_t seqNo : *unreadable) {
        QTreeWidgetItem* item =
            list.AddItem(LibraryKey::unreadableKind(seqNo).text(), store_.name(seqNo),
                         QStringLiteral("Unreadable"), QStringLiteral("Unreadable"));
        // Its name, which ends in the serial number that tells which download it is, takes the
        // whole row: the other columns have nothing to say of it.
        item->setFirstColumnSpanned(true);
    }
}

void LibraryList::downloadList(const LibraryKey& key) {
    platform::KeyedList& list = *page_.lvwLog;
    const KindInfo& kind = *key.logKind();
    const core::DownloadCondition condition = tree_.condition(key);
    list.setUpdatesEnabled(false);
    const auto shown = qScopeGuard([&list] { list.setUpdatesEnabled(true); });
    list.ClearItems();
    list.ClearColumns();
    list.AddColumn(QStringLiteral("Name"), 0.25);
    list.AddColumn(QStringLiteral("SerialNo"), 0.25);
    list.AddColumn(QStringLiteral("UserID"), 0.25);
    list.AddColumn(QStringLiteral("Date/Time"), 0.24);

    // A value that cannot be read shows empty, and the downloads after it are listed all the
    // same; listing them tells nothing.
    const std::vector<core::ListedDownload> rows = store_.downloads(condition);
    // Filled unsorted and sorted once: a sorted insertion per item costs more.
    list.setSorted(false);
    for (const core::ListedDownload& row : rows) {
        // A sampling that cannot be read is listed, as a download that cannot be opened, with
        // the kind's first picture.
        const std::optional<int32_t> sampling = row.sampling;
        // The key names the row, however large its number: a download whose SeqNo lies
        // beyond a Long is listed, and shown as one that cannot be read.
        if (!row.seqNo) continue;
        // An alarm trend kept with the interval sampling is a working copy, shown only when
        // debugging.
        if (kind.logKind == core::LogKind::AlarmTrend && sampling == 2 && !core::DebugMode)
            continue;
        const QString image = downloadImage(kind, sampling.value_or(0));
        if (image.isEmpty()) continue;
        QTreeWidgetItem* item =
            list.AddItem(LibraryKey::download(*row.seqNo, kind).text(), row.name, image, image);
        list.setSubItem(item, 1, row.serial);
        list.setSubItem(item, 2, row.user);
        list.setSubItem(item, 3, row.date ? rt::GeneralDate(*row.date) : QString());
    }
    list.setSortOrder(platform::KeyedList::Ascending);
    list.setSorted(true);
    if (list.Count() > 0) {
        list.SelectItem(list.Item(0));
        return;
    }
    ShowNoDetail(page_);
    list.setCurrentItem(nullptr);
}

void LibraryList::sortByColumn() {
    platform::KeyedList& list = *page_.lvwLog;
    if (!list.Sorted()) {
        list.setSortOrder(platform::KeyedList::Ascending);
        list.setSorted(true);
    } else {
        list.setSortOrder(list.SortOrder() == platform::KeyedList::Ascending
                              ? platform::KeyedList::Descending
                              : platform::KeyedList::Ascending);
    }
    list.update();
}

}  // namespace library
