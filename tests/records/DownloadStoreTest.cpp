#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <functional>
#include <vector>

#include "core/ClsInstrument.h"
#include "core/trendstore/TrendWriteThread.h"
#include "records/ClsAlarms.h"
#include "records/ClsIntervals.h"
#include "records/DownloadStore.h"
#include "records/EventCollections.h"
#include "tests/records/RecordFixture.h"
#include "tests/support/Files.h"

using records::DownloadStore;
namespace L = testsupport::lines;

namespace {

QString dateLine(const QString& kk, const QString& date) {
    return L::pad(kk + "CD" + date + "091530", 24);
}
QString powerLine(const QString& kk, const QString& date) {
    return L::pad(kk + "FD" + date + "091530" + "1111", 24);
}

// The lines of one alarm event of record `kk`, kept by the user and instrument given.
QStringList alarmRecord(const QString& kk, const QString& user, const QString& serial,
                        const QString& date = "251224") {
    return {kk + "CA" + L::pad(user, 20), L::pad(kk + "CB" + L::pad(serial, 12) + " 0001", 24),
            L::AC(kk, "CH4", "100", "0.5", "****", "0", "1").mid(1).replace(2, 2, "CC"),
            L::pad(kk + "C405" + "10", 25), dateLine(kk, date)};
}

// The lines of one interval recording of record `kk` by instrument `serial`, its samples
// included, starting on 31 May 2024 at 13:05:`second`.
QStringList intervalRecord(const QString& kk, const QString& serial, const QString& second) {
    return {L::AA(kk, "U1", "ST1"),
            L::AB(kk, serial),
            L::AD(kk, "240531", "1305" + second, "0060"),
            L::AC(kk, "CH4", "100", "0.1", "TMP", "20", "0.1"),
            L::data(kk, "A4", "00", "0000"),
            L::words({"0001", "0002", "0003"})};
}
// The same of an alarm trend, recorded on 15 March 2024 at 14:30:`second`.
QStringList alarmTrendRecord(const QString& kk, const QString& serial, const QString& second) {
    QString gasList = L::AC(kk, "H2S", "30.0", " 0.1", "TEMP", "50", "  1");
    gasList.replace(3, 2, "BC");
    return {"/" + kk + "BA" + L::pad("U1", 20),
            "/" + kk + "BB" + L::pad(serial, 12) + "0000000",
            "/" + kk + "BD2403151430" + second + "0010000",
            gasList,
            "/" + kk + "B4",
            L::words({"0010", "0011", "0012"})};
}

template <class Collection>
void feed(Collection& c, const QStringList& lines) {
    for (const bool check : {true, false})
        for (const QString& l : lines)
            ASSERT_TRUE(c.SetDatas(l, check)) << l.toStdString();
}

class DownloadStoreTest : public testsupport::RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        inst.setUserID("PU");
        inst.setSerialNo("PS");
        inst.setGasEnabled(3, true);
    }

    // Every file under the data folder, by its path inside it.
    QStringList dataFiles() const { return testsupport::filesUnder(core::DataFolder); }

  public:
    // Every event the store told, in its order.
    DownloadStore store{{[this](const QString& key) { told << "stored " + key; },
                         [this](const QString& key) { told << "undecoded " + key; },
                         [this](const QString& key, const records::StoreRefusal& refusal) {
                             told << "refused " + key + ": " + refusal.reason;
                             errors << refusal.error;
                         },
                         [this](const records::StoreRefusal& refusal) {
                             told << "latest refused: " + refusal.reason;
                             errors << refusal.error;
                         }},
                        folder.paths().dataFolder()};
    QStringList told;
    QStringList errors;
    core::clsInstrument inst;
};

}  // namespace

// Every record is stored as the given instrument's, each told, and the answer counts them.
TEST_F(DownloadStoreTest, AWholeStoreIsToldRecordByRecordAndAnswered) {
    records::clsAlarmEvents c;
    feed(c, alarmRecord("01", "U1", "S1") + alarmRecord("02", "U2", "S2"));
    ASSERT_EQ(DownloadStore::count(c), 2);

    const DownloadStore::Result result = store.store(c, inst);
    EXPECT_EQ(told, (QStringList{"stored 01 L", "stored 02 L"}));
    EXPECT_EQ(result.records, 2);
    EXPECT_EQ(result.stored, 2);
    EXPECT_FALSE(result.refused);
    EXPECT_FALSE(result.undecoded);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(rows("Alarm_Event"), 2);
    const platform::ResultSet heads = db().query("Select Gas4Enable From Log_Head");
    ASSERT_EQ(heads.rowCount(), 2);
    EXPECT_TRUE(heads.boolean(0, "Gas4Enable"));  // the instrument given
}

// A record the store refuses is told with the error and its cause; the records after it are
// still stored, and the answer keeps the cause for the line that tells the download failed.
TEST_F(DownloadStoreTest, ARecordThatDoesNotStoreIsToldAndTheOthersAreStored) {
    db().exec(
        "Insert Into Log_Head (SeqNo, Names, UserID, SerialNo, Types) Values "
        "(4294967296, 'Alarm Events', 'U1', 'S1', 5)");
    records::clsAlarmEvents c;
    feed(c, alarmRecord("01", "U1", "S1") + alarmRecord("02", "U2", "S2"));

    const DownloadStore::Result result = store.store(c, inst);
    const QString reason =
        "Reason: the stored download \"Alarm Events\" (serial number S1, user U1) is numbered "
        "4294967296, beyond the numbers this program gives: nothing can be added to it. Delete "
        "it on the Data page, then download again.";
    EXPECT_EQ(told, (QStringList{"refused 01 L: " + reason, "stored 02 L"}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("The stored download")) << errors[0].toStdString();
    EXPECT_EQ(result.records, 2);
    EXPECT_EQ(result.stored, 1);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.reason, reason);
    EXPECT_EQ(rows("Alarm_Event"), 1);
}

// A refusal of the database is told by its file and cause, for a log's records as for the
// instrument's latest calibration; the error's own words go with it.
TEST_F(DownloadStoreTest, ARefusalIsToldWithItsCause) {
    const QString cause =
        "Reason: the database %1 could not save it (the system refused it; the details are in "
        "the serial log).";
    const struct {
        const char* name;
        const char* table;  // dropped before the store
        std::function<DownloadStore::Result(DownloadStoreTest&)> store;
        QString told;  // with %1 for the reason
        QString word;  // of the engine's error
    } cases[] = {
        {"a log's record", "Power_Event",
         [](DownloadStoreTest& t) {
             records::clsPowerEvents c;
             feed(c, {powerLine("01", "251224")});
             return t.store.store(c, t.inst);
         },
         "refused 01 L: %1", "Power_Event"},
        {"the latest calibration", "cLatestHist",
         [](DownloadStoreTest& t) { return t.store.storeLatest(t.inst); }, "latest refused: %1",
         "cLatestHist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        errors.clear();
        db().exec(QStringLiteral("Drop Table %1").arg(c.table));
        const DownloadStore::Result result = c.store(*this);
        const QString reason = cause.arg(folder.paths().database());
        EXPECT_EQ(told, QStringList{c.told.arg(reason)});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(c.word)) << errors[0].toStdString();
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.stored, 0);
        EXPECT_EQ(result.reason, reason);
    }
}

// A record whose lines did not all decode is stored with those that did; it makes the download
// not whole only for the kinds whose records keep it (the alarm events do not).
TEST_F(DownloadStoreTest, UndecodedRecordsAreToldForTheKindsThatKeepThem) {
    records::clsAlarmEvents alarms;
    feed(alarms, alarmRecord("01", "U1", "S1", "251324"));  // month 13
    const DownloadStore::Result alarm = store.store(alarms, inst);
    EXPECT_EQ(told, QStringList{"stored 01 L"});
    EXPECT_FALSE(alarm.undecoded);

    told.clear();
    records::clsPowerEvents power;
    feed(power, {powerLine("01", "251224"), powerLine("01", "251324")});
    const DownloadStore::Result result = store.store(power, inst);
    EXPECT_EQ(told, (QStringList{"stored 01 L", "undecoded 01 L"}));
    EXPECT_TRUE(result.undecoded);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.stored, 1);
}

// The stores of one download add up; the cause told is the first refusal's.
TEST_F(DownloadStoreTest, TheStoresOfOneDownloadKeepTheFirstRefusal) {
    DownloadStore::Result first{1, 1, false, false, ""};
    first += DownloadStore::Result{2, 1, true, true, "second"};
    first += DownloadStore::Result{1, 0, false, true, "third"};
    EXPECT_EQ(first.records, 4);
    EXPECT_EQ(first.stored, 2);
    EXPECT_TRUE(first.undecoded);
    EXPECT_TRUE(first.refused);
    EXPECT_EQ(first.reason, "second");
}

// The stores of one download, run as the window runs them, add up into one answer: a refusal
// stays told over the whole stores after it, with the cause of the first refusal.
TEST_F(DownloadStoreTest, ARefusalIsKeptOverTheWholeStoresAfterIt) {
    // The stored download the records of U1 and S1 would add to has no number left for them.
    db().exec(
        "Insert Into Log_Head (SeqNo, Names, UserID, SerialNo, Types) Values "
        "(4294967296, 'Alarm Events', 'U1', 'S1', 5)");
    const QString recordRefused =
        "Reason: the stored download \"Alarm Events\" (serial number S1, user U1) is numbered "
        "4294967296, beyond the numbers this program gives: nothing can be added to it. Delete "
        "it on the Data page, then download again.";
    const QString latestRefused =
        QStringLiteral(
            "Reason: the database %1 could not save it (the system refused it; the details are "
            "in the serial log).")
            .arg(folder.paths().database());
    int logs = 0;  // each whole log is another instrument's, so that none adds to another
    const std::function<DownloadStore::Result()> wholeLog = [&] {
        records::clsAlarmEvents c;
        const QString n = QString::number(++logs);
        feed(c, alarmRecord("01", "W" + n, "SW" + n));
        return store.store(c, inst);
    };
    const std::function<DownloadStore::Result()> refusedLog = [&] {
        records::clsAlarmEvents c;
        feed(c, alarmRecord("01", "U1", "S1"));
        return store.store(c, inst);
    };
    const std::function<DownloadStore::Result()> wholeLatest = [&] {
        return store.storeLatest(inst);
    };
    const std::function<DownloadStore::Result()> refusedLatest = [&] {
        db().exec(
            "Create Trigger refuse Before Insert On cLatestHist Begin "
            "Select Raise(Abort, 'refused'); End");
        const DownloadStore::Result result = store.storeLatest(inst);
        db().exec("Drop Trigger refuse");
        return result;
    };
    const struct {
        const char* name;
        std::vector<std::function<DownloadStore::Result()>> stores;
        QString reason;
    } cases[] = {
        {"a refused latest calibration, then a whole history",
         {refusedLatest, wholeLog},
         latestRefused},
        {"a refused record, then a whole latest calibration",
         {refusedLog, wholeLatest},
         recordRefused},
        {"whole, refused, whole", {wholeLog, refusedLatest, wholeLog}, latestRefused},
        {"two refusals", {refusedLog, refusedLatest, wholeLog}, recordRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadStore::Result all;
        int records = 0, stored = 0;
        for (const auto& one : c.stores) {
            const DownloadStore::Result result = one();
            records += result.records;
            stored += result.stored;
            all += result;
        }
        EXPECT_TRUE(all.refused);
        EXPECT_EQ(all.reason, c.reason);
        EXPECT_EQ(all.records, records);
        EXPECT_EQ(all.stored, stored);
    }
}

// The trend files that the records of a download wrote and did not store go when the download
// ends, whether it ended before its store (a transfer that failed or was cancelled) or the
// store refused a record or found it not decoded: the data folder then holds the trend files
// of the stored rows, and nothing else.
TEST_F(DownloadStoreTest, OnceADownloadEndsOnlyTheTrendFilesOfStoredRowsStay) {
    // Refuses the rows of the instrument S2.
    db().exec(
        "Create Trigger refuse Before Insert On Log_Head When NEW.SerialNo = 'S2' Begin "
        "Select Raise(Abort, 'refused'); End");
    inst.setRomNumber(1);
    const struct {
        const char* name;
        bool interval;
        bool stored;       // else the download ends before its store
        QStringList left;  // in the data folder once the download ended
    } cases[] = {
        {"interval trend, ended before its store", true, false, {}},
        {"alarm trend, ended before its store", false, false, {}},
        {"interval trend, stored", true, true, {"24/05/iv31130501_S1.Dat"}},
        {"alarm trend, stored", false, true, {"24/03/al15143001_S1.Dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(core::DataFolder).removeRecursively();
        QDir().mkpath(core::DataFolder);
        db().exec("Delete From Log_Head");
        // Three recordings: one whole, one the store refuses, one whose lines did not all
        // decode.
        records::clsIntervals intervals;
        records::clsAlarms alarms;
        core::RecordLines& collection =
            c.interval ? static_cast<core::RecordLines&>(intervals) : alarms;
        for (const auto& [kk, serial, second] :
             {std::tuple{"01", "S1", "01"}, {"02", "S2", "02"}, {"03", "S3", "03"}}) {
            const QStringList lines = c.interval ? intervalRecord(kk, serial, second)
                                                 : alarmTrendRecord(kk, serial, second);
            ASSERT_TRUE(c.interval ? testsupport::FeedBlock(intervals, lines)
                                   : testsupport::FeedBlock(alarms, lines));
        }
        ASSERT_EQ(DownloadStore::count(collection), 3);
        if (c.interval)
            intervals.Item(3)->setError(true);
        else
            alarms.Item(3)->setError(true);
        core::WaitForTrendWrites();
        ASSERT_EQ(dataFiles().size(), 3);
        if (c.stored) {
            const DownloadStore::Result result = store.store(collection, inst);
            EXPECT_TRUE(result.refused);
            EXPECT_TRUE(result.undecoded);
        }

        DownloadStore::finish(collection);
        // Looked at while the records are still the window's, as they stay after a download.
        EXPECT_EQ(dataFiles(), c.left);
        EXPECT_EQ(db().query("Select SeqNo From Log_Head Where Types=1 Or Types=2").rowCount(),
                  c.left.size());
    }
}
