/*
 * Checks where trend samples and record tails land in a trend file by reading its bytes back once
 * the writers are gone. The assertions fix the layout: records numbered from 1, 30 bytes each, an
 * 8-byte little-endian time, five 4-byte floats for gases 1 to 5 at bytes 8 to 27, and two tail
 * bytes at 28 and 29. A TrendRecordRange, indexed from 0 within its records, must leave the same
 * bytes as PutSample and PutRecordTail do one record at a time.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <vector>

#include "core/trendstore/TrendRecords.h"
#include "runtime/RuntimeError.h"
#include "tests/core/TrendTestFolder.h"

using namespace core;

// Record 1 puts gas 5 at 8 + 4 × 4 = 24, record 2 starts at 30 with gas 1 at 38, and record 3's
// tail sits at 60 + 28 = 88; the file ends right after it, at 3 × 30 = 90 bytes.
TEST_F(TrendFileTest, SamplesGoToTheirByteOffsets) {
    const rt::OleDate t1(46000.5), t2(46000.75);
    {
        TrendFile f(path());
        PutSample(1, f, 5, 1.5f, t1);
        PutSample(2, f, 1, -101.0f, t2);
        PutRecordTail(3, f, {4, 9});
    }
    const QByteArray b = bytes();
    ASSERT_EQ(b.size(), 90);
    EXPECT_EQ(qFromLittleEndian<double>(b.constData()), t1.value());
    EXPECT_EQ(qFromLittleEndian<float>(b.constData() + 24), 1.5f);
    EXPECT_EQ(QByteArray(b.constData() + 8, 16), QByteArray(16, '\0'));  // gases 1..4 unwritten
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 30), t2.value());
    EXPECT_EQ(qFromLittleEndian<float>(b.constData() + 38), -101.0f);
    EXPECT_EQ(b.at(88), 4);
    EXPECT_EQ(b.at(89), 9);
    EXPECT_EQ(QByteArray(b.constData() + 60, 28), QByteArray(28, '\0'));
}

TEST_F(TrendFileTest, ARangeOfRecordsGivesTheBytesOfOneWriteASample) {
    // The same changes through a range and sample by sample, on a file that holds some bytes
    // already: what was put, and only what was put, lands; the file ends at the last byte put.
    struct Change {
        int index;
        int gas;  // 0: the status digits
    };
    const struct {
        const char* what;
        int32_t first, count;
        std::vector<Change> changes;
    } cases[] = {
        {"samples past the end", 3, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
        {"status digits inside", 1, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {"cut short", 2, 5, {{0, 2}, {1, 2}}},
        {"nothing put", 2, 3, {}},
    };
    // 95 bytes of 0x11 cover records 1 to 3 and 5 bytes of record 4, so the cases write inside the
    // old bytes, across their end and past it.
    const QByteArray before(95, '\x11');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fresh = [&](const QString& name) {
            QFile f(folder.path() + "/" + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
            return folder.path() + "/" + name;
        };
        const auto valueOf = [](const Change& ch) { return 0.5f * ch.index - ch.gas; };
        const rt::OleDate time(45000.25);
        {
            TrendFile one(fresh("one.Dat"));
            for (const Change& ch : c.changes) {
                if (ch.gas)
                    PutSample(c.first + ch.index, one, static_cast<int16_t>(ch.gas), valueOf(ch),
                              time);
                else
                    PutRecordTail(c.first + ch.index, one, {1, static_cast<uint8_t>(ch.index)});
            }
            TrendFile range(fresh("range.Dat"));
            // Index i of the range is record first + i, so it writes the same records as the loop
            // on file one.
            TrendRecordRange records(range, c.first, c.count);
            for (const Change& ch : c.changes) {
                if (ch.gas)
                    records.putSample(ch.index, static_cast<int16_t>(ch.gas), valueOf(ch), time);
                else
                    records.putRecordTail(ch.index, {1, static_cast<uint8_t>(ch.index)});
            }
        }
        QFile one(folder.path() + "/one.Dat"), range(folder.path() + "/range.Dat");
        ASSERT_TRUE(one.open(QIODevice::ReadOnly));
        ASSERT_TRUE(range.open(QIODevice::ReadOnly));
        const QByteArray expected = one.readAll();
        EXPECT_EQ(range.readAll(), expected);
        // With nothing put, neither writer may touch the file: it keeps the 95 bytes as they were.
        if (c.changes.empty()) {
            EXPECT_EQ(expected, before);
        }
    }
    // Outside the range: refused.
    TrendFile f(path());
    // This range holds indices 0 and 1, records 1 and 2; index 2, index -1 and a range starting at
    // record 0 are all refused.
    TrendRecordRange records(f, 1, 2);
    EXPECT_THROW(records.putRecordTail(2, {0, 0}), rt::RuntimeError);
    EXPECT_THROW(records.putSample(-1, 1, 0, rt::OleDate()), rt::RuntimeError);
    EXPECT_THROW(TrendRecordRange(f, 0, 1), rt::RuntimeError);
}

TEST_F(TrendFileTest, LinesOfTensOfThousandsOfSamplesGiveTheFileTheirBytesExactly) {
    // Full channels of an interval trend, each one line of a repeated word put through one
    // range, as the download writes them: onto a new file, and onto one that holds bytes
    // already (the head of an earlier attempt), read back before they are changed.
    constexpr int32_t Records = 54001;
    const rt::OleDate start(46000.5);
    const struct {
        const char* what;
        QByteArray before;
    } cases[] = {
        {"a new file", QByteArray()},
        {"a file holding a chunk and more", QByteArray(70000, '\x11')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray expected = c.before;
        // The old bytes padded with zeros to the full length, so any byte never put is expected to
        // be zero past the old end.
        if (expected.size() < Records * TrendRecordSize)
            expected.resize(Records * TrendRecordSize, '\0');
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.before), c.before.size());
        }
        {
            TrendFile f(path());
            // Gas 1 is never put: what the file held there stays.
            for (int16_t gas = 2; gas <= 5; ++gas) {
                // Each gas gets a range of its own over all records and a flush after it, so each
                // later pass rewrites the same times an earlier one already wrote.
                TrendRecordRange line(f, 1, Records);
                for (int32_t i = 0; i < Records; ++i) {
                    const rt::OleDate time = start.addSeconds(10LL * i);
                    const float value = gas == 4 ? static_cast<float>(i % 1000) : -101.0f;
                    line.putSample(i, gas, value, time);
                    uchar* at = reinterpret_cast<uchar*>(expected.data()) + i * TrendRecordSize;
                    qToLittleEndian(time.value(), at);
                    qToLittleEndian(value, at + 8 + (gas - 1) * 4);
                }
                f.flush();
            }
            TrendRecordRange status(f, 1, Records);
            for (int32_t i = 0; i < Records; ++i) {
                status.putRecordTail(i, {0, 1});
                expected[i * TrendRecordSize + 28] = 0;
                expected[i * TrendRecordSize + 29] = 1;
            }
        }
        // Compared as one boolean so that a mismatch does not print two arrays of over a megabyte
        // each.
        ASSERT_TRUE(bytes() == expected);
    }
}

TEST_F(TrendFileTest, BadPositions) {
    TrendFile f(path());
    // Record 0 comes before the first record and gas 6 after the fifth, so both throw.
    EXPECT_THROW(PutSample(0, f, 1, 1, rt::OleDate()), rt::RuntimeError);
    EXPECT_THROW(PutSample(1, f, 6, 1, rt::OleDate()), rt::RuntimeError);
    try {
        // Record 80000000 starts near byte 79999999 × 30, about 2.4e9, more than a signed 32-bit
        // int holds.
        PutSample(80000000, f, 1, 1, rt::OleDate());
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrOverflow);
    }
}
