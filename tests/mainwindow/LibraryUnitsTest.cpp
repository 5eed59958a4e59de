#include <gtest/gtest.h>

#include <QWidget>

#include "core/Schema.h"
#include "core/library/StoredDownloads.h"
#include "mainwindow/common/Controls.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/library/LibraryList.h"
#include "mainwindow/library/LibraryPage.h"
#include "mainwindow/library/LibraryTree.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using library::Level;
using library::LibraryKey;

// The Data page's tree and list on a page of their own, without the window, over a database
// of their own.
struct TreeAndList {
    testsupport::TempProgramFolder folder;
    QWidget widget;
    mainwindow::ControlRegistry registry;
    mainwindow::ControlFactory factory{registry};
    library::LibraryPage page{&widget, factory};
    mainwindow::WindowFields fields;
    core::StoredDownloads store{folder.paths().database(),
                                [](const platform::ResultSet&, int) { return QString(); }};
    library::LibraryTree tree{page, fields, store};
    library::LibraryList list{page, tree, store};

    TreeAndList() { core::CreateDatabase(folder.paths().database()); }
    ~TreeAndList() { platform::Database::close(folder.paths().database()); }

    void add(int32_t seqNo, const QString& name, const QString& serial, int32_t types) {
        platform::Database::open(folder.paths().database())
            .exec(
                "Insert Into Log_Head (SeqNo, Names, SerialNo, FolderID, Types, Sampling, "
                "Dates) Values (?,?,?,?,?,?,?)",
                {seqNo, name, serial, QString("05/26"), types, 0,
                 rt::OleDate::DateSerial(2026, 5, 14)});
    }
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < page.lvwLog->Count(); ++i)
            names << page.lvwLog->Item(i)->text(0);
        return names;
    }
};

// The tree groups the downloads by the levels chosen, and is built again only when it is out
// of date; a node's condition and the list under it find the downloads it was made of.
TEST(LibraryUnits, TheTreeAndTheListWorkWithoutTheWindow) {
    TreeAndList t;
    t.add(1, "one", "A1", 1);
    t.add(2, "two", "a1", 1);
    t.add(3, "three", "B2", 7);
    t.page.chkLog[0]->setChecked(true);
    t.fields.LogTreeDirty = true;
    t.tree.build();
    EXPECT_FALSE(t.fields.LogTreeDirty);

    const LibraryKey a1 = LibraryKey::grouping(LibraryKey::root(), Level::Serial, "A1");
    const LibraryKey intervals =
        LibraryKey::kindNode(LibraryKey::grouping(a1, Level::Folder, "05/26"), library::Kinds()[0]);
    const QString root = LibraryKey::root().text();
    ASSERT_NE(t.page.tvwLog->Node(a1.text()), nullptr);
    ASSERT_NE(t.page.tvwLog->Node(intervals.text()), nullptr);
    EXPECT_EQ(t.page.tvwLog->Node(root)->childCount(), 2);  // A1 and a1 are one
    EXPECT_EQ(t.tree.condition(a1).sql, "Trim(SerialNo) = ? COLLATE NOCASE");
    EXPECT_EQ(t.store.keysOf(t.tree.condition(intervals)), (core::DownloadKeys{1, 2}));

    t.list.show(intervals);
    EXPECT_EQ(t.list.listedKey(), intervals);
    EXPECT_EQ(t.listed(), (QStringList{"one", "two"}));
    t.list.show(LibraryKey::root());
    EXPECT_EQ(t.listed(), (QStringList{"A1", "B2"}));

    // A download stored meanwhile shows only once the tree is out of date.
    t.add(4, "four", "C3", 1);
    t.tree.build();
    EXPECT_EQ(t.page.tvwLog->Node(root)->childCount(), 2);
    t.fields.LogTreeDirty = true;
    t.tree.build();
    EXPECT_EQ(t.page.tvwLog->Node(root)->childCount(), 3);
}

}  // namespace
