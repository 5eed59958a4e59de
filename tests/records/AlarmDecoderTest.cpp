#include <gtest/gtest.h>

#include <vector>

#include "core/GasCommon.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriteThread.h"
#include "records/AlarmDecoder.h"
#include "records/TrendLines.h"
#include "runtime/RuntimeError.h"
#include "tests/records/RecordFixture.h"

using records::AlarmDecoder;
using records::SampleTarget;
using records::TrendGas;
namespace L = testsupport::lines;

namespace {

// The decoder alone, over a trend writer and a gas table of its own: gas 4 named.
class AlarmDecoderTest : public testsupport::RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        for (TrendGas& g : gas)
            records::ClearTrendGas(g, true);
        testsupport::NameGas(gas[3], "CH4", 100);
        writer.makeFolders(core::DataFolder, moment);
    }
    SampleTarget target() { return {name, folderID, moment, 10, gas, writer}; }
    void plain(const QString& code) {
        decoder.take("01" + code + QString(20, '0'), false, false, sampling, target());
    }
    void words(const QStringList& hexWords) {
        decoder.take(L::words(hexWords), false, true, sampling, target());
    }
    core::TrendRecord record(int32_t n) {
        core::WaitForTrendWrites();
        core::TrendFile f(core::TrendTempPath(records::TrendFileOf(folderID, name)),
                          core::TrendFile::Mode::ReadOnly);
        return core::GetTrendRecord(n, f);
    }

    const rt::OleDate moment = *rt::OleDate::fromCivil(2005, 12, 31, 23, 0, 0);
    const QString name = QStringLiteral("al31230000_S1");
    const QString folderID = QStringLiteral("12/05");
    int16_t sampling = 0;
    std::array<TrendGas, 6> gas{};
    core::TrendWriter writer;
    AlarmDecoder decoder;
};

}  // namespace

TEST_F(AlarmDecoderTest, SamplesAreTimedAroundTheAlarmMoment) {
    plain("B4");
    EXPECT_EQ(decoder.previousDataCode(), "B4");
    words(QStringList(361, "00FA"));
    EXPECT_EQ(decoder.sampleCount(3), 361);
    EXPECT_EQ(record(1).time, moment.addSeconds(-360 * 10));
    EXPECT_EQ(record(361).time, moment);
    EXPECT_EQ(record(361).values[3], 25.0f);
}

TEST_F(AlarmDecoderTest, TheShortWindowKeepsTheSamplesAfterTheMoment) {
    struct Case {
        int32_t sample;
        int16_t sampling;
        int32_t record;
    };
    const std::vector<Case> cases = {
        {1, 0, 1}, {721, 1, 721}, {360, 2, 0}, {361, 2, 1}, {540, 2, 180}, {541, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlarmDecoder::TrendRecordOf(c.sample, c.sampling), c.record) << c.sample;

    sampling = 2;
    plain("B4");
    words(QStringList(361, "0001"));
    EXPECT_EQ(record(1).time, moment);
    EXPECT_EQ(record(1).values[3], 0.1f);
}

TEST_F(AlarmDecoderTest, FaultyLinesRaise) {
    // A channel outside 1..6, and more samples than a recording holds.
    plain("B0");
    EXPECT_THROW(words({"0001"}), rt::RuntimeError);
    plain("B4");
    try {
        words(QStringList(AlarmDecoder::Capacity + 1, "0001"));
        ADD_FAILURE();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrSubscript);
    }
    // The test pass writes and counts nothing.
    decoder.restart();
    decoder.take(L::words({"0001"}), true, true, sampling, target());
    EXPECT_EQ(decoder.sampleCount(3), 0);
}

TEST_F(AlarmDecoderTest, GasNamesLine) {
    TrendGas gas3, gas4;
    // Gas 3: name at 5, full scale 8-11 whose last character is the decimal digit, Desit at 12;
    // gas 4: name at 15, full scale 18-21, decimal digit at 20, Desit at 22.
    EXPECT_FALSE(records::ApplyGasNamesLine("0196CO 0502010H2S01x0010", false, gas3, gas4));
    EXPECT_EQ(gas3.name, "CO ");
    EXPECT_EQ(gas3.fullScale, 502.0f);
    EXPECT_EQ(gas3.desit, 102.0f);
    // A gas without a decimal digit and with a blank name is cleared, but not by the test pass.
    const QString blank = "0196CO 0502010   01x0010";
    gas4.name = "OLD";
    EXPECT_TRUE(records::ApplyGasNamesLine(blank, true, gas3, gas4));
    EXPECT_EQ(gas4.name, "OLD");
    EXPECT_TRUE(records::ApplyGasNamesLine(blank, false, gas3, gas4));
    EXPECT_TRUE(gas4.name.isEmpty());
    EXPECT_EQ(gas4.fullScale, core::CodeNoValue);
}
