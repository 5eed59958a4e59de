/*
 * Decodes the alarm trend's data lines. take keeps the code of each plain line and, for a
 * compressed line after it, run-length decodes its words and hands them to writeSamples, which
 * writes them into the trend file through the target. The per-channel counts persist across lines
 * until restart, so a channel's samples continue from where its last line stopped.
 * ApplyGasNamesLine reads gases 3 and 4 from a line of their names.
 */
#include "records/AlarmDecoder.h"

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendTextCodec.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace records {

// With sampling 2, sample 361 gives record 1, 540 gives 180, and 360 or 541 give 0; other modes
// keep record n.
int32_t AlarmDecoder::TrendRecordOf(int32_t n, int16_t sampling) {
    if (sampling != 2) return n;
    return n >= MomentSample && n <= 540 ? n - 360 : 0;
}

void AlarmDecoder::take(const QString& line, bool testFlag, bool compress, int16_t sampling,
                        const SampleTarget& target) {
    if (!compress) {
        dataLineCode_ = LineText(line, 3, 2);
        return;
    }
    if (testFlag) return;
    // The last character of the plain line's code gives the channel: '1' gives 0 and '6' gives 5;
    // a non-digit gives -1 and fails the line.
    const int channel = rt::Right(dataLineCode_, 1).toInt() - 1;
    if (channel < 0 || channel > 5)
        throw rt::RuntimeError(rt::ErrSubscript, QStringLiteral("Subscript out of range"));
    // One word past what the record can still take is enough to fail the line.
    writeSamples(core::RunLengthDecode(line, Capacity + 1 - sampleCount_[channel]), channel,
                 sampling, target);
}

void AlarmDecoder::writeSamples(const QString& words, int channel, int16_t sampling,
                                const SampleTarget& target) {
    target.writeLine([&](core::TrendFile& file) {
        std::array<uint8_t, 2> flags{0, 0};
        for (qsizetype at = 0; at < words.size(); at += 4) {
            const QString word = words.mid(at, 4);
            const int32_t n = NextSample(sampleCount_[channel], Capacity);
            sampleCount_[channel] = static_cast<int16_t>(n);
            const int32_t record = TrendRecordOf(n, sampling);
            if (channel < 5) {
                const TrendGas& g = target.gas[channel];
                const float value =
                    SampleWordValue(word, g.name, g.point, g.fullScale, channel == 4);
                // Sample 361 falls on the start itself, and sample 362 falls one interval after
                // it.
                const rt::OleDate time = target.start.addSeconds(
                    static_cast<qint64>(n - MomentSample) * target.interval);
                if (record > 0)
                    core::PutSample(record, file, static_cast<int16_t>(channel + 1), value, time);
                continue;
            }
            // These words are skipped, yet they have already been counted as samples.
            if (word == QLatin1String("FEFE") || word == QLatin1String("FFFF")) continue;
            const QString high = word.left(2), low = word.mid(2, 2);
            // A flag changes only on 00 or 01; any other byte keeps its previous value, and both
            // flags restart at 0 with each line.
            if (high == QLatin1String("00") || high == QLatin1String("01"))
                flags[0] = static_cast<uint8_t>(high.at(1).digitValue());
            if (low == QLatin1String("00") || low == QLatin1String("01"))
                flags[1] = static_cast<uint8_t>(low.at(1).digitValue());
            if (record > 0) core::PutRecordTail(record, file, flags);
        }
    });
}

bool ApplyGasNamesLine(const QString& line, bool testFlag, TrendGas& gas3, TrendGas& gas4) {
    bool result = true;
    // With testFlag the line is only checked: the result is the same, but no gas is stored or
    // cleared. The Desit is read from three characters followed by the decimal digit.
    const auto take = [&](TrendGas& gas, int namePos, int fullPos, int digitPos, int desitPos) {
        const QString digit = LineText(line, digitPos, 1);
        if (!rt::IsNumeric(digit)) {
            if (LineText(line, namePos, 3) != QLatin1String("   ")) {
                result = false;
            } else if (!testFlag) {
                gas.name.clear();
                gas.fullScale = gas.desit = core::CodeNoValue;
            }
            return;
        }
        if (testFlag) return;
        gas.name = LineText(line, namePos, 3);
        gas.fullScale = core::ParseValueOrStatus(LineText(line, fullPos, 4));
        gas.desit = core::ParseValueOrStatus(LineText(line, desitPos, 3) + digit);
    };
    take(gas3, 5, 8, 11, 12);
    take(gas4, 15, 18, 20, 22);
    return result;
}

}  // namespace records
