// Receiving: received text is taken in only while an exchange waits for it, cut into frames by
// the frame receiver, and each frame answered once (acknowledged, asked for again, or ignored
// as the answer to another request). Text no request waits for is dropped, and so is what
// follows the end of an exchange.
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/uclVyif.h"
#include "runtime/Strings.h"

namespace comm {

void uclVyif::receive(const QString& text, bool infrared) {
    raise([this] { emit StsTransmit(); });
    AnswerSeen = true;
    if (!exchangeRunning()) {
        // The rest of an exchange that has ended (cancelled, failed, a late duplicate) is
        // neither taken in nor answered, so it cannot revive the exchange.
        receiver_.drop(text);
    } else if (cancel_) {
        status_ = StatusCancelled;
        receiver_.reset();
    } else {
        receiver_.append(text);
        takeFrames();
    }
    if (infrared) raise([this] { emit StsIdle(); });
}

QString uclVyif::ackPrefix() const {
    return rt::Mid(lastFrame_, 6,
                   lastFrame_.contains(QLatin1String(keys::History.command)) ? 7 : 5);
}

void uclVyif::takeFrames() {
    using Kind = FrameReceiver::Piece::Kind;
    while (exchangeRunning()) {
        const FrameReceiver::Piece piece = receiver_.next(retryCount_ > 0);
        if (piece.kind == Kind::None) return;  // the rest is still to come
        if (piece.kind == Kind::Garbled) {
            // A line ended with no frame in it: the answer was garbled, ask again.
            if (retryCount_ >= retry_) {
                status_ = StatusFailed;
                break;
            }
            ++retryCount_;
            if (retryCount_ > 1) {
                const int16_t count = retryCount_;
                raise([this, count] { emit ConnectRetry(count); });
            }
            DataSend(lastFrame_, false);
            continue;
        }
        const QString& frame = piece.frame;
        switch (ParseResponse(frame)) {
            case Verdict::Accepted:
                receiver_.accepted(frame);
                if (frame.back() == EOT) {
                    status_ = StatusDone;
                    advanceConnect();
                } else
                    DataSend(BuildFrame(ackPrefix() + ACK, ETB), true);
                break;
            case Verdict::Foreign:
                break;
            case Verdict::Fatal:
                status_ = StatusFailed;
                break;
            case Verdict::Refused:
                if (retryCount_ >= retry_) {
                    status_ = StatusFailed;
                } else {
                    ++retryCount_;
                    if (status_ == StatusSingleRead || status_ == StatusWrite)
                        DataSend(lastFrame_, false);
                    else
                        DataSend(BuildFrame(ackPrefix() + NAK, ETB), false);
                }
                break;
        }
    }
    // What follows the end of the exchange is not for it.
    receiver_.reset();
}

}  // namespace comm
