/*
 * Tests how a trend file reads, grows and reports failures, with fixed-size records on disk. A
 * record is a time followed by float samples and a status tail; the sizes checked here (42 for
 * record 2, 140 for record 5) fit 30-byte records with the time in bytes 0–7 and sample n at byte
 * 8 + 4(n−1). Reads past the end give zeros. A write past the end fills the gap with zeros and
 * keeps the old bytes. A file cut short after opening drops any record that is no longer whole.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <memory>
#include <optional>

#include "core/trendstore/TrendFile.h"
#include "core/trendstore/TrendRecords.h"
#include "platform/Causes.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;

// The 95 bytes leave three whole records and 5 stray bytes of a fourth. PutSample on record 5,
// sample 3, then ends the file at 4*30 + 8 + 12 = 140.
TEST_F(TrendFileTest, ExtendsShortFilesAndReadsZerosPastTheEnd) {
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(95, '\x11'));
    }
    TrendFile f(path());
    EXPECT_EQ(f.RecordCount(), 3);  // 95 bytes hold three whole records
    // Record 10 lies wholly past the end, so its sample, time and status all read as zero.
    EXPECT_EQ(GetSampleValue(10, f, 2), 0.0f);
    const TrendRecord past = GetTrendRecord(10, f);
    EXPECT_EQ(past.time.value(), 0.0);
    EXPECT_EQ(past.status[1], 0);
    PutSample(5, f, 3, 7.25f, rt::OleDate(1.0));
    f.close();
    const QByteArray b = bytes();
    ASSERT_EQ(b.size(), 4 * 30 + 20);
    EXPECT_EQ(b.left(95), QByteArray(95, '\x11'));  // the old bytes are kept
    // Bytes 95 to 119 are the zero fill up to record 5's start at byte 120.
    EXPECT_EQ(QByteArray(b.constData() + 95, 25), QByteArray(25, '\0'));
    TrendFile again(path());
    EXPECT_EQ(GetSampleValue(5, again, 3), 7.25f);
    // Sample 1 of record 1 sits in the untouched 0x11 bytes and is decoded as a little-endian
    // float.
    EXPECT_EQ(GetSampleValue(1, again, 1),
              qFromLittleEndian<float>(QByteArray(4, '\x11').constData()));
}

TEST_F(TrendFileTest, ARecordOfAFileCutShortSinceItWasOpenedIsNoneOfItsSamples) {
    // More records than the first piece a reader loads.
    constexpr int32_t Records = 5000;
    const rt::OleDate start(46000.5);
    QByteArray whole(Records * TrendRecordSize, '\0');
    for (int32_t r = 0; r < Records; ++r) {
        uchar* at = reinterpret_cast<uchar*>(whole.data()) + r * TrendRecordSize;
        qToLittleEndian(start.addSeconds(r).value(), at);
        qToLittleEndian(7.5f, at + 8);
    }
    const struct {
        const char* what;
        qint64 cutAt;  // bytes, once the file is open
        int32_t held;  // the records still read
    } cases[] = {
        {"cut at a record's end", 3000 * TrendRecordSize, 3000},
        {"cut inside a record", 3000 * TrendRecordSize + 17, 3000},
        {"cut inside the first record", 10, 0},
        {"cut to nothing", 0, 0},
        {"not cut", Records * TrendRecordSize, Records},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(whole), whole.size());
        }
        const std::unique_ptr<TrendFile> file = OpenStoredTrendFile(path(), folder.path());
        ASSERT_TRUE(file);
        ASSERT_EQ(ReadableRecords(*file, Records), Records);
        // The file is cut behind the open TrendFile's back, after all 5000 records were shown
        // readable.
        ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), c.cutAt), 0);
        for (int32_t r = 1; r <= Records; ++r) {
            const std::optional<TrendRecord> record = ReadTrendRecord(r, *file);
            // A cut inside a record (3000 * size + 17) still holds only 3000 records; the partial
            // one counts as none.
            ASSERT_EQ(record.has_value(), r <= c.held) << r;
            EXPECT_EQ(TrendRecordHeld(r, *file), r <= c.held) << r;
            if (!record) continue;
            ASSERT_EQ(record->time.value(), start.addSeconds(r - 1).value()) << r;
            ASSERT_EQ(record->values[0], 7.5f) << r;
        }
        EXPECT_EQ(file->cutShort(), c.held < Records);
        // size() reports the new byte length, even when that length ends mid-record.
        EXPECT_EQ(file->size(), c.cutAt);
    }
}

TEST_F(TrendFileTest, WritesOnBothSidesOfTheBufferKeepTheFileIntact) {
    {
        TrendFile f(path());
        for (int r = 1; r <= 100; ++r) {
            PutSample(r, f, 1, static_cast<float>(r), rt::OleDate(r));
            PutRecordTail(r, f, {0, 1});
        }
    }
    {
        TrendFile f(path());
        // Record 50 is written first, so the writes to records 10 and 90 fall outside the span it
        // loaded.
        PutSample(50, f, 2, -1, rt::OleDate(50));
        PutSample(10, f, 2, -2, rt::OleDate(10));    // before the buffer
        PutSample(90, f, 2, -3, rt::OleDate(90));    // after it
        EXPECT_EQ(GetSampleValue(70, f, 1), 70.0f);  // inside, loaded from the file
    }
    TrendFile f(path());
    EXPECT_EQ(f.RecordCount(), 100);
    for (int r = 1; r <= 100; ++r) {
        const TrendRecord rec = GetTrendRecord(r, f);
        EXPECT_EQ(rec.values[0], static_cast<float>(r)) << r;
        EXPECT_EQ(rec.time.value(), r);
    }
    EXPECT_EQ(GetSampleValue(10, f, 2), -2.0f);
    EXPECT_EQ(GetSampleValue(90, f, 2), -3.0f);
    // Record 11 was never given sample 2, so it stays zero, showing the write to record 10 did not
    // spill over.
    EXPECT_EQ(GetSampleValue(11, f, 2), 0.0f);
}

TEST_F(TrendFileTest, FileEndsAtTheLastWrittenByte) {
    {
        TrendFile f(path());
        PutSample(2, f, 1, 1, rt::OleDate());
    }
    TrendFile f(path());
    // Record 2's first sample ends at 30 + 8 + 4 = 42, and nothing is written after it.
    EXPECT_EQ(f.size(), 42);
    EXPECT_EQ(f.RecordCount(), 1);
}

// A trend file that cannot be opened is told by its path and the cause in the user's words.
TEST(TrendFile, OneThatCannotBeOpenedIsToldInTheUsersWords) {
    testsupport::TempProgramFolder folder;
    const QString path = folder.path() + "/a.Dat";
    // A folder at the file's path makes the read-only open fail with EISDIR, and message 5953
    // carries the path and that cause's text.
    QDir().mkpath(path);  // a folder of that name
    try {
        TrendFile file(path, TrendFile::Mode::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(),
                  platform::LoadResText(5953, {path, platform::SystemCauseText(EISDIR)}));
    }
}

// A trend file whose month folder is a file is not there: told so, never as a file that is no
// regular file.
TEST(TrendFile, OneWhoseFolderIsAFileIsToldAsNotThere) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/05";
    // A plain file stands where the month folder would be, so the path below it cannot exist.
    QFile file(month);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = month + "/a.Dat";
    try {
        TrendFile trend(path, TrendFile::Mode::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(), platform::LoadResText(5953, {path, "it is not there"}));
    }
}
