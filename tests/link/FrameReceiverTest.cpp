#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "link/Frame.h"
#include "link/FrameReceiver.h"

using comm::BuildFrame;
using comm::FrameReceiver;
using comm::NameControlChars;

namespace {

// What happens to the receiver, one step of a case at a time.
enum class Step {
    Send,     // a new request goes out
    Resend,   // the request goes out again (a garbled or refused answer)
    ReAsk,    // the request is asked for again after a time-out
    Ack,      // the block taken in is acknowledged (a new request that ends with ETB)
    Receive,  // text comes for the request that waits
    Drop,     // text comes that no request waits for
};

const QString Request = BuildFrame("DR,R,", comm::EOT);
const QString Block1 = BuildFrame("DR,R,H0,line1", comm::ETB);
const QString Block2 = BuildFrame("DR,R,H1,line2", comm::EOT);

// The log line of text read.
QString read(const QString& text) {
    return "R : " + NameControlChars(text);
}
QString frame(const QString& text) {
    return "frame " + NameControlChars(text);
}

// Runs the steps as the link would: every frame given out is taken in, a garbled answer is
// asked for again. What comes out, in order: the log lines, "frame …" for each frame given
// out, "garbled" for a line with no frame in it.
QStringList run(const std::vector<std::pair<Step, QString>>& steps) {
    QStringList out;
    FrameReceiver receiver({[&out](const QString& line) { out << line; }});
    bool resent = false;
    for (const auto& [step, text] : steps) {
        switch (step) {
            case Step::Send:
            case Step::Resend:
                resent = step == Step::Resend;
                receiver.sent(Request, step == Step::Send);
                break;
            case Step::ReAsk:
                receiver.reasked();
                break;
            case Step::Ack:
                receiver.sent(BuildFrame(QStringLiteral("DR,R,") + comm::ACK, comm::ETB), true);
                break;
            case Step::Drop:
                receiver.drop(text);
                break;
            case Step::Receive:
                receiver.append(text);
                for (;;) {
                    const FrameReceiver::Piece piece = receiver.next(resent);
                    if (piece.kind == FrameReceiver::Piece::Kind::None) break;
                    if (piece.kind == FrameReceiver::Piece::Kind::Garbled) {
                        out << "garbled";
                        resent = true;
                        receiver.sent(Request, false);
                        continue;
                    }
                    out << frame(piece.frame);
                    receiver.accepted(piece.frame);
                }
                break;
        }
    }
    return out;
}

struct CuttingCase {
    const char* name;
    std::vector<std::pair<Step, QString>> steps;
    QStringList out;
};

}  // namespace

// Received text, however it is cut into pieces, gives each whole frame once; what is not a frame
// of the answer waited for (the rest of a frame whose start a send threw away, a second copy of
// a block, text with no frame start, text no request waits for) is logged and skipped.
TEST(FrameReceiver, CutsTheReceivedTextIntoFramesAndSkipsWhatIsNoAnswer) {
    const QString noise(FrameReceiver::MaxUnframedText + 1, QLatin1Char('x'));
    const QString withCr = BuildFrame("UG,R,1\r2", comm::EOT);
    const CuttingCase cases[] = {
        {"a whole frame",
         {{Step::Send, {}}, {Step::Receive, Block2}},
         {read(Block2), frame(Block2)}},
        {"a frame in three pieces, a CR inside it",
         {{Step::Send, {}},
          {Step::Receive, withCr.left(5)},
          {Step::Receive, withCr.mid(5, 6)},
          {Step::Receive, withCr.mid(11)}},
         {read(withCr), frame(withCr)}},
        {"two frames in one piece",
         {{Step::Send, {}}, {Step::Receive, Block1 + Block2}},
         {read(Block1), frame(Block1), read(Block2), frame(Block2)}},
        {"a line that ends before any frame start is garbled",
         {{Step::Send, {}}, {Step::Receive, "junk\r"}, {Step::Receive, Block2}},
         {"garbled", read(Block2), frame(Block2)}},
        {"the end of a frame that never had a start",
         {{Step::Send, {}}, {Step::Receive, Block2.mid(1)}, {Step::Receive, Block2}},
         {read(Block2.mid(1)), "<<< The end of a frame without its beginning: dropped >>>",
          read(Block2), frame(Block2)}},
        {"the rest of a frame whose start a new request threw away",
         {{Step::Send, {}},
          {Step::Receive, Block2.left(8)},
          {Step::Send, {}},
          {Step::Receive, Block2.mid(8) + Block2}},
         {read(Block2.mid(8)), "<<< The rest of an answer whose beginning was dropped: dropped >>>",
          read(Block2), frame(Block2)}},
        {"the rest of a frame whose start the same request sent again threw away",
         {{Step::Send, {}},
          {Step::Receive, Block2.left(8)},
          {Step::Resend, {}},
          {Step::Receive, Block2.mid(8)}},
         {read(Block2.mid(8)), "<<< The rest of an answer already asked for again: dropped >>>"}},
        {"such a rest in pieces is skipped up to the next frame start, not garbled",
         {{Step::Send, {}},
          {Step::Receive, Block2.left(8)},
          {Step::Send, {}},
          {Step::Receive, "abc\r"},
          {Step::Receive, "def\r"},
          {Step::Receive, Block2}},
         {read("abc\r"), read("def\r"), read(Block2), frame(Block2)}},
        {"a block asked for again after a time-out, then received late and as asked",
         {{Step::Send, {}},
          {Step::ReAsk, {}},
          {Step::Receive, Block1},
          {Step::Ack, {}},
          {Step::Receive, Block1 + Block2}},
         {read(Block1), frame(Block1), read(Block1), "<<< A block received twice: taken once >>>",
          read(Block2), frame(Block2)}},
        {"a block taken in without a time-out is no repeat when it comes again",
         {{Step::Send, {}}, {Step::Receive, Block1}, {Step::Ack, {}}, {Step::Receive, Block1}},
         {read(Block1), frame(Block1), read(Block1), frame(Block1)}},
        {"text with no frame start beyond the limit is dropped before the next frame",
         {{Step::Send, {}}, {Step::Receive, noise}, {Step::Receive, Block2}},
         {read(Block2), frame(Block2)}},
        {"text no request waits for is logged once a send",
         {{Step::Drop, Block2},
          {Step::Drop, Block2},
          {Step::Send, {}},
          {Step::Drop, "abc"},
          {Step::Receive, Block2}},
         {read(Block2), "<<< No request waiting: received data dropped >>>", read("abc"),
          "<<< No request waiting: received data dropped >>>", read(Block2), frame(Block2)}},
    };
    for (const CuttingCase& c : cases)
        EXPECT_EQ(run(c.steps), c.out) << c.name;
}

namespace {

struct EnvelopeCase {
    const char* name;
    QString frame;
    bool bareAnswer;
    FrameReceiver::Verdict verdict;
    QString key;
    QStringList fields;
    QChar resultChar;
    QStringList log;
};

QString withSum(const QString& frame, const char* sum) {
    return frame.left(frame.size() - 3) + sum + frame.back();
}

}  // namespace

// A frame is taken in only when its checksum and length hold and it answers the request that
// waits; its data then comes out split into fields.
TEST(FrameReceiver, OpensTheEnvelopeOfAFrameAgainstTheRequestThatWaits) {
    using V = FrameReceiver::Verdict;
    const QString block = BuildFrame("DR,R,H0,a,b", comm::EOT);
    const QString bare = BuildFrame("DR,R,", comm::EOT);
    const EnvelopeCase cases[] = {
        {"a sound answer", block, false, V::Accepted, "DR,R", {"H0", "a", "b"}, 'H', {}},
        {"its CRs separate fields",
         BuildFrame("DR,R,1\r2", comm::EOT),
         false,
         V::Accepted,
         "DR,R",
         {"1", "2"},
         '1',
         {}},
        {"the character after the key",
         BuildFrame(QStringLiteral("DR,R,") + comm::NAK, comm::EOT),
         false,
         V::Accepted,
         "DR,R",
         {},
         comm::NAK,
         {}},
        {"a wrong checksum",
         withSum(block, "00"),
         false,
         V::Refused,
         {},
         {},
         {},
         {"<<< Check SUM error >>>"}},
        {"a checksum that is no number",
         withSum(block, "G1"),
         false,
         V::Refused,
         {},
         {},
         {},
         {"<<< Check SUM error >>>"}},
        {"too short for a checksum",
         "\x04",
         false,
         V::Refused,
         {},
         {},
         {},
         {"<<< Check SUM error >>>"}},
        {"the key alone", bare, false, V::Refused, {}, {}, {}, {"<<< Format error >>>"}},
        {"the key alone as the whole of an answer",
         bare,
         true,
         V::Accepted,
         "DR,R",
         {},
         '\x03',
         {}},
        {"the answer to another request",
         BuildFrame("DN,R,1,2", comm::EOT),
         false,
         V::Foreign,
         "DN,R",
         {},
         '1',
         {"<<< Answer DN,R is not for the request DR,R: ignored >>>"}},
    };
    for (const EnvelopeCase& c : cases) {
        QStringList log;
        const FrameReceiver receiver({[&log](const QString& line) { log << line; }});
        const FrameReceiver::Answer answer = receiver.open(c.frame, Request, c.bareAnswer);
        EXPECT_EQ(answer.verdict, c.verdict) << c.name;
        EXPECT_EQ(answer.key, c.key) << c.name;
        EXPECT_EQ(answer.fields, c.fields) << c.name;
        EXPECT_EQ(answer.resultChar, c.resultChar) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}
