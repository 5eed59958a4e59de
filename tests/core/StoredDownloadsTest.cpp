#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QThread>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/library/LatestCalibrations.h"
#include "core/library/StoredDownloads.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/Files.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;

namespace {

// The library's database, made as the program makes it, in a program folder of its own whose
// data folder holds the trend files of one month.
class StoredDownloadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDatabase(path());
        AppPath = folder.path();
        DataFolder = folder.path() + "/Data";
    }
    void TearDown() override {
        platform::Database::close(path());
        AppPath = QString();
        DataFolder = QString();
    }
    QString path() const { return folder.paths().database(); }
    QString month() const { return folder.path() + "/Data/26/05"; }
    platform::Database db() const { return platform::Database::open(path()); }

    // A download of kind `types` with `rows` rows in each of its detail tables; a trend has a
    // trend file named after it.
    int64_t add(const QString& name, int types, const std::optional<QString>& serial,
                int rows = 0) {
        const int64_t seqNo = ++lastKey;
        db().exec(
            "Insert Into Log_Head (SeqNo, Names, SerialNo, UserID, FolderID, Types, "
            "Sampling, Dates) Values (?,?,?,?,?,?,?,?)",
            {seqNo, name, serial ? platform::DbParam(*serial) : platform::DbParam(nullptr),
             QString("U1"), QString("05/26"), static_cast<int32_t>(types), 0,
             rt::OleDate::DateSerial(2026, 5, 14)});
        // The interval samples, or the power events.
        const QString into = types == 1 ? "Interval_Data (SeqNo, RelNo, Datetimes)"
                                        : "Power_Event (SeqNo, RelNo, Dates)";
        for (int row = 0; row < rows; ++row)
            db().exec("Insert Into " + into + " Values (?,?,?)",
                      {++lastKey, seqNo, rt::OleDate::DateSerial(2026, 5, 1 + row)});
        // Each trend file's bytes its own, so that one kept is known to be that one, whole.
        if (types <= 2) {
            trendtest::touch(trendFileOf(name), "samples of " + name.toUtf8());
            trends[seqNo] = name;
        }
        return seqNo;
    }
    QString trendFileOf(const QString& name) const { return month() + "/" + name + ".Dat"; }
    int count(const QString& table) const {
        return db().query("Select Count(*) As n From " + table).longValue(0, "n");
    }

    StoredDownloads store(StoredDownloads::Events events = {}) const {
        return StoredDownloads(
            path(),
            [this](const platform::ResultSet& heads, int row) {
                return trendFileOf(heads.text(row, "Names"));
            },
            std::move(events));
    }

    // What the library keeps: the downloads' keys, their detail rows by the download they
    // belong to, and the data folder's files (by their path in it) with their bytes.
    struct Stored {
        std::set<int64_t> heads;
        std::map<int64_t, int> details;
        std::map<QString, QString> files;  // each byte a character, to be read when told
    };
    Stored stored() const {
        Stored s;
        const platform::ResultSet heads = db().query("Select SeqNo From Log_Head");
        for (int row = 0; row < heads.rowCount(); ++row)
            s.heads.insert(*heads.wholeNumber(row, "SeqNo"));
        const platform::ResultSet details = db().query(
            "Select RelNo, Count(*) As n From (Select RelNo From Interval_Data Union All Select "
            "RelNo From Power_Event) Group By RelNo");
        for (int row = 0; row < details.rowCount(); ++row)
            s.details[*details.wholeNumber(row, "RelNo")] = details.longValue(row, "n");
        QDirIterator it(DataFolder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!testsupport::isDataFolderNote(file))
                s.files[QDir(DataFolder).relativeFilePath(file)] =
                    QString::fromLatin1(testsupport::readFile(file));
        }
        return s;
    }
    // What is kept once the downloads of `keys` are gone with their trend files.
    Stored without(Stored s, const DownloadKeys& keys) const {
        for (const int64_t key : keys) {
            s.heads.erase(key);
            s.details.erase(key);
            if (trends.contains(key))
                s.files.erase(QDir(DataFolder).relativeFilePath(trendFileOf(trends.at(key))));
        }
        return s;
    }
    static void expectEqual(const Stored& after, const Stored& expected) {
        EXPECT_EQ(after.heads, expected.heads);
        EXPECT_EQ(after.details, expected.details);
        EXPECT_EQ(after.files, expected.files);
    }
    // Nothing stored, the data folder empty: each case of a test starts from here.
    void clear() {
        for (const char* table : {"Log_Head", "Interval_Data", "Power_Event"})
            db().exec(QString("Delete From ") + table);
        QDir(DataFolder).removeRecursively();
        QDir().mkpath(DataFolder);
    }

    testsupport::TempProgramFolder folder;
    int64_t lastKey = 0;
    std::map<int64_t, QString> trends;  // the trend downloads' names by their keys
};

std::vector<int64_t> keysOf(const std::vector<ListedDownload>& listed) {
    std::vector<int64_t> keys;
    for (const ListedDownload& download : listed)
        keys.push_back(download.seqNo.value_or(-1));
    return keys;
}

}  // namespace

// What is stored is read back as the library shows it: the grouping values trimmed (and "*"
// for none), the downloads under a node, their keys and their newest detail rows.
TEST_F(StoredDownloadsTest, RowsAreReadBack) {
    const int64_t trend = add("t1", 1, QString(" a1 "), 2);
    const int64_t power = add("p1", 7, std::nullopt, 12);
    const int64_t upper = add("p2", 7, QString("A1"), 3);
    const StoredDownloads s = store();

    const DownloadIndex index = s.index();
    ASSERT_EQ(index.entries.size(), 3u);
    EXPECT_EQ(index.entries[0].values[0], "a1");
    EXPECT_EQ(index.entries[1].values[0], "*");
    EXPECT_EQ(index.entries[1].logKind, LogKind::PowerEvents);
    EXPECT_EQ(index.entries[2].seqNo, upper);

    const struct {
        const char* what;
        std::vector<NodeStep> path;
        std::vector<int64_t> found;
    } cases[] = {
        {"a serial number, whatever its case", {{Grouping::Serial, "A1"}}, {trend, upper}},
        {"none stored", {{Grouping::Serial, "*"}}, {power}},
        {"a kind under a folder",
         {{Grouping::Folder, "05/26"}, {std::nullopt, {}, LogKind::PowerEvents}},
         {power, upper}},
        {"a value no download has", {{Grouping::Serial, "B2"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keysOf(s.downloads(ConditionOf(c.path))), c.found);
        const DownloadKeys keys = s.keysOf(ConditionOf(c.path));
        EXPECT_EQ(std::vector<int64_t>(keys.begin(), keys.end()), c.found);
    }
    const std::vector<ListedDownload> one = s.downloads(ConditionOfDownload(trend));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "t1");
    EXPECT_EQ(one[0].sampling, 0);
    EXPECT_EQ(one[0].date, rt::OleDate::DateSerial(2026, 5, 14));

    EXPECT_EQ(s.name(power), "p1");
    const StoredKeys keys = s.keys(power);
    EXPECT_TRUE(keys.found);
    EXPECT_EQ(keys.kind, 7);
    EXPECT_FALSE(s.keys(99).found);
    EXPECT_EQ(s.header(static_cast<int32_t>(trend)).text(0, "Names"), "t1");
    EXPECT_EQ(s.header(std::nullopt).rowCount(), 0);

    // More rows than the view shows: their count, and only the newest.
    const DetailRows many = s.detailRows(LogKind::PowerEvents, static_cast<int32_t>(power), 10, 8);
    EXPECT_EQ(many.count, 12);
    ASSERT_EQ(many.newest.rowCount(), 8);
    EXPECT_EQ(many.newest.date(0, "Dates"), rt::OleDate::DateSerial(2026, 5, 12));
    const DetailRows few = s.detailRows(LogKind::PowerEvents, static_cast<int32_t>(upper), 10, 8);
    EXPECT_EQ(few.count, 3);
    EXPECT_EQ(few.newest.rowCount(), 3);
}

// A deletion takes the downloads' rows and their trend files together, and tells which
// downloads went; the others stay with theirs.
TEST_F(StoredDownloadsTest, ADeletionTakesTheFilesWithTheRows) {
    const int64_t first = add("t1", 1, QString("A1"), 2);
    const int64_t second = add("t2", 1, QString("A1"), 2);
    const int64_t other = add("t3", 1, QString("B2"), 2);
    std::vector<int64_t> told;
    StoredDownloads s =
        store({.rowsDeleted = [&](const std::vector<int64_t>& keys) { told = keys; }});
    const DownloadCondition a1 = ConditionOf({{Grouping::Serial, "A1"}});

    const DeletionResult deleted = s.deleteNode(a1, s.keysOf(a1));

    EXPECT_TRUE(deleted.stayed.empty());
    EXPECT_EQ(told, (std::vector<int64_t>{first, second}));
    EXPECT_EQ(trendtest::filesIn(month()), QStringList{"t3.Dat"});
    EXPECT_EQ(count("Log_Head"), 1);
    EXPECT_EQ(count("Interval_Data"), 2);
    EXPECT_EQ(s.name(other), "t3");

    s.deleteDownload(other, LogKind::IntervalTrend);
    EXPECT_TRUE(trendtest::filesIn(month()).isEmpty());
    EXPECT_EQ(count("Log_Head"), 0);
    EXPECT_EQ(count("Interval_Data"), 0);
}

// A trend file that cannot be kept aside refuses the deletion: every row and every file stays,
// and nothing is told deleted.
TEST_F(StoredDownloadsTest, ARefusalLeavesTheRowsAndTheFiles) {
    add("t1", 1, QString("A1"), 2);
    add("t2", 1, QString("A1"), 2);
    bool told = false;
    StoredDownloads s = store({.rowsDeleted = [&](const std::vector<int64_t>&) { told = true; }});
    platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
        return step == platform::FileStep::Rename && path.endsWith("t2.Dat") ? EBUSY : 0;
    });
    EXPECT_THROW(s.deleteAll(s.keysOf(std::nullopt)), NothingDeleted);
    platform::setFileStepWatcher({});
    EXPECT_FALSE(told);
    EXPECT_EQ(trendtest::filesIn(month()), (QStringList{"t1.Dat", "t2.Dat"}));
    EXPECT_EQ(count("Log_Head"), 2);
    EXPECT_EQ(count("Interval_Data"), 4);
}

// Rows the database keeps, as another program holding it past the wait or a disk refusing the
// COMMIT keeps them, keep their trend files: each set aside is put back under its own name, off
// the window thread, before the failure is told. Nothing is left aside for the next start to
// take, nothing is told deleted.
TEST_F(StoredDownloadsTest, RowsTheDatabaseKeepsGetTheirTrendFilesBack) {
    add("t1", 1, QString("A1"), 2);
    add("t2", 2, QString("A1"), 2);
    const int64_t other = add("t3", 1, QString("B2"), 2);
    add("p1", 7, QString("A1"), 2);
    const DownloadCondition a1 = ConditionOf({{Grouping::Serial, "A1"}});
    enum class Refusal { Lock, Commit };
    const struct {
        const char* what;
        Refusal refusal;
        std::function<void(StoredDownloads&)> deletion;
    } cases[] = {
        {"everything, another program holding the database", Refusal::Lock,
         [](StoredDownloads& s) { s.deleteAll(s.keysOf(std::nullopt)); }},
        {"everything, the COMMIT refused", Refusal::Commit,
         [](StoredDownloads& s) { s.deleteAll(s.keysOf(std::nullopt)); }},
        {"an instrument's downloads, the COMMIT refused", Refusal::Commit,
         [&a1](StoredDownloads& s) { s.deleteNode(a1, s.keysOf(a1)); }},
        {"one download, the COMMIT refused", Refusal::Commit,
         [other](StoredDownloads& s) { s.deleteDownload(other, LogKind::IntervalTrend); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool told = false;
        StoredDownloads s =
            store({.rowsDeleted = [&](const std::vector<int64_t>&) { told = true; }});
        const Stored before = stored();
        testsupport::OtherConnection holder(path());
        if (c.refusal == Refusal::Lock) {
            ASSERT_TRUE(holder.run("Begin Immediate")) << holder.lastError().toStdString();
        }
        int putBack = 0, onWindowThread = 0;
        platform::setFileStepWatcher([&](platform::FileStep step, const QString& at) {
            if (step == platform::FileStep::Commit) return c.refusal == Refusal::Commit ? EIO : 0;
            if (!at.startsWith(DataFolder + "/")) return 0;
            if (QThread::currentThread() == qApp->thread()) ++onWindowThread;
            if (step == platform::FileStep::Rename && at.endsWith(".deleted")) ++putBack;
            return 0;
        });
        EXPECT_THROW(c.deletion(s), rt::RuntimeError);
        platform::setFileStepWatcher({});
        if (c.refusal == Refusal::Lock) holder.release();
        EXPECT_FALSE(told);
        EXPECT_GT(putBack, 0);
        EXPECT_EQ(onWindowThread, 0);
        expectEqual(stored(), before);
        EXPECT_TRUE(QDir(month()).entryList({"*.deleted"}, QDir::AllEntries).isEmpty());
    }
}

// A deletion whose header rows hold more trends than the downloads asked for (one of several, a
// download stored under the node while the question was open) takes only the asked downloads'
// rows and trend files, and a download that is no trend takes no file, whatever its name: every
// other download keeps its rows and its file, byte for byte.
TEST_F(StoredDownloadsTest, ADeletionTakesOnlyTheTrendFilesOfTheDownloadsAsked) {
    const DownloadCondition a1 = ConditionOf({{Grouping::Serial, "A1"}});
    const struct {
        const char* what;
        // The keys asked for, `first` being A1's first download.
        std::function<DownloadKeys(const StoredDownloads&, int64_t first)> asked;
        std::function<void(StoredDownloads&, const DownloadKeys&)> deletion;
    } cases[] = {
        {"everything", [](const StoredDownloads& s, int64_t) { return s.keysOf(std::nullopt); },
         [](StoredDownloads& s, const DownloadKeys& keys) { s.deleteAll(keys); }},
        {"an instrument's downloads",
         [&a1](const StoredDownloads& s, int64_t) { return s.keysOf(a1); },
         [&a1](StoredDownloads& s, const DownloadKeys& keys) { s.deleteNode(a1, keys); }},
        {"one download of several",
         [](const StoredDownloads&, int64_t first) { return DownloadKeys{first}; },
         [](StoredDownloads& s, const DownloadKeys& keys) {
             s.deleteDownload(*keys.begin(), LogKind::IntervalTrend);
         }},
        {"one download of several, its kind unknown",
         [](const StoredDownloads&, int64_t first) { return DownloadKeys{first}; },
         [](StoredDownloads& s, const DownloadKeys& keys) {
             s.deleteDownload(*keys.begin(), LogKind::None);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const int64_t first = add("t1", 1, QString("A1"), 2);
        add("t2", 1, QString("A1"), 3);
        add("t3", 1, QString("B2"), 2);
        // An event log of A1's under the name of B2's trend: it has no trend file of its own.
        add("t3", 7, QString("A1"), 2);
        StoredDownloads s = store();
        const DownloadKeys keys = c.asked(s, first);
        // Stored while the question was open: its header is among those the deletion reads.
        add("came", 1, QString("A1"), 2);
        const Stored before = stored();
        c.deletion(s, keys);
        expectEqual(stored(), without(before, keys));
    }
}

// "Delete all" empties the data folder of what else it holds only when nothing is stored any
// more: a download stored while the question was open keeps it as it is, its own file with it.
// A data folder that is none of the program's own is never emptied, and the user is told.
TEST_F(StoredDownloadsTest, TheDataFolderIsEmptiedOnlyWhenNothingElseIsStored) {
    enum class After { NothingElse, ADownloadCame, TheDataFolderLeadsToTheProgramFolder };
    const struct {
        const char* what;
        After after;
    } cases[] = {
        {"nothing else stored", After::NothingElse},
        {"a download stored meanwhile", After::ADownloadCame},
        {"the data folder a link to the program folder",
         After::TheDataFolderLeadsToTheProgramFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        add("t1", 1, QString("A1"), 2);
        add("p1", 7, QString("A1"), 2);
        // What the data folder holds besides the downloads' files.
        trendtest::touch(DataFolder + "/26/04/left.Dat", "no download's");
        StoredDownloads s = store();
        const DownloadKeys keys = s.keysOf(std::nullopt);
        if (c.after == After::ADownloadCame) add("came", 1, QString("B2"), 2);
        const Stored before = stored();
        DeletionResult deleted = s.deleteAll(keys);
        if (c.after == After::TheDataFolderLeadsToTheProgramFolder) {
            QDir(DataFolder).removeRecursively();
            ASSERT_TRUE(QFile::link(folder.path(), DataFolder));
        }
        s.emptyDataFolder(deleted);
        EXPECT_EQ(deleted.othersStored, c.after == After::ADownloadCame);
        switch (c.after) {
            case After::NothingElse:
                EXPECT_TRUE(deleted.stayed.empty());
                EXPECT_TRUE(QFileInfo(DataFolder).isDir());
                EXPECT_EQ(trendtest::filesIn(DataFolder), QStringList());
                break;
            case After::ADownloadCame:
                EXPECT_TRUE(deleted.stayed.empty());
                expectEqual(stored(), without(before, keys));
                break;
            case After::TheDataFolderLeadsToTheProgramFolder:
                ASSERT_EQ(deleted.stayed.size(), 1u);
                EXPECT_EQ(deleted.stayed[0].path, DataFolder);
                EXPECT_EQ(deleted.stayed[0].reason, platform::LoadResText(5781));
                EXPECT_TRUE(QFileInfo::exists(path()));
                EXPECT_TRUE(QFile::remove(DataFolder));
                break;
        }
    }
}

// The latest calibrations are read newest first, the due view only those due; a row deleted by
// its key is gone.
TEST_F(StoredDownloadsTest, TheLatestCalibrationsAreReadAndDeleted) {
    const rt::OleDate now = rt::OleDate::DateSerial(2026, 5, 14);
    const auto calibration = [&](int64_t key, const char* serial, rt::OleDate calibrated,
                                 rt::OleDate written) {
        db().exec(
            "Insert Into cLatestHist (SeqNo, SerialNo, WriteDates, CalLimit, Gas4Enable, "
            "Gas4CalDate) Values (?,?,?,?,?,?)",
            {key, QString(serial), written, 30, true, calibrated});
    };
    calibration(1, "due", rt::OleDate::DateSerial(2026, 1, 1), rt::OleDate::DateSerial(2026, 1, 2));
    calibration(2, "fresh", rt::OleDate::DateSerial(2026, 5, 10),
                rt::OleDate::DateSerial(2026, 5, 11));
    const LatestCalibrations list(path());

    const CalibrationReading dates = list.read(CalibrationDates, now);
    EXPECT_FALSE(dates.fault);
    EXPECT_EQ(dates.stored, 2);
    ASSERT_EQ(dates.lines.size(), 2u);
    EXPECT_EQ(dates.lines[0].serial, "fresh");
    EXPECT_EQ(dates.lines[1].key, 1);
    const CalibrationReading due = list.read(CalibrationsDue, now);
    EXPECT_EQ(due.stored, 2);
    ASSERT_EQ(due.lines.size(), 1u);
    EXPECT_EQ(due.lines[0].serial, "due");

    list.remove(1);
    EXPECT_EQ(count("cLatestHist"), 1);
    EXPECT_EQ(list.read(CalibrationDates, now).lines.at(0).key, 2);
}
