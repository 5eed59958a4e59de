#include <gtest/gtest.h>

#include <QStringList>

#include "core/trendstore/TrendTextCodec.h"
#include "runtime/RuntimeError.h"

using namespace core;

TEST(RunLengthDecode, Cases) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"!!", "0000"},
        {"!\"", "00FF"},
        {"12!", "1200"},
        {"C!!", "000000000000"},
        {"@!!!\"", "00FF"},  // a count of 0 drops the next word
        {"!", ""},           // an unfinished word is dropped
        {"!\r\n!", "0000"},  // characters outside 32..127 are skipped
        {"#'", "D1FE"},
        {"$%&!", "01020300"},
        {"?0?0", "F0F0"},
        {"1\x7f", ""},  // a malformed pair makes the word too long: nothing more
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunLengthDecode(QString::fromLatin1(c.text)), QString::fromLatin1(c.decoded))
            << c.text;
    // "A" and "B" make the count 1 * 64 + 2.
    EXPECT_EQ(RunLengthDecode("AB!!"), QString("0000").repeated(66));
    EXPECT_EQ(RunLengthDecode("AB!!!!"), QString("0000").repeated(66) + "0000");
}

TEST(RunLengthDecode, ExpansionStopsAtTheWordsAsked) {
    // "\x7F\x7F" asks for 4095 repeats of the next word.
    const QString line = QString("\x7F\x7F!!").repeated(240);
    EXPECT_EQ(RunLengthDecode(line).size(), 4095 * 240 * 4);
    const struct {
        qsizetype maxWords, words;
    } cases[] = {{0, 0}, {1, 1}, {4095, 4095}, {4096, 4096}, {10000, 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(RunLengthDecode(line, c.maxWords), QString("0000").repeated(c.words))
            << c.maxWords;
    EXPECT_EQ(RunLengthDecode("AB!!", -1), QString("0000").repeated(66));
}

TEST(RunLengthDecode, RunsKeepEachRepeatedWordInOnePiece) {
    const auto runsOf = [](const QString& text, qsizetype maxWords) {
        QStringList out;
        for (const TrendRun& run : RunLengthRuns(text, maxWords))
            out << run.text() + "x" + QString::number(run.count);
        return out.join(' ');
    };
    const struct {
        QString text;
        qsizetype maxWords;
        const char* runs;
    } cases[] = {
        {"AB!!!!C$!", -1, "0000x66 0000x1 0100x3"},
        {QString("\x7F\x7F!!").repeated(13) + "YK\"\"", -1,
         "0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 "
         "0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 FFFFx1611"},
        {"AB!!C$!", 67, "0000x66 0100x1"},  // cut at the words asked
        {"@!!!\"", -1, "00FFx1"},           // a count of 0 gives no run
        {"!!C", 1, "0000x1"},               // full before the repeat count at the end
        {"", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsOf(c.text, c.maxWords), c.runs) << c.text.toStdString();
}

TEST(RunLengthDecode, TextEndingInARepeatCountIsAnError) {
    EXPECT_THROW(RunLengthDecode("!!C"), rt::RuntimeError);
    EXPECT_THROW(RunLengthDecode("~"), rt::RuntimeError);
    EXPECT_THROW(RunLengthRuns("\x7F\x7F!!~", -1), rt::RuntimeError);
}

TEST(RunLengthDecode, ByteCodes) {
    EXPECT_EQ(ByteCode('!'), "00");
    EXPECT_EQ(ByteCode('"'), "FF");
    EXPECT_EQ(ByteCode('\''), "FE");
    EXPECT_EQ(ByteCode(' '), "");
    EXPECT_EQ(ByteCode('/'), "");
}
