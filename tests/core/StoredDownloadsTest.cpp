#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <optional>
#include <vector>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/library/LatestCalibrations.h"
#include "core/library/StoredDownloads.h"
#include "platform/FileSteps.h"
#include "tests/core/TrendTestFolder.h"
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
        if (types <= 2) trendtest::touch(trendFileOf(name));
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

    testsupport::TempProgramFolder folder;
    int64_t lastKey = 0;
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
