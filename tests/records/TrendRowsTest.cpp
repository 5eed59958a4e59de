/*
 * Tests the interval and alarm row tables on their own and through the fixture's database. The
 * IntervalRows cases check that events of one time share a row, that accessors past the held rows
 * give zero, Empty or a thrown rt::RuntimeError, and how serchValue codes the next row. The
 * database cases store rows under a RelNo, then read them back by name, start and RelNo.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GasCommon.h"
#include "records/AlarmStore.h"
#include "records/IntervalReload.h"
#include "records/IntervalRows.h"
#include "records/IntervalStore.h"
#include "runtime/RuntimeError.h"
#include "tests/records/RecordFixture.h"

using records::AlarmRow;
using records::IntervalRows;

namespace {

const rt::OleDate Start = rt::OleDate::DateSerial(2024, 5, 31).addSeconds(13 * 3600);

class TrendRows : public testsupport::RecordFixture {};

}  // namespace

// A new time opens a new event row, and the base date given with the event is kept per row.
TEST(IntervalRowsAlone, EventsOfOneTimeShareARow) {
    IntervalRows rows;
    EXPECT_EQ(rows.addEvent(3, Start, -102, Start), 0);
    EXPECT_EQ(rows.addEvent(4, Start, -103, Start), 0);
    EXPECT_EQ(rows.addEvent(3, Start.addSeconds(60), -104, Start), 1);
    ASSERT_EQ(rows.eventCount(), 2);
    EXPECT_EQ(rows.gasEvent(4, 0).toSingle(), -103.0f);
    // The gases the event does not name hold the no-value code.
    EXPECT_EQ(rows.gasEvent(0, 1).toSingle(), core::CodeNoValue);
    EXPECT_EQ(rows.eventBaseDate(1), Start);
}

// Reads past the count come back as 0 or Empty rather than throwing; only a gas index of 6 or a
// row beyond MaxValueRow or MaxEventRow throws.
TEST(IntervalRowsAlone, AccessorsStayWithinTheHeldRows) {
    IntervalRows rows;
    rows.addValue(0, Start, 20.9f);
    EXPECT_EQ(rows.gasSingle(0, 0), 20.9f);
    EXPECT_EQ(rows.gasSingle(0, 1), 0.0f);       // past the count
    EXPECT_TRUE(rows.gasValue(0, 1).isEmpty());  // likewise, as Empty
    EXPECT_EQ(rows.dateTimes(-1), rt::OleDate());
    rows.setGasValue(0, 5, 1.0f);  // ignored
    EXPECT_THROW(rows.gasSingle(6, 0), rt::RuntimeError);
    EXPECT_THROW(rows.valueRow(IntervalRows::MaxValueRow + 1), rt::RuntimeError);
    EXPECT_THROW(rows.eventRow(IntervalRows::MaxEventRow + 1), rt::RuntimeError);
    // A reload may hold any count of the rows it made; a set count only below the last row.
    rows.valueRow(IntervalRows::MaxValueRow);
    rows.holdValues(IntervalRows::MaxValueRow + 1);
    EXPECT_EQ(rows.dataCount(), IntervalRows::MaxValueRow + 1);
    // setDataCount never lowers the count a reload held: MaxValueRow + 1 stays. setEventCount
    // clamps instead, so MaxEventRow + 10 gives MaxEventRow + 1.
    rows.setDataCount(IntervalRows::MaxValueRow);
    EXPECT_EQ(rows.dataCount(), IntervalRows::MaxValueRow + 1);
    rows.setEventCount(IntervalRows::MaxEventRow + 10);
    EXPECT_EQ(rows.eventCount(), IntervalRows::MaxEventRow + 1);
}

// serchValue finds the first row strictly after the time given. It returns k + 1 for value row k,
// -(k + 1) for event row k, and 0 for none. At Start + 60, value row 1 and event row 0 both fall
// at Start + 120, and the event's -1 is returned.
TEST(IntervalRowsAlone, TheNextRowAfterATime) {
    IntervalRows rows;
    rows.addValue(0, Start.addSeconds(60), 1.0f);
    rows.addValue(0, Start.addSeconds(120), 2.0f);
    rows.addEvent(0, Start.addSeconds(120), -102, Start);
    EXPECT_EQ(rows.serchValue(Start), 1);                  // value row 0
    EXPECT_EQ(rows.serchValue(Start.addSeconds(60)), -1);  // the event wins the same second
    EXPECT_EQ(rows.serchValue(Start.addSeconds(120)), 0);  // nothing after
    EXPECT_EQ(rows.serchValue(rt::OleDate::DateSerial(1990, 1, 1)), 0);
}

// Only the value row reaches Interval_Data, and gas index 3 lands in the one-based column
// Gas4Value.
TEST_F(TrendRows, StoredEventsComeBackIntoTheRows) {
    IntervalRows table;
    table.addValue(3, Start, 25.0f);
    table.addEvent(3, Start, -102, Start);
    table.addEvent(0, Start.addSeconds(30), -104, Start);
    records::StoreIntervalRows(db(), 7, table);
    EXPECT_EQ(rows(QStringLiteral("Interval_Data")), 1);
    const platform::ResultSet data = db().query(QStringLiteral("Select * From Interval_Data"));
    EXPECT_EQ(data.integer(0, QStringLiteral("RelNo")), 7);
    EXPECT_EQ(data.single(0, QStringLiteral("Gas4Value")), 25.0f);

    const QString name = QStringLiteral("iv31130000_S1");
    IntervalRows back;
    records::ReloadIntervalEvents({name, Start, true, 7}, back);
    ASSERT_EQ(back.eventCount(), 2);
    EXPECT_EQ(back.gasEvent(3, 0).toSingle(), -102.0f);
    EXPECT_EQ(back.eventDateTimes(1), Start.addSeconds(30));
    // Another start finds none of them; an unread start finds them by their download alone.
    IntervalRows none;
    // A start one second off finds nothing, since events match the start exactly. With the read
    // flag false and an empty date, RelNo alone selects them.
    records::ReloadIntervalEvents({name, Start.addSeconds(1), true, 7}, none);
    EXPECT_EQ(none.eventCount(), 0);
    records::ReloadIntervalEvents({name, rt::OleDate(), false, 7}, none);
    EXPECT_EQ(none.eventCount(), 2);
    // Without a trend file, no value rows.
    records::ReloadIntervalSamples({name, Start, true, 7}, QString(), back);
    EXPECT_EQ(back.dataCount(), 0);
}

// StoreAlarmRows subtracts the offset from the fifth value only: 25 - 20 gives 5. A default row
// has a fifth value of 0, so it stores -20, while the fourth value 4 passes through unchanged.
TEST_F(TrendRows, AlarmRowsStoreTheFifthChannelLessItsOffset) {
    std::vector<AlarmRow> held(2);
    held[0].date = Start;
    held[0].values = {1, 2, 3, 4, 25};
    held[1].date = Start.addSeconds(10);
    records::StoreAlarmRows(db(), 9, held, 20.0f);
    const platform::ResultSet r =
        db().query(QStringLiteral("Select * From Alarm_Data Order By SeqNo"));
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.integer(0, QStringLiteral("RelNo")), 9);
    EXPECT_EQ(r.single(0, QStringLiteral("Gas4Value")), 4.0f);
    EXPECT_EQ(r.single(0, QStringLiteral("Gas5Value")), 5.0f);
    EXPECT_EQ(r.single(1, QStringLiteral("Gas5Value")), -20.0f);
    // A trend file that is not there fills no row.
    std::array<AlarmRow, 3> rows{};
    EXPECT_EQ(
        records::ReloadAlarmRows(QStringLiteral("al"), core::DataFolder + "/none.Dat", Start, rows),
        0);
}
