// Receiving: text cut into frames while an exchange waits, and each frame's answer routed by its
// key.
#include "link/FrameIntake.h"

#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace comm {

FrameIntake::FrameIntake(Exchange& exchange, Takers takers, Events events)
    : exchange_(exchange),
      takers_(takers),
      events_(std::move(events)),
      receiver_({[this](const QString& line) { events_.log(line); }}) {}

void FrameIntake::receive(const QString& text, bool infrared) {
    events_.transmitting();
    AnswerSeen = true;
    exchange_.noteHeard();
    if (!exchange_.running()) {
        // The rest of an exchange that has ended (cancelled, failed, a late duplicate) is
        // neither taken in nor answered, so it cannot revive the exchange.
        receiver_.drop(text);
    } else if (exchange_.cancelled()) {
        exchange_.setStatus(Exchange::StatusCancelled);
        receiver_.reset();
    } else {
        receiver_.append(text);
        takeFrames();
    }
    if (infrared) events_.idle();
}

void FrameIntake::takeFrames() {
    using Kind = FrameReceiver::Piece::Kind;
    while (exchange_.running()) {
        const FrameReceiver::Piece piece = receiver_.next(exchange_.retryCount() > 0);
        if (piece.kind == Kind::None) return;  // the rest is still to come
        if (piece.kind == Kind::Garbled) {
            // A line ended with no frame in it: the answer was garbled, ask again.
            if (!exchange_.countRetry()) {
                exchange_.setStatus(Exchange::StatusFailed);
                break;
            }
            if (exchange_.retryCount() > 1) events_.retrying(exchange_.retryCount());
            exchange_.resend();
            continue;
        }
        const QString& frame = piece.frame;
        switch (respond(frame)) {
            case Verdict::Accepted:
                receiver_.accepted(frame);
                if (frame.back() == EOT) {
                    exchange_.setStatus(Exchange::StatusDone);
                    takers_.connect.requestDone();
                } else
                    exchange_.send(BuildFrame(exchange_.ackPrefix() + ACK, ETB), true);
                break;
            case Verdict::Foreign:
                break;
            case Verdict::Fatal:
                exchange_.setStatus(Exchange::StatusFailed);
                break;
            case Verdict::Refused:
                if (!exchange_.countRetry()) {
                    exchange_.setStatus(Exchange::StatusFailed);
                } else {
                    if (exchange_.status() == Exchange::StatusSingleRead ||
                        exchange_.status() == Exchange::StatusWrite)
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

FrameIntake::Verdict FrameIntake::respond(const QString& frame) {
    const FrameReceiver::Answer answer =
        receiver_.open(frame, exchange_.lastFrame(), takers_.connect.asking());
    if (answer.verdict != Verdict::Accepted) return answer.verdict;
    try {
        return route(answer) ? Verdict::Accepted : Verdict::Refused;
    } catch (const RomDumpList::FileError& e) {
        takers_.dump.fail(e);
        events_.log(QStringLiteral("<<< %1 >>>").arg(e.description()));
        return Verdict::Fatal;
    } catch (const rt::RuntimeError& e) {
        // Nothing thrown while an answer is taken in leaves the receive path: the answer is
        // refused and asked for again.
        events_.log(QStringLiteral("<<< %1 >>>").arg(e.description()));
        return Verdict::Refused;
    }
}

bool FrameIntake::route(const FrameReceiver::Answer& answer) {
    const QString& key = answer.key;
    if (const AnswerKey* row = FindAnswerKey(key)) {
        switch (row->kind) {
            case AnswerKind::Connect:
                return takers_.connect.connectAnswered(answer.frame);
            case AnswerKind::Identity:
                if (takers_.connect.asking()) {
                    takers_.connect.identityAnswered(rt::Trim(answer.field(0)));
                    return true;
                }
                break;
            case AnswerKind::Taken:
                return true;
            case AnswerKind::Block:
                return takers_.blocks.take(*row, answer);
            case AnswerKind::Dump:
                return takers_.dump.take(answer);
            case AnswerKind::Setting:
                break;
        }
    }
    if (key.endsWith(QLatin1String(",R"))) return takers_.settings.read(key, answer);
    if (const std::optional<bool> polled = takers_.services.answer(key, answer)) return *polled;
    return takers_.settings.written(key, answer, exchange_.lastFrame());
}

}  // namespace comm
