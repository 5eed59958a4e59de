/*
 * Tests the interval record class through the entry points the collection uses. The fixture's
 * `feed` routes each line, by the two letters after its record key, to the header, gas-list, data
 * or summary decoder, first as a check pass and then as a store pass. The tests cover accessor
 * bounds and rounding, time searches, header parsing and the folder it creates, summary and
 * gas-list lines, and compressed samples written to the trend file's temporary path. They also
 * cover events taken from plain lines, the record's sample and event capacities, and file paths.
 * Any check of a trend file first waits for the writer thread.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>

#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriteThread.h"
#include "records/ClsInterval.h"
#include "runtime/RuntimeError.h"
#include "tests/records/RecordFixture.h"

using records::clsInterval;
namespace L = testsupport::lines;

namespace {

// The helpers feed lines in download order: header, then gas list, then data. A data line that
// comes before any header has no file to write to.
class IntervalRecord : public testsupport::RecordFixture {
  protected:
    // Both passes of one line through the record's decoders, framed as the collection does.
    void feed(clsInterval& r, const QString& slashLine) {
        // Drops the leading slash. The code is then the two characters that follow the
        // two-character record key.
        const QString line = slashLine.mid(1);
        const QString code = line.mid(2, 2);
        for (bool test : {true, false}) {
            // AD goes to the header decoder, AC to the gas list, an A followed by a digit to the
            // data decoder, and anything else to the summary decoder.
            if (code == "AD")
                r.SetDataAD(line, test);
            else if (code == "AC")
                r.SetDataAC(line, test);
            else if (code.startsWith("A") && code.at(1).isDigit())
                r.SetDataA0(line, test, false);
            else
                r.SetDataAE(line, test);
        }
    }
    // Both passes of one line of compressed words. The last argument, true, marks the line as
    // words.
    void feedWords(clsInterval& r, const QStringList& words) {
        for (bool test : {true, false})
            r.SetDataA0(L::words(words), test, true);
    }
    // A record with its header, serial number and gases 4 and 5 named.
    void header(clsInterval& r, const QString& interval = "0060") {
        // A serial number set before the header ends up in the trend file name, for example
        // iv31235959_S1.
        r.setGasBaseInfo(4, "S1");
        feed(r, L::AD("01", "051231", "235959", interval));
        feed(r, L::AC("01", "CH4", "100", "0.1", "TMP", "20", "0.1"));
    }
    // Matches the header's date 051231 and time 235959.
    rt::OleDate start() const { return *rt::OleDate::fromCivil(2005, 12, 31, 23, 59, 59); }
};

}  // namespace

TEST_F(IntervalRecord, NewRecordAndAccessorRules) {
    clsInterval r;
    // Text fields of a new record read "*". Its numeric gas-list fields read -101.0, and its date
    // field reads 0.
    EXPECT_EQ(r.GasBaseInfo(2).toText(), "*");
    EXPECT_EQ(r.GasListInfo(0, 1).toSingle(), -101.0f);
    EXPECT_EQ(r.GasListInfo(0, 11).toDate().value(), 0.0);
    // These reads give null or empty values; none of them throws.
    EXPECT_TRUE(r.GasBaseInfo(8).isNull());
    EXPECT_TRUE(r.GasListInfo(5, 0).isEmpty());
    EXPECT_TRUE(r.GasListInfo(0, 5).isNull());
    EXPECT_TRUE(r.GasListInfo(0, 15).isNull());

    // Setting a value rounds half to even: 12.5 gives 12, 13.5 gives 14, and 0.5 gives 0.
    r.setGasListInfo(0, 1, 12.5);
    r.setGasListInfo(0, 8, 13.5);
    r.setGasListInfo(0, 2, 0.5);
    EXPECT_EQ(r.GasListInfo(0, 1).toSingle(), 12.0f);
    EXPECT_EQ(r.GasListInfo(0, 8).toSingle(), 14.0f);
    EXPECT_EQ(r.GasListInfo(0, 2).toSingle(), 0.0f);
    // Text that is not a date, or not a number, is stored as 0.
    r.setGasBaseInfo(1, "not a date");
    r.setGasBaseInfo(6, "x");
    EXPECT_EQ(r.GasBaseInfo(1).toDate().value(), 0.0);
    EXPECT_EQ(r.GasBaseInfo(6).toLong(), 0);
    // Blank text reads back as "*", the same as unset text.
    r.setGasBaseInfo(2, "   ");
    EXPECT_EQ(r.GasBaseInfo(2).toText(), "*");

    // A count of 54000 is refused and leaves the count at 0, while 53999 is taken.
    r.setDataCount(54000);
    EXPECT_EQ(r.DataCount(), 0);
    r.setDataCount(53999);
    EXPECT_EQ(r.DataCount(), 53999);
    r.setDataCount(0);
    // With no rows, a value read gives empty and a time read at index -1 gives 0.
    EXPECT_TRUE(r.GasValue(0, 0).isEmpty());
    EXPECT_EQ(r.DateTimes(-1).value(), 0.0);
    EXPECT_EQ(r.GasNowCalib(0, 3), 0);

    const rt::OleDate d(45000.5);
    // A second add at the same time fills the same row, so the count stays at 1. A gas with no
    // value in that row reads -101.0.
    EXPECT_EQ(r.AddValue(1, d, 5), 0);
    EXPECT_EQ(r.AddValue(1, d, 5), 0);
    EXPECT_EQ(r.DataCount(), 1);
    EXPECT_EQ(r.GasValue(1, 0).toSingle(), 5.0f);
    EXPECT_EQ(r.GasValue(0, 0).toSingle(), -101.0f);
    // Gas index 6 is past the six gases and throws. Row 1 is past the count and gives empty.
    EXPECT_THROW(r.GasValue(6, 0), rt::RuntimeError);
    EXPECT_TRUE(r.GasValue(0, 1).isEmpty());
}

TEST_F(IntervalRecord, Searches) {
    clsInterval r;
    const rt::OleDate t1000 = *rt::OleDate::fromCivil(2024, 5, 31, 10, 0, 0);
    const rt::OleDate t1005 = *rt::OleDate::fromCivil(2024, 5, 31, 10, 5, 0);
    const rt::OleDate t1004 = *rt::OleDate::fromCivil(2024, 5, 31, 10, 4, 59);
    r.AddValue(0, t1000, 1);
    r.AddValue(0, t1005, 2);
    // Rows 0 and 1 come from the adds, at 10:00 and 10:05. Row 2 is then set by hand to 10:05 as
    // well.
    r.setDataCount(3);
    r.setDateTimes(2, t1005);
    EXPECT_EQ(r.SerchDatas(t1000, 0), 1);
    EXPECT_EQ(r.SerchDatas(t1005, 0), -1);
    EXPECT_EQ(r.SerchDatas(t1000, 5), -1);

    r.AddEvents(0, t1005, -104, t1000);
    EXPECT_EQ(r.SerchValue(t1000), -1);  // same second: the event wins
    // Moving row 1 to 10:04:59 takes it out of the event's second, and the search then gives 2.
    r.setDateTimes(1, t1004);
    EXPECT_EQ(r.SerchValue(t1000), 2);
    // Times far from every row, 1998 and 2199, give 0.
    EXPECT_EQ(r.SerchValue(rt::OleDate::DateSerial(1998, 1, 1)), 0);
    EXPECT_EQ(r.SerchValue(rt::OleDate::DateSerial(2199, 1, 1)), 0);
}

TEST_F(IntervalRecord, HeaderLine) {
    clsInterval r;
    header(r);
    EXPECT_FALSE(r.Error());
    // The name is "iv", then the start's day and time (31 and 235959), then "_" and the serial
    // number.
    EXPECT_EQ(r.GasBaseInfo(0).toText(), "iv31235959_S1");
    // The folder ID is month/year, "12/05", while the folder on disk is year/month, 05/12.
    EXPECT_EQ(r.GasBaseInfo(5).toText(), "12/05");
    EXPECT_EQ(r.GasBaseInfo(6).toLong(), 60);
    EXPECT_EQ(r.GasBaseInfo(1).toDate(), start());
    core::WaitForTrendWrites();  // made on the trend writer's thread
    EXPECT_TRUE(QFileInfo(core::DataFolder + "/05/12").isDir());

    clsInterval bad;
    // The "x" in the date makes it improper.
    bad.SetDataAD(L::AD("01", "05x231", "235959", "0060").mid(1), true);
    EXPECT_TRUE(bad.Error());  // found in the check pass already
    bad.SetDataAD(L::AD("01", "05x231", "235959", "0060").mid(1), false);
    EXPECT_EQ(bad.GasBaseInfo(0).toText(), "");
    // Two passes over the same bad line leave a single log entry.
    EXPECT_EQ(serialLog().count("<<< improper date in SetDataAD() >>> 01AD05x231"), 1);
    // Hour 24 and second 60 are both out of range.
    for (const char* time : {"245959", "235960"}) {
        clsInterval t;
        t.SetDataAD(L::AD("01", "051231", time, "0060").mid(1), true);
        EXPECT_TRUE(t.Error()) << time;
    }
    clsInterval interval;
    // The interval "00x0" is not a number.
    interval.SetDataAD(L::AD("01", "051231", "235959", "00x0").mid(1), true);
    EXPECT_TRUE(interval.Error());
}

TEST_F(IntervalRecord, SummaryLines) {
    clsInterval r;
    // AE fills gas row 0: the number goes to field 10, "OVER" gives -107.0 in field 8, and a
    // starred date and time give 1 January 1900.
    feed(r, L::summary("01", "AE", "20.9", "OVER", "******", "******"));
    EXPECT_EQ(r.GasListInfo(0, 10).toSingle(), 20.9f);
    EXPECT_EQ(r.GasListInfo(0, 8).toSingle(), -107.0f);
    EXPECT_EQ(r.GasListInfo(0, 11).toDate(), rt::OleDate::DateSerial(1900, 1, 1));
    EXPECT_EQ(r.GasListInfo(0, 9).toSingle(), -101.0f);

    // AF and AG both fill gas row 1: AF sets field 9 and date 12, AG sets field 8 and date 11. AH
    // fills row 2, and its starred time alone is enough to give 1 January 1900.
    feed(r, L::summary("01", "AF", "1.5", "0.2", "240531", "130509"));
    feed(r, L::summary("01", "AG", "1.5", "9.9", "240601", "000001"));
    feed(r, L::summary("01", "AH", "3", "4", "240602", "******"));
    EXPECT_EQ(r.GasListInfo(1, 9).toSingle(), 0.2f);
    EXPECT_EQ(r.GasListInfo(1, 8).toSingle(), 9.9f);
    EXPECT_EQ(r.GasListInfo(1, 12).toDate(), *rt::OleDate::fromCivil(2024, 5, 31, 13, 5, 9));
    EXPECT_EQ(r.GasListInfo(1, 11).toDate(), *rt::OleDate::fromCivil(2024, 6, 1, 0, 0, 1));
    EXPECT_EQ(r.GasListInfo(2, 11).toDate(), rt::OleDate::DateSerial(1900, 1, 1));
    EXPECT_EQ(r.GasListInfo(2, 9).toSingle(), -101.0f);
    // AI fills row 3, and "warn" gives -103.0. The date "24 6x3" cannot be read and stays 0, so
    // 12:00 adds half a day: 0.5.
    feed(r, L::summary("01", "AI", "warn", "5", "24 6x3", "120000"));
    EXPECT_EQ(r.GasListInfo(3, 10).toSingle(), -103.0f);
    EXPECT_EQ(r.GasListInfo(3, 11).toDate().value(), 0.5);  // date kept, time added
}

TEST_F(IntervalRecord, GasListLine) {
    clsInterval r;
    // The line fills rows 3 and 4: a trimmed name, field 13 true, the range in field 1, the
    // resolution in field 2, and in field 3 the decimals of the resolution (2 for 0.01, 0 for 1).
    feed(r, L::AC("01", "H2S CO  ", "30.0", "0.01", "TEMP", "-20", "1"));
    EXPECT_EQ(r.GasListInfo(3, 0).toText(), "H2S CO");
    EXPECT_TRUE(r.GasListInfo(3, 13).toBool());
    EXPECT_EQ(r.GasListInfo(3, 1).toSingle(), 30.0f);
    EXPECT_EQ(r.GasListInfo(3, 2).toSingle(), 0.01f);
    EXPECT_EQ(r.GasListInfo(3, 3).toInteger(), 2);
    EXPECT_EQ(r.GasListInfo(4, 0).toText(), "TEMP");
    EXPECT_EQ(r.GasListInfo(4, 1).toSingle(), -20.0f);
    EXPECT_EQ(r.GasListInfo(4, 3).toInteger(), 0);

    // Starred names clear flag 13 in both rows but leave the earlier name in place.
    feed(r, L::AC("01", "***", "50", "0.1", "****", "0", "1"));
    EXPECT_FALSE(r.GasListInfo(3, 13).toBool());
    EXPECT_EQ(r.GasListInfo(3, 0).toText(), "H2S CO");  // other fields kept
    EXPECT_FALSE(r.GasListInfo(4, 13).toBool());
    // A number that is not numeric changes nothing.
    feed(r, L::AC("01", "O2", "xx", "0.1", "TEMP", "0", "1"));
    EXPECT_EQ(r.GasListInfo(3, 0).toText(), "H2S CO");
    // Too short: nothing.
    r.SetDataAC(L::AC("01", "O2", "25", "0.1", "TEMP", "0", "1").mid(1).left(68), false);
    EXPECT_EQ(r.GasListInfo(3, 0).toText(), "H2S CO");
}

TEST_F(IntervalRecord, CompressedSamplesGoToTheTrendFile) {
    clsInterval r;
    header(r);
    // 00FA gives 25.0 at resolution 0.1. The next words line carries on at record 4, after the
    // three words before it.
    feed(r, L::data("01", "A4", "00", "0000"));
    feedWords(r, {"00FA", "FEFE", "FFFF"});
    feedWords(r, {"0001"});
    feed(r, L::data("01", "A5", "00", "0000"));
    feedWords(r, {"00FA"});
    feed(r, L::data("01", "A1", "00", "0000"));
    feedWords(r, {"0005"});  // gas 1 has no name in a download
    // A6 is the status channel: word 0102 puts 1 and 2 into record 1's two status bytes.
    feed(r, L::data("01", "A6", "00", "0000"));
    feedWords(r, {"0102"});
    ASSERT_FALSE(r.Error());

    // Until the record is stored, its samples are in the trend file's temporary file.
    core::WaitForTrendWrites();
    // Until the record is stored, its samples live at the temporary path of the file under
    // DataFolder/05/12.
    core::TrendFile f(core::TrendTempPath(r.TrendFilePath()), core::TrendFile::Mode::ReadOnly);
    EXPECT_EQ(r.TrendFilePath(), core::DataFolder + "/05/12/iv31235959_S1.Dat");
    EXPECT_EQ(core::GetSampleValue(1, f, 4), 25.0f);
    EXPECT_EQ(core::GetSampleValue(2, f, 4), -118.0f);
    EXPECT_EQ(core::GetSampleValue(3, f, 4), -101.0f);
    EXPECT_EQ(core::GetSampleValue(4, f, 4), 0.1f);  // the second line continues at record 4
    EXPECT_EQ(core::GetSampleValue(1, f, 5), 5.0f);  // 25.0 less the offset 20
    EXPECT_EQ(core::GetSampleValue(1, f, 1), -101.0f);
    const core::TrendRecord first = core::GetTrendRecord(1, f);
    EXPECT_EQ(first.status[0], 1);
    EXPECT_EQ(first.status[1], 2);
    // Record k is at the start plus 60 × k seconds: record 3 is at 180 s and record 4 at 240 s.
    EXPECT_EQ(core::GetTrendRecord(3, f).time, start().addSeconds(180));
    EXPECT_EQ(core::GetTrendRecord(4, f).time, start().addSeconds(240));
}

TEST_F(IntervalRecord, FullRecordOfCompressedRunsGivesEveryByteOfItsTrendFile) {
    // The bytes of the trend file, built record by record: each channel's value at its place,
    // the sample's time in front (from the calendar's own arithmetic), the status digits last.
    struct Expected {
        int32_t records;
        std::function<float(int32_t)> gas4, gas5;
        std::function<std::array<uint8_t, 2>(int32_t)> status;
    };
    // Each record is TrendRecordSize bytes: an 8-byte time, one 4-byte float per gas from byte 8
    // (gas 1 at 8, gas 4 at 20, gas 5 at 24), and the two status bytes at 28 and 29.
    const auto bytesOf = [this](const Expected& e) {
        // Starts zero-filled, so any byte not set below must be zero in the file too.
        QByteArray file(e.records * core::TrendRecordSize, '\0');
        for (int32_t k = 1; k <= e.records; ++k) {
            uchar* at = reinterpret_cast<uchar*>(file.data()) + (k - 1) * core::TrendRecordSize;
            // A case without a gas 4 function sets only the status bytes, as happens when only the
            // status channel had samples.
            if (e.gas4) {
                const rt::OleDate time =
                    rt::OleDate::fromDateTime(start().toDateTime().addSecs(60LL * k));
                qToLittleEndian(time.value(), at);
                qToLittleEndian(-101.0f, at + 8);  // gas 1 has no name
                qToLittleEndian(e.gas4(k), at + 8 + 3 * 4);
                qToLittleEndian(e.gas5(k), at + 8 + 4 * 4);
            }
            at[28] = e.status(k)[0];
            at[29] = e.status(k)[1];
        }
        return file;
    };
    const QString fullRuns = QString("~~%1").repeated(13) + "YK%1";  // 54 001 words
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> lines;  // channel code, compact text
        bool error;
        Expected expected;
    } cases[] = {
        {"full",
         {{"A4", "A!$" + QString("~~!?:").repeated(13) + "YJ!?:"},  // 0001, then 00FA
          {"A5", fullRuns.arg("!?:")},                              // 00FA
          {"A1", fullRuns.arg("\"\"")},                             // FFFF
          {"A6", QString("~~!!").repeated(6) + "A!$" + QString("~~!!").repeated(7) + "YJ!!"}},
         false,
         {54001, [](int32_t k) { return k == 1 ? 0.1f : 25.0f; }, [](int32_t) { return 5.0f; },
          [](int32_t k) {
              // Only record 24181 (6 × 4030 + 1) has a second status byte of 1.
              return std::array<uint8_t, 2>{0, static_cast<uint8_t>(k == 6 * 4030 + 1)};
          }}},
        // A faulty status word ends the line; the samples before it stay.
        {"fails half way",
         {{"A6", "~~$$0:%!!"}},
         true,
         {4030,
          {},
          {},
          [](int32_t) {
              // Every one of the 4030 records written before the faulty word has both status bytes
              // set to 1.
              return std::array<uint8_t, 2>{1, 1};
          }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsInterval r;
        header(r);
        // For each channel: its plain line first, then its compact text in both passes.
        for (const auto& [code, text] : c.lines) {
            feed(r, L::data("01", code, "00", "0000"));
            for (bool test : {true, false})
                r.SetDataA0(text, test, true);
        }
        EXPECT_EQ(r.Error(), c.error);
        // The file is closed and the writer waited for, so the whole file is on disk before it is
        // read.
        r.closeTrendFile();
        core::WaitForTrendWrites();
        QFile f(core::TrendTempPath(r.TrendFilePath()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray expected = bytesOf(c.expected);
        const QByteArray got = f.readAll();
        // The sizes are checked first, so a mismatch shows up as a length difference instead of a
        // long byte comparison.
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        // The temporary file is discarded so the next case starts without this record's file.
        r.discardTrendFile();
    }
}

TEST_F(IntervalRecord, FaultyDataLines) {
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"A6", {"0A02"}},  // a status digit that is no digit
        {"A0", {"0001"}},  // a compressed line of a code without channel
        {"A7", {"0001"}},
    };
    for (const auto& [code, words] : cases) {
        clsInterval r;
        header(r);
        feed(r, L::data("01", code, "00", "0000"));
        feedWords(r, words);
        EXPECT_TRUE(r.Error()) << code.toStdString();
    }
    // Each of the three faulty cases logs one caught error.
    EXPECT_EQ(serialLog().count("<<< error catch in SetDataA0() >>> "), 3);
    // A compact text that ends in a repeat count.
    clsInterval r;
    header(r);
    feed(r, L::data("01", "A4", "00", "0000"));
    // Fed only in the store pass.
    r.SetDataA0("00?:C", false, true);
    EXPECT_TRUE(r.Error());
}

TEST_F(IntervalRecord, PlainLinesAreEvents) {
    clsInterval r;
    header(r);
    feed(r, L::data("01", "A4", "00", "0000"));
    feedWords(r, QStringList(10, "0001"));
    // The plain line before the samples is the channel's status at the start.
    ASSERT_EQ(r.EventCount(), 1);
    EXPECT_EQ(r.GasEvent(3, 0).toSingle(), -102.0f);
    EXPECT_EQ(r.EventDateTimes(0), start());
    // This line comes after 10 samples, so its time is 10 × 60 + 30 = 630 seconds.
    feed(r, L::data("01", "A4", "02", "0030"));
    ASSERT_EQ(r.EventCount(), 2);
    EXPECT_EQ(r.GasEvent(3, 1).toSingle(), -104.0f);
    EXPECT_EQ(r.GasEvent(0, 1).toSingle(), -101.0f);
    EXPECT_EQ(r.EventDateTimes(1), start().addSeconds(630));
    EXPECT_EQ(r.EventBaseDate(1), start());
    // Gas 5's event of the same second shares the row.
    feed(r, L::data("01", "A5", "01", "0630"));
    EXPECT_EQ(r.EventCount(), 2);
    EXPECT_EQ(r.GasEvent(4, 1).toSingle(), -103.0f);
    // Gases without a name store nothing; a non-numeric status gives 0.
    feed(r, L::data("01", "A1", "02", "0000"));
    EXPECT_EQ(r.EventCount(), 2);
    // With 10 samples and offset 0, the time is 600 s. That differs from 630, so the line opens
    // row 2.
    feed(r, L::data("01", "A4", "xx", "0000"));
    EXPECT_EQ(r.EventCount(), 3);
    EXPECT_EQ(r.GasEvent(3, 2).toSingle(), 0.0f);
    // A0 names no channel: gases 1..4 with a name, at the furthest sample.
    feed(r, L::data("01", "A0", "05", "0000"));
    EXPECT_EQ(r.EventCount(), 3);
    EXPECT_EQ(r.GasEvent(3, 2).toSingle(), -107.0f);
}

TEST_F(IntervalRecord, SamplesStopAtTheCapacityOfTheRecord) {
    // Repeat counts of 62 * 64 + 62 = 4030 and 25 * 64 + 11 = 1611 reach 54001 samples, the
    // value rows of the record; one word more is one too many.
    const QString full = QString("~~!!").repeated(13) + "YK!!";
    const struct {
        QString line;
        bool error;
    } cases[] = {{full, false}, {full + "A!!", true}, {QString("~~!!").repeated(14), true}};
    for (const auto& c : cases) {
        clsInterval r;
        header(r);
        feed(r, L::data("01", "A4", "00", "0000"));
        r.SetDataA0(c.line, false, true);
        EXPECT_EQ(r.Error(), c.error) << c.line.size();
        // All three cases keep 54001 samples: the extra word or run is refused, not written.
        EXPECT_EQ(r.SampleCount(3), 54001);
        // The file ends inside the last sample's record (after its gas 4 value).
        core::WaitForTrendWrites();
        // Adding 29 before dividing by 30 counts a partly written last record as a whole one.
        EXPECT_EQ((QFileInfo(core::TrendTempPath(r.TrendFilePath())).size() + 29) / 30, 54001);
    }
    // Only the two overfull cases log this error.
    EXPECT_EQ(serialLog().count("<<< error catch in SetDataA0() >>> 9:"), 2);
}

TEST_F(IntervalRecord, EventCountStaysWithinTheTable) {
    const struct {
        int32_t count, held;
    } cases[] = {{0, 0}, {5, 5}, {2049, 2049}, {2050, 2049}, {1000000, 2049}};
    for (const auto& c : cases) {
        clsInterval r;
        r.setEventCount(c.count);
        ASSERT_EQ(r.EventCount(), c.held) << c.count;
        // Rows below the held count exist. The row at the count itself is empty and its time is 0.
        if (c.held > 0) {
            EXPECT_FALSE(r.GasEvent(0, c.held - 1).isEmpty());
        }
        EXPECT_TRUE(r.GasEvent(0, c.held).isEmpty());
        EXPECT_EQ(r.EventDateTimes(c.held).value(), 0.0);
    }
}

TEST_F(IntervalRecord, DuplicateOrFaultyRecordDecodesNoData) {
    clsInterval r;
    header(r);
    // Set after the header, the duplicate flag makes the data lines that follow write no file and
    // count no sample.
    r.setDuplicate(true);
    feed(r, L::data("01", "A4", "00", "0000"));
    feedWords(r, {"0001"});
    EXPECT_FALSE(QFileInfo::exists(r.TrendFilePath()));
    EXPECT_FALSE(QFileInfo::exists(core::TrendTempPath(r.TrendFilePath())));
    EXPECT_EQ(r.SampleCount(3), 0);
}

TEST_F(IntervalRecord, DataBeforeTheHeaderWritesNoFile) {
    clsInterval r;
    feed(r, L::data("01", "A4", "00", "0000"));
    feedWords(r, {"0001"});
    EXPECT_TRUE(r.Error());
    // Without a header there is no name, so no file is made, not even one named only ".Dat".
    EXPECT_TRUE(QDir(core::DataFolder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(core::DataFolder + "/.Dat"));
}

TEST_F(IntervalRecord, SerialNumberCannotLeaveTheDataFolder) {
    clsInterval r;
    // The record name keeps the slashes, but the file name has each "/" replaced by "_", so the
    // file stays inside 05/12.
    r.setGasBaseInfo(4, "../../x");
    feed(r, L::AD("01", "051231", "235959", "0060"));
    feed(r, L::AC("01", "CH4", "100", "0.1", "TMP", "20", "0.1"));
    feed(r, L::data("01", "A4", "00", "0000"));
    feedWords(r, {"0001"});
    EXPECT_EQ(r.GasBaseInfo(0).toText(), "iv31235959_../../x");
    core::WaitForTrendWrites();  // made on the trend writer's thread
    EXPECT_TRUE(
        QFileInfo::exists(core::TrendTempPath(core::DataFolder + "/05/12/iv31235959_.._.._x.Dat")));
}
