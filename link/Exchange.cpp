// The link's one request at a time: sent, its time-out armed, asked for again while retries are
// left, waited for through the event pump, and the polls that confirm a service.
#include "link/Exchange.h"

#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/LinkTexts.h"
#include "runtime/Strings.h"

namespace comm {

Exchange::Exchange(Events events) : events_(std::move(events)) {}

bool Exchange::countRetry() {
    if (retryCount_ >= retry_) return false;
    ++retryCount_;
    return true;
}

void Exchange::send(const QString& frame, bool first) {
    events_.transmit(frame, first);
    ++framesSent_;
    AnswerSeen = false;
    lastFrame_ = frame;
    timeoutCountdown_ = timeoutTicks_;
    if (first) retryCount_ = 0;
    events_.log(platform::LoadResText(TextWrite, {NameControlChars(frame)}));
}

QString Exchange::ackPrefix() const {
    return rt::Mid(lastFrame_, 6,
                   lastFrame_.contains(QLatin1String(keys::History.command)) ? 7 : 5);
}

int32_t Exchange::sendAndWait(const QString& body, int32_t waiting,
                              const std::function<void()>& each) {
    status_ = waiting;
    const int64_t heardBefore = heard_;
    send(BuildFrame(body, EOT), true);
    await(waiting, each);
    lastAnswered_ = heard_ > heardBefore;
    return status_;
}

int32_t Exchange::askOnce(const QString& body, int32_t waiting) {
    once_ = true;
    const auto asked = qScopeGuard([this] { once_ = false; });
    return sendAndWait(body, waiting);
}

int32_t Exchange::write(const QString& body) {
    if (!events_.ready()) return status_;
    ++writesSent_;
    journal_.sent(body);
    sendAndWait(body, StatusWrite);
    journal_.answered(status_ == StatusDone);
    return status_;
}

void Exchange::await(int32_t waiting, const std::function<void()>& each) {
    const int64_t connection = events_.connection();
    const auto lost = [this, connection] {
        const int64_t now = events_.connection();
        return now < 0 || now != connection;
    };
    pump_->waitWhile([&] {
        if (each) each();
        return status_ == waiting && !cancel_ && !lost();
    });
    // A lost connection fails the exchange whatever came before it in the same pass of events:
    // the operation cannot know what the instrument did.
    if (lost())
        status_ = StatusFailed;
    else if (status_ == waiting)
        status_ = StatusCancelled;
    // Cancel stays set: the caller reads it to tell a cancel from a failure, and the next
    // operation lowers it when it starts.
}

void Exchange::pause(int ticks) {
    const int64_t until = ticks_ + ticks;
    pump_->waitWhile(
        [this, until] { return ticks_ < until && !cancel_ && events_.connection() >= 0; });
}

bool Exchange::confirm(const QString& body, const std::function<bool()>& done) {
    const int64_t ceiling = ticks_ + PollCeilingTicks;
    for (bool first = true;; first = false) {
        if (!first) pause(PollPauseTicks);
        if (cancel_) {
            status_ = StatusCancelled;
            cancel_ = false;
            return false;
        }
        if (ticks_ > ceiling) {
            events_.log(platform::LoadResText(TextNotFinishedInTime, {NowText()}));
            status_ = StatusFailed;
            return false;
        }
        if (write(body) != StatusDone) return false;
        if (done()) return true;
    }
}

void Exchange::timeOutTick() {
    if (timeoutCountdown_ > 0) {
        --timeoutCountdown_;
    } else if (once_ && running()) {
        status_ = StatusFailed;
        AnswerSeen = false;
    } else if (countRetry()) {
        // The answer may still come: it and the one asked for now may both arrive.
        if (running()) events_.reasked();
        if (status_ == StatusMultiRead) {
            if (lastFrame_.endsWith(EOT))
                resend();
            else
                send(BuildFrame(rt::Mid(lastFrame_, 6, 5) + NAK, ETB), false);
        } else if (status_ == StatusSingleRead || status_ == StatusWrite) {
            resend();
        }
    } else if (status_ == StatusCancelled) {
        status_ = StatusIdle;
    } else if (status_ != StatusDone && status_ != StatusIdle) {
        status_ = StatusFailed;
        AnswerSeen = false;
    }
}

}  // namespace comm
