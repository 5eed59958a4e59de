/*
 * Tests of the Data page's download tree in a full main window. Downloads are stored with
 * LibraryWindow::add and the grouping boxes are set with group, whose signals are blocked.
 * openDataPage then marks the tree out of date and opens the page, so the tree is built again.
 * Each test compares the tree as indented lines, clicks nodes to fill the list, or asks
 * NodeWhereClause for a node's SQL condition. The checks cover the level order, serials that
 * differ only in case, null or blank values under "*", quoted texts, and when the tree is built
 * again.
 */
#include <gtest/gtest.h>

#include "tests/mainwindow/LibraryWindow.h"

namespace {

using testsupport::LibraryWindow;
using testsupport::lines;
using testsupport::StoredHead;

// Three downloads stored out of order: the tree sorts the grouping values, adds the kinds in
// their own order, and shows under each folder only the kinds it holds.
void storeThree(LibraryWindow& w) {
    // B2 is stored first, yet A1 comes first under any serial level. Its Alarm Trend (types 2)
    // follows the Interval Trend (types 1) under 05/26, so the kinds keep their own order rather
    // than the storing order.
    w.add({.serial = "B2", .station = "S1", .user = "U1", .folder = "05/26", .types = 2});
    w.add({.serial = "A1", .station = "S2", .user = "U2", .folder = "06/26", .types = 5});
    // "a1" differs from "A1" only in case, so it lands in A1's nodes rather than a node of its
    // own.
    w.add({.serial = "a1", .station = "S1", .user = "U1", .folder = "05/26", .types = 1});
}

// The levels nest as serial, station and user, then folder, then kind. A box left off simply drops
// its level, as the eight expected trees show.
TEST(LibraryTree, EveryCombinationOfTheGroupingBoxes) {
    struct Case {
        bool serial, station, user;
        QStringList tree;
    };
    const std::vector<Case> cases = {
        {false, false, false,
         lines({"QM-73 Data", "  05/26", "    Interval Trend", "    Alarm Trend", "  06/26",
                "    Alarm Events"})},
        {true, false, false,
         lines({"QM-73 Data", "  A1", "    05/26", "      Interval Trend", "    06/26",
                "      Alarm Events", "  B2", "    05/26", "      Alarm Trend"})},
        {false, true, false,
         lines({"QM-73 Data", "  S1", "    05/26", "      Interval Trend", "      Alarm Trend",
                "  S2", "    06/26", "      Alarm Events"})},
        {false, false, true,
         lines({"QM-73 Data", "  U1", "    05/26", "      Interval Trend", "      Alarm Trend",
                "  U2", "    06/26", "      Alarm Events"})},
        {true, true, false,
         lines({"QM-73 Data", "  A1", "    S1", "      05/26", "        Interval Trend", "    S2",
                "      06/26", "        Alarm Events", "  B2", "    S1", "      05/26",
                "        Alarm Trend"})},
        {true, false, true,
         lines({"QM-73 Data", "  A1", "    U1", "      05/26", "        Interval Trend", "    U2",
                "      06/26", "        Alarm Events", "  B2", "    U1", "      05/26",
                "        Alarm Trend"})},
        {false, true, true,
         lines({"QM-73 Data", "  S1", "    U1", "      05/26", "        Interval Trend",
                "        Alarm Trend", "  S2", "    U2", "      06/26", "        Alarm Events"})},
        {true, true, true,
         lines({"QM-73 Data", "  A1", "    S1", "      U1", "        05/26",
                "          Interval Trend", "    S2", "      U2", "        06/26",
                "          Alarm Events", "  B2", "    S1", "      U1", "        05/26",
                "          Alarm Trend"})},
    };
    LibraryWindow w;
    storeThree(w);
    // One window serves every case. Each pass must therefore replace the previous case's tree, not
    // add to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << c.station << c.user);
        w.group(c.serial, c.station, c.user);
        w.openDataPage();
        // "A1" and "a1" are one serial number, as the database compares them.
        EXPECT_EQ(w.treeLines(), c.tree);
        // "0 #" is the root's key, and the root is expected to be expanded again after every
        // build.
        EXPECT_TRUE(w.tree().Node("0 #")->isExpanded());
        // openDataPage sets the flag; building the tree must clear it.
        EXPECT_FALSE(w.window->fields.LogTreeDirty);
    }
}

TEST(LibraryTree, AnEmptyDatabaseShowsTheRootAloneAndAnEmptyList) {
    LibraryWindow w;
    w.openDataPage();
    EXPECT_EQ(w.treeLines(), lines({"QM-73 Data"}));
    EXPECT_TRUE(w.tree().Node("0 #")->isExpanded());
    // Equal cache keys show that the root carries the same image as the QM-73 icon of the image
    // list.
    EXPECT_EQ(w.tree().Node("0 #")->icon(0).cacheKey(), w.tree().images.icon("QM-73").cacheKey());
    // Clicking the root with no downloads still sets the ungrouped root's columns. With a serial
    // level they become "Serial No." instead, as the last test shows.
    w.lib().tvwLog_NodeClick(w.tree().Node("0 #"));
    EXPECT_EQ(w.list().Count(), 0);
    EXPECT_EQ(w.headers(), lines({"DataName", "Type", "Date/Time"}));
}

// Joined without a separator, "A1" with "23" and "A12" with "3" both read "A123". The keys must
// keep the parts apart so that each node finds only its own download.
TEST(LibraryTree, KeysThatWouldRunTogetherAreTwoNodes) {
    LibraryWindow w;
    const int32_t first = w.add({.serial = "A1", .station = "23", .types = 5});
    const int32_t second = w.add({.serial = "A12", .station = "3", .types = 5});
    w.group(true, true, false);
    w.openDataPage();
    EXPECT_EQ(w.treeLines(),
              lines({"QM-73 Data", "  A1", "    23", "      05/26", "        Alarm Events", "  A12",
                     "    3", "      05/26", "        Alarm Events"}));
    // Each kind node lists its own download only.
    w.clickNode({"A1", "23", "05/26", "Alarm Events"});
    ASSERT_EQ(w.list().Count(), 1);
    // A list item's key is the download's SeqNo followed by " V" for these types-5 downloads.
    EXPECT_EQ(w.list().KeyOf(w.list().Item(0)), QString::number(first) + " V");
    w.clickNode({"A12", "3", "05/26", "Alarm Events"});
    ASSERT_EQ(w.list().Count(), 1);
    EXPECT_EQ(w.list().KeyOf(w.list().Item(0)), QString::number(second) + " V");
}

TEST(LibraryTree, NullAndBlankValuesAreListedUnderAStar) {
    LibraryWindow w;
    // Event logs and alarm trends are stored without a station; a blank or padded serial
    // number is grouped by its trimmed text.
    w.add({.names = "no station", .serial = "A1", .station = std::nullopt, .types = 5});
    // "  " trims to nothing and joins the null serial under "*". A literal "*" serial shares that
    // node too, as the click below shows.
    w.add({.names = "blank serial", .serial = "  ", .station = "S1", .types = 1});
    w.add({.names = "star serial", .serial = "*", .station = "S1", .types = 1});
    // Null and empty values both end up under "*", so a null serial with an empty station sits at
    // "*" / "*".
    w.add({.names = "null serial", .serial = std::nullopt, .station = "", .types = 1});
    // The padding is trimmed, so " A1 " groups with A1. Its station S1 separates it from "no
    // station".
    w.add({.names = "padded", .serial = " A1 ", .station = "S1", .types = 5});
    w.group(true, true, false);
    w.openDataPage();
    EXPECT_EQ(
        w.treeLines(),
        lines({"QM-73 Data", "  *", "    *", "      05/26", "        Interval Trend", "    S1",
               "      05/26", "        Interval Trend", "  A1", "    *", "      05/26",
               "        Alarm Events", "    S1", "      05/26", "        Alarm Events"}));
    w.clickNode({"*", "S1", "05/26", "Interval Trend"});
    QStringList names;
    for (int i = 0; i < w.list().Count(); ++i)
        names << w.list().Item(i)->text(0);
    EXPECT_EQ(names, lines({"blank serial", "star serial"}));
    w.clickNode({"*", "*", "05/26", "Interval Trend"});
    ASSERT_EQ(w.list().Count(), 1);
    EXPECT_EQ(w.list().Item(0)->text(0), "null serial");
    w.clickNode({"A1", "*", "05/26", "Alarm Events"});
    ASSERT_EQ(w.list().Count(), 1);
    EXPECT_EQ(w.list().Item(0)->text(0), "no station");
    w.clickNode({"A1", "S1", "05/26", "Alarm Events"});
    ASSERT_EQ(w.list().Count(), 1);
    EXPECT_EQ(w.list().Item(0)->text(0), "padded");
}

TEST(LibraryTree, TextsWithQuotesAreListedAndShown) {
    LibraryWindow w;
    const int32_t seqNo =
        w.add({.names = "it's", .serial = "O'Neil", .user = "x' Or '1'='1", .types = 1});
    w.add({.names = "other", .serial = "B", .user = "V", .types = 1});
    w.group(true, false, true);
    w.openDataPage();
    // The path passes through the user level, because the grouping is serial and user without
    // station.
    w.clickNode({"O'Neil", "x' Or '1'='1", "05/26", "Interval Trend"});
    ASSERT_EQ(w.listLines().size(), 1);
    EXPECT_TRUE(w.listLines()[0].startsWith("it's | O'Neil | x' Or '1'='1 | "));
    // Clicking a kind node that holds one download also selects that download and fills the grid,
    // where row 3, column 1 shows its serial.
    EXPECT_EQ(w.window->dataView->SelectedLogSeqNo, seqNo);
    EXPECT_EQ(w.grid().TextMatrix(3, 1), "O'Neil");
    const library::NodeCondition c = w.lib().NodeWhereClause(library::LibraryKey::parse(
        w.tree().KeyOf(w.node({"O'Neil", "x' Or '1'='1", "05/26", "Interval Trend"}))));
    // The quoted texts travel as bound values rather than inside the SQL. The four values are
    // serial, user, folder and types.
    EXPECT_FALSE(c.sql.contains("O'Neil"));
    EXPECT_EQ(c.values.size(), 4u);
}

TEST(LibraryTree, TheConditionOfEveryKindOfKey) {
    LibraryWindow w;
    w.add({.serial = "A1", .station = "S1", .user = "U1", .types = 7});
    w.group(true, true, true);
    w.openDataPage();
    const auto sqlOf = [&](const QStringList& path) {
        return w.lib()
            .NodeWhereClause(library::LibraryKey::parse(w.tree().KeyOf(w.node(path))))
            .sql;
    };
    // An empty path is the root itself, whose condition is empty, so it matches every download.
    EXPECT_EQ(sqlOf({}), "");
    EXPECT_EQ(sqlOf({"A1"}), "Trim(SerialNo) = ? COLLATE NOCASE");
    // Types 7 appears as "Power Events". A kind node's condition joins every grouping level above
    // it with "And", each trimmed and compared without case.
    EXPECT_EQ(sqlOf({"A1", "S1", "U1", "05/26", "Power Events"}),
              "Trim(SerialNo) = ? COLLATE NOCASE And Trim(StationID) = ? COLLATE NOCASE And "
              "Trim(UserID) = ? COLLATE NOCASE And Trim(FolderID) = ? COLLATE NOCASE And "
              "Types = ?");
    const library::NodeCondition download =
        w.lib().NodeWhereClause(library::LibraryKey::parse("17 P"));
    EXPECT_EQ(download.sql, "SeqNo = ?");
    EXPECT_EQ(download.values.at(0).value().toInt(), 17);
    // A key whose number part is not a number is expected to throw rather than yield a condition.
    EXPECT_THROW(w.lib().NodeWhereClause(library::LibraryKey::parse("nothing M")),
                 rt::RuntimeError);
}

TEST(LibraryTree, TheTreeIsBuiltAgainOnlyAfterADownload) {
    LibraryWindow w;
    w.add({.folder = "05/26"});
    w.openDataPage();
    w.add({.folder = "07/26"});
    // Switching to page 0 and back to page 2 without marking the tree out of date keeps the old
    // tree. The 07/26 download therefore stays hidden until openDataPage sets LogTreeDirty.
    w.window->cmdInst_Click(0);
    w.window->cmdInst_Click(2);  // no download in between
    EXPECT_EQ(w.treeLines(), lines({"QM-73 Data", "  05/26", "    Interval Trend"}));
    EXPECT_TRUE(w.window->cmdInst[2]->isEnabled());
    w.openDataPage();
    EXPECT_EQ(w.treeLines(), lines({"QM-73 Data", "  05/26", "    Interval Trend", "  07/26",
                                    "    Interval Trend"}));
}

TEST(LibraryTree, AGroupingBoxRebuildsTheTreeAndListsTheRoot) {
    LibraryWindow w;
    w.add({.serial = "A1", .folder = "05/26"});
    w.group(false, false, false);
    w.openDataPage();
    // Unlike group, this click lets the box's signal reach the data view's handler. That handler
    // builds the tree again, selects the root and lists it.
    w.page().chkLog[0]->click();  // through the data view's handler
    w.settle();
    EXPECT_EQ(w.treeLines(), lines({"QM-73 Data", "  A1", "    05/26", "      Interval Trend"}));
    EXPECT_EQ(w.tree().SelectedNode(), w.tree().Node("0 #"));
    EXPECT_EQ(w.headers(), lines({"Serial No.", "Type", "Date/Time"}));
    // A grouping row shows its value in the first column and leaves Type and Date/Time empty.
    EXPECT_EQ(w.listLines(), lines({"A1 |  | "}));
}

}  // namespace
