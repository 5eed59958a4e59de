/*
 * Tests the interval decoder on its own. A fixture gives it a private trend writer and a six-entry
 * gas table in which only gases 4 and 5 are named. The tests feed it plain data lines and
 * compressed sample words, then check the channel it keeps, the samples it counts, the trend
 * records it writes and the events it reports through its callback. Sample values are read back
 * from the trend file's temporary path, after waiting for the writer thread. The last test covers
 * the free function that applies a summary line to the gas table.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <vector>

#include "core/GasCommon.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriteThread.h"
#include "records/IntervalDecoder.h"
#include "records/TrendLines.h"
#include "runtime/RuntimeError.h"
#include "tests/records/RecordFixture.h"

using records::IntervalDecoder;
using records::SampleTarget;
using records::TrendGas;
namespace L = testsupport::lines;

namespace {

// The decoder alone, over a trend writer and a gas table of its own: gas 4 and gas 5 named.
class IntervalDecoderTest : public testsupport::RecordFixture {
  protected:
    // One call of the decoder's event callback, recorded so that a test can check the gas index,
    // the time and the code it got.
    struct Event {
        int gas;
        rt::OleDate time;
        int16_t code;
    };

    // Every gas entry is cleared before gases 4 and 5 are named, so no other gas has a name. The
    // folders are made before any line is fed, because samples are written under them.
    void SetUp() override {
        RecordFixture::SetUp();
        for (TrendGas& g : gas)
            records::ClearTrendGas(g, false);
        testsupport::NameGas(gas[3], "CH4", 100);
        testsupport::NameGas(gas[4], "TMP", 20);
        writer.makeFolders(core::DataFolder, start);
    }
    // Built again on each call, so a test that changes `name` affects the next line it feeds. The
    // 60 is the sample spacing in seconds, which is why record 3 is at 180 seconds.
    SampleTarget target() { return {name, folderID, start, 60, gas, writer}; }
    // A line without its "/", as the record gets it.
    void plain(const QString& code, const QString& status, const QString& offset) {
        // Both flags are false: this is the store pass, not the check pass, and the line is a
        // plain one rather than sample words.
        decoder.take(L::data("01", code, status, offset).mid(1), false, false, target());
    }
    void words(const QStringList& hexWords) {
        // The last flag marks the line as compressed sample words.
        decoder.take(L::words(hexWords), false, true, target());
    }
    // The writer thread must finish first, or the file may not yet hold the samples just fed.
    core::TrendRecord record(int32_t n) {
        core::WaitForTrendWrites();
        core::TrendFile f(core::TrendTempPath(records::TrendFileOf(folderID, name)),
                          core::TrendFile::Mode::ReadOnly);
        return core::GetTrendRecord(n, f);
    }

    const rt::OleDate start = *rt::OleDate::fromCivil(2005, 12, 31, 23, 0, 0);
    QString name = QStringLiteral("iv31230000_S1");
    QString folderID = QStringLiteral("12/05");
    std::array<TrendGas, 6> gas{};
    core::TrendWriter writer;
    std::vector<Event> events;
    IntervalDecoder decoder{{.event = [this](int g, rt::OleDate time, int16_t code) {
        events.push_back({g, time, code});
    }}};
};

}  // namespace

TEST_F(IntervalDecoderTest, PlainLineNamesTheChannelOfTheSamplesAfterIt) {
    // A4 selects gas index 3, which is the channel the following words fill.
    plain("A4", "00", "0000");
    EXPECT_EQ(decoder.previousDataCode(), "A4");
    // The count runs on across lines, so the single word of the second line becomes sample 3. Word
    // 00FA is 250 and reads as 25.0, and 0002 reads as 0.2: one tenth per count.
    words({"00FA", "0001"});
    words({"0002"});
    EXPECT_EQ(decoder.sampleCount(3), 3);
    EXPECT_EQ(decoder.sampleCount(4), 0);
    EXPECT_EQ(record(1).values[3], 25.0f);
    EXPECT_EQ(record(3).values[3], 0.2f);
    EXPECT_EQ(record(3).time, start.addSeconds(180));
    // The channel's event comes at the samples counted so far, plus the line's offset.
    plain("A4", "02", "0030");
    // The first A4 line gave an event at the start. This one falls at 3 samples × 60 s plus the
    // offset 0030, so 180 + 30 = 210 seconds.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].gas, 3);
    EXPECT_EQ(events[0].time, start);
    EXPECT_EQ(events[1].time, start.addSeconds(3 * 60 + 30));
    EXPECT_EQ(events[1].code, -104);
}

TEST_F(IntervalDecoderTest, EventsOfTheLinesWithoutChannelGoToEveryNamedGas) {
    // Naming gas 1 makes it one of the gases an A0 line reaches.
    testsupport::NameGas(gas[0], "O2", 25);
    plain("A1", "00", "0000");
    // Two samples of gas 1 put the furthest sample at 2 × 60 = 120 seconds.
    words({"0001", "0001"});
    // Drops the event of the A1 line itself, so that only A0's events are counted.
    events.clear();
    // A0 and A7: gases 1 to 4 with a name, at the furthest of their samples.
    plain("A0", "05", "0000");
    // Among gases 1 to 4, only gases 1 and 4 have names. Gas 4 gets the furthest time, 120 s, even
    // though it has no samples of its own.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].gas, 0);
    EXPECT_EQ(events[1].gas, 3);
    EXPECT_EQ(events[1].time, start.addSeconds(120));
    // The status channel and a gas without a name have no events.
    events.clear();
    plain("A6", "00", "0000");
    plain("A2", "00", "0000");
    EXPECT_TRUE(events.empty());
}

TEST_F(IntervalDecoderTest, TestPassAndShortLinesTakeOnlyTheirCode) {
    // The check pass (second argument true) keeps only the line's code and makes no sample and no
    // event.
    decoder.take(L::data("01", "A4", "00", "0000").mid(1), true, false, target());
    EXPECT_EQ(decoder.previousDataCode(), "A4");
    decoder.take(L::words({"0001"}), true, true, target());
    // A line too short to hold a status and an offset still changes the code.
    decoder.take("01A5 short", false, false, target());
    EXPECT_EQ(decoder.previousDataCode(), "A5");
    EXPECT_EQ(decoder.sampleCount(3), 0);
    EXPECT_TRUE(events.empty());
    core::WaitForTrendWrites();
    // No sample reached the writer, so no temporary trend file was made.
    EXPECT_FALSE(QFileInfo::exists(core::TrendTempPath(records::TrendFileOf(folderID, name))));
}

TEST_F(IntervalDecoderTest, FaultyLinesRaiseAndKeepTheChannel) {
    struct Case {
        const char* what;
        QString code;
        QStringList words;
        bool named;
        int error;
    };
    const std::vector<Case> cases = {
        {"compressed line of a code without channel", "A0", {"0001"}, true, rt::ErrSubscript},
        {"status digit that is no digit", "A6", {"0A02"}, true, rt::ErrTypeMismatch},
        {"samples before the header line", "A4", {"0001"}, false, rt::ErrInvalidCall},
    };
    for (const Case& c : cases) {
        // Each case starts from a restarted decoder, so one case's channel or samples do not carry
        // over into the next.
        decoder.restart();
        // An empty name stands for a record whose header line has not come yet.
        name = c.named ? QStringLiteral("iv31230000_S1") : QString();
        plain(c.code, "00", "0000");
        try {
            words(c.words);
            ADD_FAILURE() << c.what;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.what;
        }
        // Even after the throw, the failing line's code stays the current channel.
        EXPECT_EQ(decoder.previousDataCode(), c.code) << c.what;
    }
}

TEST_F(IntervalDecoderTest, SummaryLinesFillTheGasTable) {
    // AF fills gas index 1, and its date and time fields give a minimum time of 30 December 2005,
    // 10:11:12.
    records::ApplySummaryLine(L::summary("01", "AF", "00012", "00005", "051230", "101112").mid(1),
                              gas);
    EXPECT_EQ(gas[1].average, 12.0f);
    EXPECT_EQ(gas[1].minimum, 5.0f);
    EXPECT_EQ(gas[1].minDate,
              rt::OleDate::DateSerial(2005, 12, 30).addSeconds(10 * 3600 + 11 * 60 + 12));
    // With both date and time starred, AE leaves gas index 0's minimum at CodeNoValue and its date
    // at 1 January 1900.
    records::ApplySummaryLine(L::summary("01", "AE", "00003", "00009", "******", "******").mid(1),
                              gas);
    EXPECT_EQ(gas[0].maximum, 9.0f);
    EXPECT_EQ(gas[0].minimum, core::CodeNoValue);
    EXPECT_EQ(gas[0].maxDate, rt::OleDate::DateSerial(1900, 1, 1));
    // Another code changes nothing.
    const float before = gas[2].average;
    // AZ matches no gas code.
    records::ApplySummaryLine(L::summary("01", "AZ", "00003", "00009", "051230", "101112").mid(1),
                              gas);
    EXPECT_EQ(gas[2].average, before);
}
