#include <gtest/gtest.h>

#include "core/ClsInstrument.h"
#include "records/DownloadStore.h"
#include "records/EventCollections.h"
#include "tests/records/RecordFixture.h"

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
