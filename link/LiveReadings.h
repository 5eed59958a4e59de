#pragma once

#include <QString>
#include <QTimer>
#include <functional>

#include "link/Exchange.h"

namespace comm {

// Owns the live readings' clock and whether their poll waits for its answer. While they run,
// the instrument is asked for its readings once a second, only while connected and while no
// other request waits for its answer; a poll that is not answered by the next second is logged
// and given up, and only the poll's own request can time out so, never a connect attempt or a
// read of an operation. Stopping them waits for the poll that is out.
class LiveReadings {
  public:
    // What the readings ask of their link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        std::function<bool()> connected;               // an instrument is connected
        std::function<void()> restartWait;             // the connect wait counts from now
        std::function<void()> second;                  // the clock's second: the link polls
    };

    LiveReadings(Exchange& exchange, Events events);

    bool running() const { return timer_.isActive(); }
    void setRunning(bool run);
    // One second: the answer of the last poll is given up, or the next one goes out.
    void poll();

  private:
    // The last poll waits for its answer: the request that waits is still its own.
    bool pollOut() const;

    Exchange& exchange_;
    Events events_;
    QTimer timer_;
    bool inFlight_ = false;
    // The poll's request as it went out: a request sent since is another's, whose wait the
    // poll's time-out must not end.
    QString pollFrame_;
};

}  // namespace comm
