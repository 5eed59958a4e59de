#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>
#include <vector>

namespace comm {

// Owns the text received for the request that waits, and cuts it into frames:
// - a frame runs from its STX to its ETB or EOT, however the text is cut into pieces on the way;
// - a line that ends (CR) before any frame start is a garbled answer: the link asks again;
// - a send empties the buffer. The end of a frame whose start it threw away is logged and
//   skipped (no answer can be read from it), and so is such a rest that comes in pieces;
// - a block taken in after its request was asked for again (it was late) may come twice: the
//   copy is logged and skipped, in that exchange or the next;
// - text with no frame start is kept only up to MaxUnframedText: it can never become a frame;
// - text that no request waits for is dropped, logged once a send.
// It also opens a frame's envelope: its checksum and length checked and its answer key held
// against the request that waits.
class FrameReceiver {
  public:
    // What the receiver tells its link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
    };
    // What became of one received frame.
    enum class Verdict {
        Accepted,  // taken in: the exchange goes on (ACK) or is done (last block)
        Refused,   // garbled or wrong: asked for again
        Foreign,   // sound, but the answer to another request (a late duplicate): ignored
        Fatal,     // cannot be taken in on this side (the list file failed): the read ends
    };
    // What the received text gives next.
    struct Piece {
        enum class Kind {
            None,     // nothing more until more text comes
            Frame,    // a whole frame, to be answered
            Garbled,  // a line ended with no frame in it: ask again
        };
        Kind kind = Kind::None;
        QString frame;
    };
    // A frame's envelope opened. Accepted: sound and for the request that waits, with its
    // answer key ("DR,R"), the frame with its CRs made field separators, the character after
    // the key and the data fields. Refused: a bad checksum or length. Foreign: for another
    // request.
    struct Answer {
        Verdict verdict = Verdict::Refused;
        QString key;
        QString frame;
        QChar resultChar;
        QStringList fields;

        // Field i of the data; "" beyond the fields of this answer, so that a short answer
        // never picks up a field of an earlier, longer one.
        QString field(int i) const { return fields.value(i); }
        int fieldCount() const { return static_cast<int>(fields.size()); }
    };
    // Text with no frame start in it is kept only up to this length.
    static constexpr qsizetype MaxUnframedText = 4096;

    explicit FrameReceiver(Events events) : events_(std::move(events)) {}

    // Text received for the request that waits.
    void append(const QString& text);
    // The next piece of the text received. `resent`: the request that waits was sent again
    // (which tells what a rest of a frame is, in the log).
    Piece next(bool resent);
    // Text that no request waits for.
    void drop(const QString& text);
    // Empties the buffer (noting a frame start cut off from its end).
    void reset();
    // A frame went out: the buffer is emptied. A new request (`newRequest`) that ends with EOT
    // starts a new exchange: the copies still expected of the last one's blocks may come
    // during it, and are not its answer; after it they are no longer expected.
    void sent(const QString& frame, bool newRequest);
    // The request that waits was asked for again after a time-out: its answer may come twice.
    void reasked() { ++reasked_; }
    // `frame` was taken in: after a time-out's request its copy may still come.
    void accepted(const QString& frame);
    // The line is gone: nothing more comes, no rest of a frame either.
    void lineGone();
    // Opens the envelope of `frame` against `request`, the frame that waits for its answer. A
    // frame of the key and its comma alone is whole only as a `bareAnswer`.
    Answer open(QString frame, const QString& request, bool bareAnswer) const;

  private:
    // The position of the next ETB or EOT from where the last scan stopped, or -1; notes the
    // first CR and STX of the frame being gathered on the way.
    qsizetype scanToTerminator();
    // Text thrown away unread: when it ends inside a frame, the rest of that frame, still to
    // come, is a leftover to drop.
    void noteDiscarded(QStringView text);
    // The serial log's line for the end of a frame whose start was not received: what it is.
    QString startlessFrameText(bool resent) const;
    // Whether `frame` is a second copy of a block taken in after it was asked for again.
    bool takeRepeat(const QString& frame);
    void log(const QString& line) const;

    Events events_;
    // Received text: [frameStart_, size) is not cut into frames yet; [frameStart_, scanPos_)
    // has been searched for terminators, with its first CR and STX at firstCr_ and firstStx_
    // (-1 when none). The consumed front is dropped as more text comes.
    QString buffer_;
    qsizetype frameStart_ = 0, scanPos_ = 0, firstCr_ = -1, firstStx_ = -1;
    bool dropLogged_ = false;  // one log line for the text dropped since the last send
    // Times the block or answer waited for has been asked for again after a time-out; and the
    // blocks taken in after such a request with the copies still to come.
    int reasked_ = 0;
    std::vector<std::pair<QString, int>> repeats_;
    // Those of the exchange before the one running.
    std::vector<std::pair<QString, int>> earlierRepeats_;
    // Text with no frame start up to its end is the rest of a frame whose start was discarded.
    bool restPending_ = false;
};

}  // namespace comm
