// The live readings: one poll at a time on their own one-second clock.
#include "link/LiveReadings.h"

#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"

namespace comm {

LiveReadings::LiveReadings(Exchange& exchange, Events events)
    : exchange_(exchange), events_(std::move(events)) {
    // Each timeout only hands the second on through events_.second; poll() is not called by the
    // timer itself.
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { events_.second(); });
}

void LiveReadings::setRunning(bool run) {
    if (run == running()) return;
    if (run) {
        timer_.start();
        events_.restartWait();
    } else {
        // The pump runs until the poll that is out no longer waits, so stopping never cuts its
        // wait short; inFlight_ is lowered afterwards so that a later start cannot take an old
        // request for its own.
        exchange_.pump().waitWhile([this] { return pollOut(); });
        timer_.stop();
        inFlight_ = false;
    }
}

bool LiveReadings::pollOut() const {
    return inFlight_ && exchange_.status() == Exchange::StatusSingleRead &&
           exchange_.lastFrame() == pollFrame_;
}

void LiveReadings::poll() {
    try {
        // Still waiting when the next second comes: setting the status to idle ends only this
        // poll's wait, and no new poll goes out before the following second.
        if (pollOut()) {
            events_.log(platform::LoadResText(TextLiveReadingTimeOut, {NowText()}));
            exchange_.setStatus(Exchange::StatusIdle);
            inFlight_ = false;
            return;
        }
        inFlight_ = false;
        // Another request that waits holds the status at neither idle nor done, so the poll is not
        // sent over it.
        if (events_.connected() && (exchange_.status() == Exchange::StatusIdle ||
                                    exchange_.status() == Exchange::StatusDone)) {
            exchange_.setStatus(Exchange::StatusSingleRead);
            exchange_.resetRetries();
            inFlight_ = true;
            // Kept as sent, so pollOut() can tell this request from any sent after it.
            pollFrame_ = BuildFrame(keys::LiveReadings.request(), EOT);
            exchange_.send(pollFrame_, false);
        }
    } catch (const rt::RuntimeError& e) {
        qWarning("Live readings: %s", qPrintable(e.description()));
    }
}

}  // namespace comm
