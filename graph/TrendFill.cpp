/*
 * Turns an interval or alarm trend record into the trend graph's series, captions and event marks.
 * AddTrendSeries makes series 0 to 4, and SetTrendTitles writes both titles. FillIntervalSamples
 * or FillAlarmSamples then write each sample's time and the Y values of gases 3 and 4. Those
 * values pass through FullScaleValue or FifthGasValue, which clip them and round them as the table
 * shows them. The titles have to be set before FillIntervalSamples, because that function may
 * append to TitleBottom. The range helpers and Refresh come last.
 */
#include "graph/TrendFill.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "records/GasInfo.h"
#include "records/HeaderField.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"

namespace graph {

namespace {

using records::decimalsOf;
using records::gasInfo;

// Resource text numbers passed to platform::LoadResText; TextFirstSamplesOnly takes the old lower
// title, a sample count and a time.
enum Text : int { TextTitle = 5602, TextSampling = 5603, TextFirstSamplesOnly = 5979 };
constexpr int Gases = 5;
// The sample of an alarm trend at its alarm (the 361st).
constexpr int AlarmSample = 360;

// A sample's time in the lower title: the medium date and the time.
QString titleTime(rt::OleDate date) {
    return rt::FormatDate(date, QStringLiteral("Medium Date")) +
           rt::FormatDate(date, QStringLiteral(" hh:nn:ss"));
}

// Both record types share this body; the lower title reads sample 0 and sample DataCount()-1.
template <class Record>
void titles(uclZvdGraph& g, const Record& r, int kindText) {
    g.TitleTop = platform::LoadResText(TextTitle, {r.GasBaseInfo(records::HeaderField::Name)}) +
                 QStringLiteral(" - ") + platform::LoadResText(kindText);
    g.TitleBottom = platform::LoadResText(
        TextSampling, {titleTime(r.DateTimes(0)), titleTime(r.DateTimes(r.DataCount() - 1))});
    g.FormatX = QStringLiteral("hh:nn:ss");
}

// One sample of gases 3 and 4 at a graph index, by their rules.
template <class Record>
void plotSample(const Record& r, uclZvdGraph& g, int index, float gas3, float gas4) {
    // Only series 3 and 4 get Y values here; gas 3 is clipped at info field 1, gas 4 at fields 8
    // and 9.
    g.setValueY(3, index, FullScaleValue(gas3, gasInfo(r, 3, 1), decimalsOf(r, 3)));
    g.setValueY(4, index,
                FifthGasValue(gas4, gasInfo(r, 4, 8), gasInfo(r, 4, 9), decimalsOf(r, 4)));
}

}  // namespace

float RoundedAsShown(float value, int16_t decimals) {
    // The shown text is made without text objects: its digits as the table's format makes
    // them (15 significant digits, then rounded half away from zero at the decimal places,
    // the places the mask keeps), and read back. A graph of tens of thousands of samples
    // rounds each of them.
    if (core::IsReadingCode(value) || !std::isfinite(value)) {
        // Reading codes and infinities are shown as text by ValueText, so that text is parsed
        // back; if it does not parse as a number, the value comes back unchanged.
        const auto shown = rt::ParseNumber(core::ValueText(value, decimals));
        return shown ? static_cast<float>(*shown) : value;
    }
    // Decimals outside 1 to 3 round to a whole number.
    const int places = decimals >= 1 && decimals <= 3 ? decimals : 0;
    const double magnitude = std::fabs(static_cast<double>(value));
    // digits d1 d2 ... (`count` of them) stand for 0.d1d2... x 10^intCount
    char digits[64] = {'0'};
    int count = 1, intCount = 1;
    if (magnitude != 0.0) {
        char text[64];
        const auto written =
            std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
        const char* e = std::find(text, written.ptr, 'e');
        count = 0;
        for (const char* c = text; c < e; ++c)
            if (*c != '.') digits[count++] = *c;
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
        intCount = exponent + 1;
    }
    const int keep = intCount + places;
    // Every kept place lies left of the first digit, e.g. 0.0004 at 2 places (intCount -3, keep
    // -1): the result is 0.
    if (keep < 0) {
        count = 1;
        digits[0] = '0';
        intCount = 1;
    } else {
        // Rounding is half away from zero on the first dropped digit: 2.345f at 2 places keeps
        // 234, sees 5, and makes 235, so 2.35.
        bool roundUp = keep < count && digits[keep] >= '5';
        for (int i = count; i < keep; ++i)
            digits[i] = '0';
        count = keep;
        for (int i = count - 1; roundUp && i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                roundUp = false;
            }
        }
        // A carry out of every digit, e.g. 9.996 at 2 places (999 to 000), prepends a 1 and
        // lengthens the integer part: 10.00. With keep 0 and a first digit of 5 or more, e.g.
        // 0.006 at 2 places, this also yields 0.01.
        if (roundUp) {
            std::copy_backward(digits, digits + count, digits + count + 1);
            digits[0] = '1';
            ++count;
            ++intCount;
        }
    }
    char shown[96];
    int length = 0;
    bool zero = true;
    // Leading zeros of the integer part are skipped; with no integer digit left, a single 0 is
    // written.
    const int firstKept = static_cast<int>(
        std::find_if(digits, digits + std::max(intCount, 0), [](char c) { return c != '0'; }) -
        digits);
    const bool negativeSign = value < 0;
    length = negativeSign ? 1 : 0;
    for (int i = firstKept; i < intCount; ++i) {
        shown[length++] = digits[i];
        zero = false;
    }
    if (firstKept >= intCount) shown[length++] = '0';
    if (places > 0) {
        shown[length++] = '.';
        for (int j = 0; j < places; ++j) {
            const int at = intCount + j;
            const char digit = at >= 0 && at < count ? digits[at] : '0';
            zero = zero && digit == '0';
            shown[length++] = digit;
        }
    }
    const char* begin = shown;
    if (negativeSign) {
        shown[0] = '-';
        // A negative value that rounds to all zeros drops its sign, so it reads back as 0, not -0.
        if (zero) ++begin;
    }
    double read = 0;
    std::from_chars(begin, shown + length, read);
    return static_cast<float>(read);
}

// Above full scale is tested first; anything at or below -101 that is not above full scale leaves
// a gap.
float FullScaleValue(float value, float fullScale, int16_t decimals) {
    if (value > fullScale) return RoundedAsShown(fullScale, decimals);
    if (value > -101) return RoundedAsShown(value, decimals);
    return GapValue;
}

float FifthGasValue(float value, float maximum, float minimum, int16_t decimals) {
    // A maximum above -101 counts as recorded; only then is the value clamped to the minimum and
    // maximum.
    if (maximum > -101) {
        if (value > maximum) return RoundedAsShown(maximum, decimals);
        if (value < minimum) {
            // A recorded minimum that is itself a reading code is never plotted as a number.
            return minimum > -101 ? RoundedAsShown(minimum, decimals) : GapValue;
        }
        return value > -101 ? RoundedAsShown(value, decimals) : GapValue;
    }
    return value > -101 ? RoundedAsShown(value, decimals) : GapValue;
}

void AddTrendSeries(uclZvdGraph& g, const core::GasListSource& r, bool eventsVisible) {
    for (int gas = 0; gas < Gases; ++gas) {
        g.AddSample(r.GasListInfo(gas, 0).toText(), core::GraphColors[static_cast<size_t>(gas)],
                    QStringLiteral("#") + core::DecimalMask(decimalsOf(r, gas)),
                    gasInfo(r, gas, 1));
        g.setEventVisible(gas, eventsVisible);
    }
}

void SetTrendTitles(uclZvdGraph& g, const records::clsInterval& r, int kindText) {
    titles(g, r, kindText);
}

void SetTrendTitles(uclZvdGraph& g, const records::clsAlarm& r, int kindText) {
    titles(g, r, kindText);
}

int FillIntervalSamples(uclZvdGraph& g, const records::clsInterval& r) {
    std::array<float, Gases> previous;
    // Sample 0 is always kept, so this start value only matters to differs(1) when sample 0 is
    // skipped, which it never is.
    previous.fill(-99);
    const auto value = [&r](int gas, int32_t i) { return r.GasSingle(gas, i); };
    const auto differs = [&](int32_t i) {
        for (int gas = 0; gas < Gases; ++gas)
            if (value(gas, i) != previous[static_cast<size_t>(gas)]) return true;
        return false;
    };
    int kept = 0;
    const int32_t count = r.DataCount();
    for (int32_t i = 0; i <= count - 1; ++i) {
        // differs compares against the last kept sample. differs(i + 1) keeps the sample before a
        // change. The i == count - 1 test comes first, so i + 1 never passes the end. Example:
        // 5,5,5,7 keeps indexes 0, 2 and 3.
        if (i == count - 1 || i == 0 || differs(i) || differs(i + 1)) {
            g.setValueX(kept, r.DateTimes(i));
            plotSample(r, g, kept, value(3, i), value(4, i));
            ++kept;
            for (int gas = 0; gas < Gases; ++gas)
                previous[static_cast<size_t>(gas)] = value(gas, i);
        }
        // The loop stops once MaxSamples() + 1 samples are kept; the caption is changed only when
        // samples remain after i.
        if (kept > uclZvdGraph::MaxSamples()) {
            // The rest of a long download is left out: the caption, which gives the whole
            // range, says so, lest a peak looked for in the rest seem not to be there.
            if (i < count - 1)
                g.TitleBottom = platform::LoadResText(
                    TextFirstSamplesOnly,
                    {g.TitleBottom, QString::number(i + 1), titleTime(r.DateTimes(i))});
            break;
        }
    }
    return kept;
}

void FillIntervalEvents(uclZvdGraph& g, const records::clsInterval& r) {
    for (int gas = 0; gas < Gases; ++gas) {
        int16_t marks = 0;
        for (int32_t j = 0; j < r.EventCount(); ++j) {
            const float code = r.GasEvent(gas, j).toSingle();
            // Only values below -101 are event codes; anything else is skipped.
            if (!(code < -101)) continue;
            g.setEventX(gas, marks, r.EventDateTimes(j));
            g.setEventFlag(gas, marks, core::ValueText(code, decimalsOf(r, gas)));
            ++marks;
        }
        g.setEventCount(gas, marks);
    }
}

int FillAlarmSamples(uclZvdGraph& g, const records::clsAlarm& r) {
    for (int i = 0; i < r.DataCount(); ++i) {
        g.setValueX(i, r.DateTimes(i));
        plotSample(r, g, i, r.Value(3, i), r.Value(4, i));
    }
    return r.DataCount();
}

bool MarkAlarm(uclZvdGraph& g, const records::clsAlarm& r) {
    // The mark needs at least 362 samples, so the alarm sample is not the last one.
    if (r.DataCount() <= AlarmSample + 1) return false;
    g.setEventFlag(CommonTexts, AlarmSample, QStringLiteral("Alarm"));
    return true;
}

void SetAutomaticRanges(uclZvdGraph& g) {
    g.setZoom(1);
    g.MinX = 0;
    g.MaxX = 0;
    g.setMinY(0.0f);
    g.setMaxY(0.0f);
}

void DrawWithAutomaticRanges(uclZvdGraph& g) {
    SetAutomaticRanges(g);
    g.Refresh();
}

void ShowEnabledSeries(uclZvdGraph& g, const core::GasListSource& r) {
    for (int gas = 0; gas < Gases; ++gas)
        g.setSampleVisible(gas, r.GasListInfo(gas, 13).toBool());
    // Series 4 follows DebugMode whatever its field 13 says.
    g.setSampleVisible(4, core::DebugMode);
}

}  // namespace graph
