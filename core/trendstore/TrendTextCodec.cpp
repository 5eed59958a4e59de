/*
 * Expands the instrument's compact text into four-hex-digit words grouped as runs, and flattens
 * those runs into one string. RunLengthRuns walks the text once. Characters 32 to 47 add a byte
 * code's two digits, 48 to 63 start a digit pair, 64 to 127 set the repeat count for the next
 * word, and any others are skipped. A word is emitted when it reaches four digits, with the
 * pending count, which then goes back to 1.
 */
#include "core/trendstore/TrendTextCodec.h"

#include <algorithm>

#include "runtime/RuntimeError.h"

namespace core {

QString ByteCode(QChar c) {
    switch (c.unicode()) {
        case '!':
            return QStringLiteral("00");
        case '"':
            return QStringLiteral("FF");
        case '#':
            return QStringLiteral("D1");
        case '$':
            return QStringLiteral("01");
        case '%':
            return QStringLiteral("02");
        case '&':
            return QStringLiteral("03");
        case '\'':
            return QStringLiteral("FE");
        // A character without a code adds nothing to the word.
        default:
            return QString();
    }
}

std::vector<TrendRun> RunLengthRuns(const QString& text, qsizetype maxWords) {
    static const char hex[] = "0123456789ABCDEF";
    std::vector<TrendRun> runs;
    QString word;
    int repeat = 1;
    qsizetype words = 0;
    const auto full = [&] { return maxWords >= 0 && words >= maxWords; };
    const auto emitIfComplete = [&] {
        if (word.size() != 4) return;
        // The last run is clipped to what is left: with maxWords 10 and 8 words already out, a
        // count of 5 adds only 2 and the loop stops. A count of 0 drops the word.
        const qsizetype count = maxWords >= 0 ? std::min<qsizetype>(repeat, maxWords - words)
                                              : static_cast<qsizetype>(repeat);
        if (count > 0) {
            TrendRun run;
            std::copy(word.cbegin(), word.cend(), run.word.begin());
            run.count = count;
            runs.push_back(run);
            words += count;
        }
        word.clear();
        repeat = 1;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !full(); ++i) {
        const int code = text.at(i).unicode();
        if (code >= 32 && code <= 47) {
            word += ByteCode(text.at(i));
            emitIfComplete();
        } else if (code >= 48 && code <= 63) {
            word += QLatin1Char(hex[code - 48]);
            if (++i < n) {
                // The second character is taken as it comes: its code minus 48 in hex
                // (a negative difference as its 16-bit two's complement).
                int v = text.at(i).unicode() - 48;
                if (v < 0) v &= 0xFFFF;
                word += QString::number(v, 16).toUpper();
            }
            emitIfComplete();
        } else if (code >= 64 && code <= 127) {
            if (i + 1 >= n)
                throw rt::RuntimeError(rt::ErrInvalidCall,
                                       QStringLiteral("Compact trend text ends in a repeat count"));
            const int next = text.at(i + 1).unicode();
            if (next >= 64 && next <= 127) {
                // Two count characters give up to 63 * 64 + 63 = 4095, so "AB" gives 1 * 64 + 2 =
                // 66; one alone gives 0 to 63.
                repeat = (code - 64) * 64 + (next - 64);
                ++i;
            } else {
                repeat = code - 64;
            }
        }
    }
    return runs;
}

QString RunLengthDecode(const QString& text, qsizetype maxWords) {
    // The words are counted first so the string is sized once, then each run's word is copied
    // count times.
    const std::vector<TrendRun> runs = RunLengthRuns(text, maxWords);
    qsizetype words = 0;
    for (const TrendRun& run : runs)
        words += run.count;
    QString out;
    out.resize(4 * words);
    QChar* into = out.data();
    for (const TrendRun& run : runs)
        for (qsizetype i = 0; i < run.count; ++i, into += 4)
            std::copy(run.word.begin(), run.word.end(), into);
    return out;
}

}  // namespace core
