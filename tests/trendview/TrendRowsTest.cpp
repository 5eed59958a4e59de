/*
 * Checks MergeTrendRows, which lists an interval record's samples and events as table rows,
 * against literalWalk, a reference that repeats the record's own search one row at a time. Fixed
 * cases cover an event taking the sample logged in its second, and an empty result when no first
 * date is valid. A randomized run of 600 trials compares both walks, with and without events only,
 * and requires enough rows for the comparison to mean something. A separate test checks SecondOf
 * against the civil time's seconds since the epoch.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/Format.h"
#include "trendview/TrendRows.h"

using records::clsInterval;
using trendview::MergeTrendRows;
using trendview::TrendRow;

namespace {

// Dates are compared as this text, so two moments match when they fall in the same civil second,
// whatever their fractions.
QString secondText(rt::OleDate d) {
    return rt::FormatDate(d, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
}

// The table's rows as the record's step-by-step search gives them, one search per row: the
// walk the merge must reproduce.
std::vector<TrendRow> literalWalk(const clsInterval& r, bool eventOnly) {
    // Only a first date after 1998-01-01 starts a walk, and the walk stops once its cursor leaves
    // the range up to 2199-01-01.
    const rt::OleDate low = rt::OleDate::DateSerial(1998, 1, 1);
    const rt::OleDate high = rt::OleDate::DateSerial(2199, 1, 1);
    std::vector<TrendRow> rows;
    rt::OleDate start;
    // The walk starts at the first sample, or at the first event when that is valid and earlier.
    // With neither valid there are no rows: a first sample in 1997 and no events gives none.
    if (r.DateTimes(0) > low) {
        start = r.DateTimes(0);
        if (r.EventDateTimes(0) > low && r.EventDateTimes(0) < start) start = r.EventDateTimes(0);
    } else if (r.EventDateTimes(0) > low) {
        start = r.EventDateTimes(0);
    } else {
        return rows;
    }
    // The cursor begins a month before the start date and then moves to each date the search
    // returns.
    rt::OleDate cursor = start.addMonths(-1);
    do {
        // The sign of the search result picks the row: 0 ends the walk, n > 0 is sample n-1 and -n
        // is event n-1.
        const int32_t next = r.SerchValue(cursor);
        if (next == 0) break;
        if (next > 0) {
            cursor = r.DateTimes(next - 1);
            // With eventOnly the cursor still moves past samples, but they add no row.
            if (!eventOnly) rows.push_back({false, next - 1, -1});
        } else {
            const int32_t j = -next - 1;
            // An event keeps the sample SerchDatas finds only when both dates show the same
            // second; otherwise its sample is -1.
            int32_t m = r.SerchDatas(cursor, 0);
            if (m >= 0 && secondText(r.DateTimes(m)) != secondText(r.EventDateTimes(j))) m = -1;
            cursor = r.EventDateTimes(j);
            rows.push_back({true, j, m});
        }
    } while (cursor >= low && cursor <= high);
    return rows;
}

// fraction adds that many seconds to a whole-second civil time.
rt::OleDate at(int year, int month, int day, int h, int m, int s, double fraction = 0) {
    return rt::OleDate(rt::OleDate::fromCivil(year, month, day, h, m, s)->value() +
                       fraction / 86400.0);
}

void fill(clsInterval& r, const std::vector<rt::OleDate>& samples,
          const std::vector<rt::OleDate>& events) {
    r.setDataCount(static_cast<int32_t>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        r.setDateTimes(static_cast<int32_t>(i), samples[i]);
    r.setEventCount(static_cast<int32_t>(events.size()));
    for (size_t j = 0; j < events.size(); ++j)
        r.setEventDateTimes(static_cast<int32_t>(j), events[j]);
}

}  // namespace

// The samples are a minute apart and the events fall at 10:01:00 and 10:03:30. The first event
// shares sample 1's second, so its row names sample 1, which gets no row of its own. The second
// event finds no sample in its second and so gets -1.
TEST(TrendRows, AnEventTakesTheSampleOfItsSecond) {
    clsInterval r;
    fill(r, {at(2024, 5, 31, 10, 0, 0), at(2024, 5, 31, 10, 1, 0), at(2024, 5, 31, 10, 2, 0)},
         {at(2024, 5, 31, 10, 1, 0), at(2024, 5, 31, 10, 3, 30)});
    const std::vector<TrendRow> expected = {
        {false, 0, -1}, {true, 0, 1}, {false, 2, -1}, {true, 1, -1}};
    EXPECT_EQ(MergeTrendRows(r, false), expected);
    EXPECT_EQ(MergeTrendRows(r, true), (std::vector<TrendRow>{{true, 0, 1}, {true, 1, -1}}));
    EXPECT_EQ(literalWalk(r, false), expected);
}

// The second a date is compared by is its civil time's, to the second: for dates of every
// era, before 1899 too, and times that round into the next day.
TEST(TrendRows, TheSecondOfADateIsItsCivilTimes) {
    // Fixed edge values: dates before 1899, huge magnitudes, and times a few microseconds before
    // midnight that round into the next day.
    std::vector<double> values = {0.0,          -0.5,          -1.25,          1.0,
                                  25569.0,      25569.5,       45000.99999999, 45000.999994,
                                  45000.999995, -700000.3,     2958465.9999,   1e12,
                                  -1e12,        45000.0000058, 36526.5};
    // A fixed-seed shift-and-xor generator adds 20000 values from -100000 to about 199999.99 days,
    // the same on every run.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        values.push_back(static_cast<double>(x % 30000000) / 100.0 - 100000.0);
    }
    for (const double value : values) {
        const rt::OleDate date(value);
        ASSERT_EQ(trendview::SecondOf(date), date.toDateTime().toSecsSinceEpoch()) << value;
    }
}

TEST(TrendRows, NoValidFirstDateGivesNoRows) {
    clsInterval r;
    fill(r, {at(1997, 5, 1, 0, 0, 0), at(2024, 5, 1, 0, 0, 0)}, {});
    EXPECT_TRUE(MergeTrendRows(r, false).empty());
    clsInterval empty;
    EXPECT_TRUE(MergeTrendRows(empty, false).empty());
}

TEST(TrendRows, TheMergeEqualsTheLiteralWalkOnRandomTrends) {
    // A fixed seed makes every trial repeat exactly, so a failing trial number can be rerun.
    std::mt19937 random(20261210);
    size_t rows = 0, eventRowsWithSample = 0;
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int trial = 0; trial < 600; ++trial) {
        // A few base moments, so that dates repeat; some sub-second, some before 1998 or
        // after 2199, in no order.
        const auto date = [&]() {
            // One date in 20 falls in December 1997 and one in 20 on the first days of 2199, at
            // and beyond the walk's limits. The rest fall on a few minutes of two days, some with
            // a fraction of a second, so dates often collide.
            const int kind = pick(20);
            if (kind == 0) return at(1997, 12, 1 + pick(28), pick(24), pick(60), pick(60));
            if (kind == 1) return at(2199, 1, 1 + pick(3), pick(24), 0, 0);
            const double fraction = pick(4) == 0 ? pick(10) / 10.0 : 0;
            return at(2024, 5, 31 - pick(2), 10, pick(4), pick(3) * 20, fraction);
        };
        // Up to 39 samples and 11 events, in no order.
        std::vector<rt::OleDate> samples(static_cast<size_t>(pick(40)));
        std::vector<rt::OleDate> events(static_cast<size_t>(pick(12)));
        for (auto& d : samples)
            d = date();
        for (auto& d : events)
            d = date();
        clsInterval r;
        fill(r, samples, events);
        for (const bool eventOnly : {false, true}) {
            const std::vector<TrendRow> walk = literalWalk(r, eventOnly);
            ASSERT_EQ(MergeTrendRows(r, eventOnly), walk)
                << "trial " << trial << (eventOnly ? " (events only)" : "");
            rows += walk.size();
            for (const TrendRow& row : walk)
                eventRowsWithSample += row.event && row.sample >= 0;
        }
    }
    // The fixtures exercise the walk: many rows, events that found their sample.
    EXPECT_GT(rows, 5000u);
    // These floors show that the random data reaches the interesting cases, events that found
    // their sample, and not only empty walks.
    EXPECT_GT(eventRowsWithSample, 200u);
}
