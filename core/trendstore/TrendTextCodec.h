#pragma once

// The instrument's compact trend text: each sample a four-hex-digit word, spelled as one
// character of a byte code, or a pair of characters, and a run of equal words as a repeat count
// before the word. A count can ask for thousands of words, so a caller that holds a line's
// samples in memory asks for no more than it can hold, and takes the words as runs.

#include <QString>
#include <array>
#include <vector>

namespace core {

// The two hex digits of a one-character byte code ("!" -> "00", '"' -> "FF", ...), else "".
QString ByteCode(QChar c);
// Expands the instrument's compact trend text into four-hex-digit words. Raises error 5 when
// the text ends in a repeat-count character. With `maxWords` set (0 or more), expansion stops
// after that many words: a garbled repeat count cannot blow a short line up into millions.
QString RunLengthDecode(const QString& text, qsizetype maxWords = -1);
// One word of the compact trend text and how many times in a row it stands there.
struct TrendRun {
    std::array<QChar, 4> word{};
    qsizetype count = 0;
    QString text() const { return QString(word.data(), 4); }
};
// The words RunLengthDecode gives, the same ones in the same order, with the same limit and
// the same error, as runs: a run of thousands of samples stays one entry.
std::vector<TrendRun> RunLengthRuns(const QString& text, qsizetype maxWords = -1);

}  // namespace core
