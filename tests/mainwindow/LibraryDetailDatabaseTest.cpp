#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>

#include "core/ErrorText.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseOpenWatcher.h"
#include "tests/mainwindow/LibraryWindow.h"

// The details of an item read the database on one connection, opened for every item: a database
// that cannot be opened is told whichever item the user clicks.

namespace {

using library::LibraryKey;
using testsupport::LibraryWindow;

// With the database file gone, a click on an item of the list tells the database's error, a
// group's or a kind's as a download's.
TEST(LibraryDetailDatabase, TheDatabasesErrorIsToldOnEveryItemWithItsFileGone) {
    struct Case {
        const char* what;
        QStringList node;  // listed: its first item is clicked
    };
    const Case cases[] = {
        {"a group item", {}},
        {"a kind item", {"A1", "05/26"}},
        {"a download item", {"A1", "05/26", "Interval Trend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryWindow w;
        w.add({.serial = "A1"});
        w.group(true, false, false);
        w.openDataPage();
        w.clickNode(c.node);
        ASSERT_GT(w.list().Count(), 0);
        const QString database = w.rig.folder.paths().database();
        platform::Database::close(database);
        ASSERT_TRUE(QFile::remove(database));
        w.rig.dialogs.messages.clear();
        emit w.list().ItemClick(w.list().Item(0));
        w.settle();
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].text,
                  core::ShownError(platform::MissingDatabase(database)));
        EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Critical);
    }
}

// All that one item shows is read on one connection: the database is opened once per item,
// whatever the item.
TEST(LibraryDetailDatabase, EachItemShownOpensTheDatabaseOnce) {
    LibraryWindow w;
    const int32_t trend = w.add({.types = 1});
    const int32_t alarmTrend = w.add({.types = 2});
    const int32_t history = w.add({.types = 3});
    const int32_t sensors = w.add({.types = 8});
    const int32_t unreadable = w.add({.types = 1});
    w.db().exec("Update Log_Head Set Types = 'x' Where SeqNo = ?", {unreadable});
    w.openDataPage();
    const QString database = w.rig.folder.paths().database();
    int opens = 0;
    platform::setDatabaseOpenWatcher([&opens, &database](const QString& path) {
        if (path == database) ++opens;
    });
    const auto unwatched = qScopeGuard([] { platform::setDatabaseOpenWatcher({}); });
    const auto download = [](int32_t seqNo, const char* letter) {
        return LibraryKey::parse(QString::number(seqNo) + QLatin1Char(' ') + QLatin1String(letter));
    };
    const LibraryKey folder =
        LibraryKey::grouping(LibraryKey::root(), library::Level::Folder, QStringLiteral("05/26"));
    const LibraryKey items[] = {
        LibraryKey::root(),
        folder,
        LibraryKey::kindNode(folder, library::Kinds()[0]),
        download(trend, "G"),
        download(alarmTrend, "K"),
        download(history, "H"),
        download(sensors, "Q"),
        LibraryKey::unreadableKind(unreadable),
        download(999, "V"),  // a download that is gone
    };
    for (const LibraryKey& item : items) {
        opens = 0;
        w.lib().ShowLogDetail(item);
        EXPECT_EQ(opens, 1) << item.text().toStdString();
    }
}

}  // namespace
