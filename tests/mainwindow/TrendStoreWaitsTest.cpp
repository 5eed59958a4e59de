#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <functional>
#include <map>
#include <memory>

#include "platform/FileSteps.h"
#include "tests/mainwindow/LibraryWindow.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/Files.h"
#include "tests/support/SlowSteps.h"

// The trend store never makes the window wait for the disk: on a disk where every step under
// the data folder lasts until the window's events have gone round, a download or a deletion
// takes none of them on the window thread, the window's events go on through each, and what
// is stored in the end is what a quick disk stores.

namespace {

using testsupport::InstrumentWindow;
using testsupport::LibraryWindow;

// Each step under the data folder (the folder itself included), slowed.
std::unique_ptr<testsupport::SlowSteps> slowDataFolder(const QString& data) {
    return std::make_unique<testsupport::SlowSteps>(
        [data](platform::FileStep, const QString& path) { return path.startsWith(data); }, 400);
}

// Every file under the data folder, by its path inside it, with its bytes.
std::map<QString, QByteArray> dataFiles(const InstrumentWindow& w) {
    const QString data = w.rig.folder.paths().dataFolder();
    std::map<QString, QByteArray> files;
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!testsupport::isDataFolderNote(path))
            files[QDir(data).relativeFilePath(path)] = testsupport::readFile(path);
    }
    return files;
}

// The rows of the trends a download stores, every column, in the order of their keys, and how
// many rows each other table holds (their dates are those of the download's moment).
QStringList storedRows(const InstrumentWindow& w) {
    QStringList rows;
    for (const char* from : {"Log_Head Where Types In (1, 2, 8)", "Interval_Data", "Interval_Event",
                             "Alarm_Data", "SensorHistory"}) {
        const platform::ResultSet r =
            w.db().query(QStringLiteral("Select * From %1 Order By SeqNo").arg(from));
        for (int row = 0; row < r.rowCount(); ++row) {
            QStringList cells{QString::fromLatin1(from)};
            for (int column = 0; column < r.columnCount(); ++column)
                cells << r.value(row, column).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    for (const char* table :
         {"Log_Head", "Alarm_Event", "Trouble_Event", "Power_Event", "cHistory", "cLatestHist"})
        rows << QStringLiteral("%1: %2").arg(table).arg(w.rows(table));
    return rows;
}

struct Downloaded {
    QStringList status, rows;
    std::map<QString, QByteArray> files;
};

// A complete download of the typical instrument, its steps under the data folder slowed or not.
Downloaded completeDownload(bool slow, int& stepsSeen) {
    InstrumentWindow w;
    EXPECT_TRUE(w.connect());
    const size_t from = w.statusLines().size();
    {
        const auto slowed = slow ? slowDataFolder(w.rig.folder.paths().dataFolder()) : nullptr;
        w.click(0);
        if (slowed) {
            stepsSeen = slowed->steps();
            EXPECT_EQ(slowed->onWindowThread(), 0);
            EXPECT_EQ(slowed->windowHeld(), 0);
        }
    }
    Downloaded d;
    for (const auto& line : testsupport::ownLines(w.statusLines(from)))
        d.status << line.first;
    d.rows = storedRows(w);
    d.files = dataFiles(w);
    return d;
}

}  // namespace

TEST(TrendStoreWaits, ACompleteDownloadToASlowDiskNeverHoldsTheWindow) {
    int steps = 0;
    const Downloaded quick = completeDownload(false, steps);
    ASSERT_EQ(quick.files.size(), 3u);  // two interval trends, an alarm trend
    const Downloaded slow = completeDownload(true, steps);
    // Each trend file's folders, temporary file, samples and store.
    EXPECT_GT(steps, 20);
    EXPECT_EQ(slow.status, quick.status);
    ASSERT_GE(slow.status.size(), 2);
    EXPECT_EQ(slow.status[slow.status.size() - 2], downloadtest::kinds()[3].complete);
    EXPECT_EQ(slow.status.last(), downloadtest::allStoredEnd(5).first);
    EXPECT_EQ(slow.rows, quick.rows);
    EXPECT_EQ(slow.files, quick.files);
}

namespace {

// The Data page of a window whose database holds an instrument's downloads with their trend
// files in two months, and another instrument's; a file no download names lies in the data
// folder.
struct StoredLibrary : LibraryWindow {
    StoredLibrary() {
        storeDownload(1, "A1", "k1_A1");
        storeDownload(2, "A1", "k2_A1", "06/26");
        storeDownload(5, "A1", "k5_A1");
        storeDownload(1, "B2", "k1_B2");
        testsupport::writeFile(rig.folder.paths().dataFolder() + "/26/05/notes.txt", "notes");
        answerPassword(true);
        group(true, false, false);
        openDataPage();
    }
    // The delete menu taken on a key and answered Yes.
    void deleteAt(const QString& key) {
        page().mnuDelete->setData(key);
        rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
        page().mnuDelete->trigger();
        settle();
    }
};

struct Deleted {
    LibraryWindow::Stored stored;
    QStringList told;
};

}  // namespace

TEST(TrendStoreWaits, ADeletionOnASlowDiskNeverHoldsTheWindow) {
    const struct {
        const char* what;
        std::function<QString(StoredLibrary&)> key;  // what is deleted
        QString refuse;                              // a statement that keeps the rows, when given
    } cases[] = {
        {"everything", [](StoredLibrary&) { return QStringLiteral("0 #"); }, QString()},
        {"an instrument's downloads",
         [](StoredLibrary& w) { return w.tree().KeyOf(w.node({"A1"})); }, QString()},
        {"downloads whose rows the database keeps: their files put back",
         [](StoredLibrary& w) { return w.tree().KeyOf(w.node({"A1"})); },
         "Create Trigger keep Before Delete On Log_Head Begin Select Raise(Abort, 'kept'); End"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&c](bool slow) {
            StoredLibrary w;
            if (!c.refuse.isEmpty()) w.db().exec(c.refuse);
            const QString key = c.key(w);
            const auto slowed = slow ? slowDataFolder(w.rig.folder.paths().dataFolder()) : nullptr;
            w.deleteAt(key);
            if (slowed) {
                EXPECT_GT(slowed->steps(), 0);
                EXPECT_EQ(slowed->onWindowThread(), 0);
                EXPECT_EQ(slowed->windowHeld(), 0);
            }
            Deleted d{w.stored(), {}};
            for (const auto& message : w.rig.dialogs.messages)
                d.told << QString(message.text).replace(w.rig.folder.path(), "<program>");
            return d;
        };
        const Deleted quick = run(false);
        const Deleted slow = run(true);
        EXPECT_EQ(slow.stored, quick.stored);
        EXPECT_EQ(slow.told, quick.told);
    }
}
