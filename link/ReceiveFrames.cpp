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
    exchange_.noteHeard();
    if (!exchange_.running()) {
        // The rest of an exchange that has ended (cancelled, failed, a late duplicate) is
        // neither taken in nor answered, so it cannot revive the exchange.
        receiver_.drop(text);
    } else if (exchange_.cancelled()) {
        exchange_.setStatus(StatusCancelled);
        receiver_.reset();
    } else {
        receiver_.append(text);
        takeFrames();
    }
    if (infrared) raise([this] { emit StsIdle(); });
}

void uclVyif::takeFrames() {
    using Kind = FrameReceiver::Piece::Kind;
    while (exchange_.running()) {
        const FrameReceiver::Piece piece = receiver_.next(exchange_.retryCount() > 0);
        if (piece.kind == Kind::None) return;  // the rest is still to come
        if (piece.kind == Kind::Garbled) {
            // A line ended with no frame in it: the answer was garbled, ask again.
            if (!exchange_.countRetry()) {
                exchange_.setStatus(StatusFailed);
                break;
            }
            if (exchange_.retryCount() > 1) {
                const int16_t count = exchange_.retryCount();
                raise([this, count] { emit ConnectRetry(count); });
            }
            exchange_.resend();
            continue;
        }
        const QString& frame = piece.frame;
        switch (ParseResponse(frame)) {
            case Verdict::Accepted:
                receiver_.accepted(frame);
                if (frame.back() == EOT) {
                    exchange_.setStatus(StatusDone);
                    connect_.requestDone();
                } else
                    exchange_.send(BuildFrame(exchange_.ackPrefix() + ACK, ETB), true);
                break;
            case Verdict::Foreign:
                break;
            case Verdict::Fatal:
                exchange_.setStatus(StatusFailed);
                break;
            case Verdict::Refused:
                if (!exchange_.countRetry()) {
                    exchange_.setStatus(StatusFailed);
                } else {
                    if (exchange_.status() == StatusSingleRead || exchange_.status() == StatusWrite)
                        exchange_.resend();
                    else
                        exchange_.send(BuildFrame(exchange_.ackPrefix() + NAK, ETB), false);
                }
                break;
        }
    }
    // What follows the end of the exchange is not for it.
    receiver_.reset();
}

}  // namespace comm
