// The log writer's bound on what it keeps queued: it loses lines only while it is behind (one
// line longer than the bound alone still goes out), and the line that tells of the lines lost
// comes as soon as the disk takes writes again, in their place: after the lines kept before
// them, before every line handed on after them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

#include "core/LogWriter.h"
#include "tests/support/Files.h"
#include "tests/support/HeldDisk.h"

using core::LogWriter;

namespace {

// How long a test waits for the writer before it counts the line as never written (the writer
// takes a few seconds at most for what these tests hand on, on a slow machine).
constexpr int WriterLimitMs = 20000;

// The writer with nothing queued: what other tests handed on is written.
LogWriter& idleWriter() {
    LogWriter& writer = LogWriter::instance();
    EXPECT_TRUE(writer.waitFor(writer.handedOn(), WriterLimitMs));
    return writer;
}

QByteArray lineOf(char fill, qsizetype size) {
    return QByteArray(size - 2, fill) + "\r\n";
}

// The lines of a file, each with its CR LF; a line telling of lost lines without its time and
// its end.
QList<QByteArray> linesOf(const QString& path) {
    QList<QByteArray> lines = testsupport::readFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    static const QRegularExpression timed("^\\d\\d:\\d\\d:\\d\\d (<<< .*)\r$");
    for (QByteArray& line : lines) {
        const auto told = timed.match(QString::fromUtf8(line));
        line = told.hasMatch() ? told.captured(1).toUtf8() : line + '\n';
    }
    return lines;
}

const QByteArray OneLost =
    "<<< 1 line of this log was not kept: the disk did not take it in time >>>";

}  // namespace

// A line longer than the whole bound is written when nothing else waits; behind a line the disk
// has not taken yet it is lost, and told so.
TEST(LogWriterBound, ALineLongerThanTheBoundGoesOutWhenNothingElseWaits) {
    const QByteArray longLine = lineOf('L', LogWriter::QueueBoundBytes + 1000);
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "behind a line not written" : "nothing else queued");
        QTemporaryDir dir;
        const QString path = dir.filePath("SerialLog.log");
        LogWriter& writer = idleWriter();
        {
            testsupport::HeldDisk held(dir.path());
            if (behind) {
                writer.append(path, "held\r\n");
                held.waitTillReached();
            }
            writer.append(path, longLine);
        }
        ASSERT_TRUE(writer.waitFor(writer.handedOn(), WriterLimitMs));
        const QList<QByteArray> lines = linesOf(path);
        const QList<QByteArray> expected =
            behind ? QList<QByteArray>{"held\r\n", OneLost} : QList<QByteArray>{longLine};
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype n = 0; n < lines.size(); ++n) {
            EXPECT_EQ(lines[n].size(), expected[n].size()) << "line " << n;
            EXPECT_TRUE(lines[n] == expected[n])
                << "line " << n << ": " << lines[n].left(80).toStdString();
        }
        EXPECT_EQ(writer.queuedBytes(), 0);
    }
}

// Lines lost while the disk hung (here one long line that did not fit beside those kept) are
// told as soon as the disk takes writes again, with nothing more handed on; a line handed on
// after them comes after the line that tells of them, even one handed on while the disk still
// hangs and that fits in the queue.
TEST(LogWriterBound, TheLostLinesAreToldOnceTheDiskTakesWritesBeforeAnyLineAfterThem) {
    constexpr int Kept = 4000, KeptSize = 1000;
    static_assert(Kept * KeptSize < LogWriter::QueueBoundBytes);
    const qsizetype room = LogWriter::QueueBoundBytes - Kept * KeptSize;
    const QByteArray after = "after\r\n";
    for (const bool handedOnAfter : {false, true}) {
        SCOPED_TRACE(handedOnAfter ? "a line handed on after them" : "nothing handed on after");
        QTemporaryDir dir;
        const QString path = dir.filePath("SerialLog.log");
        LogWriter& writer = idleWriter();
        QList<QByteArray> expected = {"held\r\n"};
        std::uint64_t kept = 0;
        {
            testsupport::HeldDisk held(dir.path());
            writer.append(path, expected.front());
            held.waitTillReached();
            for (int n = 0; n < Kept; ++n) {
                expected << lineOf(char('a' + n % 26), KeptSize);
                writer.append(path, expected.back());
            }
            kept = writer.handedOn();
            // Too long for the room left: lost, the held line and those kept still queued.
            writer.append(path, lineOf('X', room + 1));
            EXPECT_EQ(writer.queuedBytes(), expected.front().size() + Kept * KeptSize);
            if (handedOnAfter) writer.append(path, after);
        }
        expected << OneLost;
        if (handedOnAfter) {
            expected << after;
            ASSERT_TRUE(writer.waitFor(writer.handedOn(), WriterLimitMs));
        } else {
            // Waited for without handing on anything more (which would tell them itself): the
            // writer tells them on its own once the disk takes what was kept.
            ASSERT_TRUE(writer.waitFor(kept + 1, WriterLimitMs)) << "the lost lines never told";
        }
        const QList<QByteArray> lines = linesOf(path);
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype n = 0; n < lines.size(); ++n)
            ASSERT_TRUE(lines[n] == expected[n])
                << "line " << n << ": " << lines[n].left(80).toStdString();
    }
}
