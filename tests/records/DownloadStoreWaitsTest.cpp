// A record's store is many statements (its header, a row a sample, the COMMIT): they run
// together on the database thread, so that the window thread waits for a record once, not once
// for each of its statements.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "core/ClsInstrument.h"
#include "platform/Waiting.h"
#include "records/ClsHistorys.h"
#include "records/DownloadStore.h"
#include "records/EventCollections.h"
#include "tests/records/RecordFixture.h"

using records::DownloadStore;
namespace L = testsupport::lines;

namespace {

QString powerLine(const QString& kk, const QString& day) {
    return L::pad(kk + "FD" + "2412" + day + "091530" + "1111", 24);
}

// The lines of one alarm event of record `kk`, kept by the user and instrument given.
QStringList alarmRecord(const QString& kk, const QString& user, const QString& serial) {
    return {kk + "CA" + L::pad(user, 20), L::pad(kk + "CB" + L::pad(serial, 12) + " 0001", 24),
            L::AC(kk, "CH4", "100", "0.5", "****", "0", "1").mid(1).replace(2, 2, "CC"),
            L::pad(kk + "C405" + "10", 25), L::pad(kk + "CD" + "241224" + "091530", 24)};
}

QString historyLine(const QString& day) {
    return "01" + QStringLiteral("2401%1").arg(day) + "120000" + L::right("0.0", 5) +
           L::right("50.0", 5) + L::pad("CH4 50%", 10);
}

template <class Collection>
void feed(Collection& c, const QStringList& lines) {
    for (const bool check : {true, false})
        for (const QString& l : lines)
            ASSERT_TRUE(c.SetDatas(l, check)) << l.toStdString();
}

class StoreWaits : public testsupport::RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        inst.setUserID("PU");
        inst.setSerialNo("PS");
        inst.setGasEnabled(3, true);
        inst.setGasName(3, "G3");
        inst.setAutoCalib(3, 50);
    }
    void TearDown() override {
        platform::setWaitObserver({});
        RecordFixture::TearDown();
    }

  public:
    DownloadStore store{{[this](const QString&) { ++stored; },
                         {},
                         [this](const QString& key, const records::StoreRefusal& refusal) {
                             ADD_FAILURE()
                                 << key.toStdString() << ": " << refusal.reason.toStdString();
                         },
                         [](const records::StoreRefusal& refusal) {
                             ADD_FAILURE() << refusal.reason.toStdString();
                         }},
                        folder.paths().dataFolder()};
    core::clsInstrument inst;
    int stored = 0;
};

}  // namespace

// Each record of a log, the calibration history and the instrument's latest calibration: one
// wait of the window thread for each, however many statements it is.
TEST_F(StoreWaits, ARecordsStoreIsOneWaitNotOneAStatement) {
    const struct {
        const char* name;
        int records;  // stored, each many statements
        std::function<void(StoreWaits&)> store;
    } cases[] = {
        {"alarm events", 2,
         [](StoreWaits& t) {
             records::clsAlarmEvents c;
             feed(c, alarmRecord("01", "U1", "S1") + alarmRecord("02", "U2", "S2"));
             t.store.store(c, t.inst);
         }},
        {"power events", 1,
         [](StoreWaits& t) {
             records::clsPowerEvents c;
             QStringList lines;
             for (int day = 1; day <= 6; ++day)
                 lines << powerLine("01", QStringLiteral("%1").arg(day, 2, 10, QChar('0')));
             feed(c, lines);
             t.store.store(c, t.inst);
         }},
        {"the calibration history", 1,
         [](StoreWaits& t) {
             records::clsHistorys c;
             c.setInstruments(&t.inst);
             for (const bool check : {true, false})
                 for (const char* day : {"01", "02", "03", "04", "05", "06"})
                     ASSERT_TRUE(c.SetDatas(3, historyLine(day), check));
             t.store.store(c, t.inst);
         }},
        {"the latest calibration", 1,
         [](StoreWaits& t) {
             t.store.storeLatest(t.inst);
             ++t.stored;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stored = 0;
        int waits = 0;
        platform::setWaitObserver([&waits](bool begins) { waits += begins ? 1 : 0; });
        c.store(*this);
        platform::setWaitObserver({});
        EXPECT_EQ(stored, c.records);
        EXPECT_EQ(waits, c.records);
    }
    // What each store kept is in the database.
    EXPECT_EQ(rows("Alarm_Event"), 2);
    EXPECT_EQ(rows("Power_Event"), 6);
    EXPECT_EQ(rows("cHistory"), 6);
    EXPECT_EQ(rows("cLatestHist"), 1);
}
