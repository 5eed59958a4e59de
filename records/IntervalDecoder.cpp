#include "records/IntervalDecoder.h"

#include <algorithm>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/trendstore/TrendRecords.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace records {

namespace {

const rt::OleDate NoDate = rt::OleDate::DateSerial(1900, 1, 1);

}  // namespace

void IntervalDecoder::take(const QString& line, bool testFlag, bool compress,
                           const SampleTarget& target) {
    const QString code = compress ? previousDataCode_ : LineText(line, 3, 2);
    if ((!compress && line.size() < 24) || testFlag) {
        previousDataCode_ = code;
        return;
    }
    const int channel = rt::Mid(code, 2, 1).toInt() - 1;
    if (compress) {
        if (channel < 0 || channel > 5)
            throw rt::RuntimeError(rt::ErrSubscript, QStringLiteral("Subscript out of range"));
        // One word past what the record can still take is enough to fail the line.
        writeSamples(core::RunLengthRuns(line, Capacity + 1 - sampleCounters_[channel]), channel,
                     target);
    } else if (channel != 5) {
        addPlainEvent(line, channel, target);
    }
    previousDataCode_ = code;
}

void IntervalDecoder::writeSamples(const std::vector<core::TrendRun>& runs, int channel,
                                   const SampleTarget& target) {
    target.writeLine([&](core::TrendFile& file) {
        int32_t& counter = sampleCounters_[channel];
        qsizetype count = 0;
        for (const core::TrendRun& run : runs)
            count += run.count;
        // The line's samples go to consecutive records, changed in memory and written in one
        // piece: one compressed run fills tens of thousands of them, and the window waits for
        // the line. A word past what the record can take fails the line.
        const int32_t room = Capacity - counter;
        core::TrendRecordRange records(file, counter + 1,
                                       static_cast<int32_t>(std::clamp<qsizetype>(count, 0, room)));
        const int16_t gas = static_cast<int16_t>(channel + 1);
        int32_t index = 0;
        // What comes before a faulty word is kept, as the record holds it.
        for (const core::TrendRun& run : runs) {
            // A run is one word: its value (or its status digits) is worked out once, at its
            // first sample, and fails there when the word is faulty.
            float value = 0;
            std::array<uint8_t, 2> digits{};
            for (qsizetype i = 0; i < run.count; ++i, ++index) {
                const int32_t k = counter = NextSample(counter, Capacity);
                if (channel < 5) {
                    if (i == 0) {
                        const TrendGas& g = target.gas[channel];
                        value =
                            SampleWordValue(run.text(), g.name, g.point, g.fullScale, channel == 4);
                    }
                    records.putSample(
                        index, gas, value,
                        target.start.addSeconds(static_cast<qint64>(k) * target.interval));
                } else {
                    if (i == 0) {
                        const QChar first = run.word[1], second = run.word[3];
                        if (!first.isDigit() || !second.isDigit() || first.unicode() > 127 ||
                            second.unicode() > 127)
                            throw rt::RuntimeError(rt::ErrTypeMismatch,
                                                   QStringLiteral("Bad status word ") + run.text());
                        digits = {static_cast<uint8_t>(first.digitValue()),
                                  static_cast<uint8_t>(second.digitValue())};
                    }
                    records.putRecordTail(index, digits);
                }
            }
        }
    });
}

void IntervalDecoder::addPlainEvent(const QString& line, int channel, const SampleTarget& target) {
    const qint64 offset = LongField(LineText(line, 24, 4)).value_or(0);
    const int16_t code = core::StatusNumberToCode(LineText(line, 5, 2));
    const auto timeOf = [&](int32_t samples) {
        return target.start.addSeconds(static_cast<qint64>(samples) * target.interval + offset);
    };
    if (channel >= 0 && channel < 5) {
        if (target.gas[channel].name.isEmpty()) return;
        events_.event(channel, timeOf(sampleCounters_[channel]), code);
        return;
    }
    // A0 and A7 name no channel: the event goes to gases 1 to 4 that have a name, at the time
    // of the furthest sample of those channels.
    int32_t furthest = 0;
    for (int g = 0; g < 4; ++g)
        furthest = std::max(furthest, sampleCounters_[g]);
    const rt::OleDate time = timeOf(furthest);
    for (int g = 0; g < 4; ++g)
        if (!target.gas[g].name.isEmpty()) events_.event(g, time, code);
}

void ApplySummaryLine(const QString& line, std::array<TrendGas, 6>& gas) {
    const QString code = LineText(line, 3, 2);
    int gasNo;
    bool minimum = false;      // AF carries gas 2's minimum, the others a maximum
    bool clearMinimum = true;  // AE, AH and AI: the gas has no minimum
    if (code == QLatin1String("AE"))
        gasNo = 0;
    else if (code == QLatin1String("AF"))
        gasNo = 1, minimum = true, clearMinimum = false;
    else if (code == QLatin1String("AG"))
        gasNo = 1, clearMinimum = false;
    else if (code == QLatin1String("AH"))
        gasNo = 2;
    else if (code == QLatin1String("AI"))
        gasNo = 3;
    else
        return;
    TrendGas& g = gas[gasNo];
    g.average = core::ParseValueOrStatus(LineText(line, 5, 5));
    (minimum ? g.minimum : g.maximum) = core::ParseValueOrStatus(LineText(line, 10, 5));

    rt::OleDate& target = minimum ? g.minDate : g.maxDate;
    const QString yy = LineText(line, 15, 2), mm = LineText(line, 17, 2),
                  dd = LineText(line, 19, 2);
    if (rt::IsNumeric(yy) && rt::IsNumeric(mm) && rt::IsNumeric(dd))
        target = rt::OleDate::DateSerial(2000 + rt::CInt(yy), rt::CInt(mm), rt::CInt(dd));
    else if (LineText(line, 15, 6) == QLatin1String("******"))
        target = NoDate;
    const QString hh = LineText(line, 21, 2), nn = LineText(line, 23, 2),
                  ss = LineText(line, 25, 2);
    if (rt::IsNumeric(hh) && rt::IsNumeric(nn) && rt::IsNumeric(ss))
        target = target.addSeconds(rt::CInt(hh) * 3600 + rt::CInt(nn) * 60 + rt::CInt(ss));
    else if (LineText(line, 21, 6) == QLatin1String("******"))
        target = NoDate;
    if (clearMinimum) g.minimum = core::CodeNoValue;
}

}  // namespace records
