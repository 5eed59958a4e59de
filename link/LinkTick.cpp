// The link's 100 ms tick. Each tick moves the exchange's clock and the connect sequence on (a
// connect request, the wait for its answer, the reopening of the port, the pause before the next
// attempt at an instrument that does not identify itself), lets the exchange time out on a
// connected link, lets the port keeper probe and search, and keeps the infrared link alive. It
// never waits: it looks at the state and moves it on.
#include "link/uclVyif.h"
#include "runtime/RuntimeError.h"

namespace comm {

void uclVyif::tmrTimer_Timer() {
    const CountedScope handling(handlerDepth_);
    try {
        serial_.pollModemLines();
        exchange_.clockTick();
        connect_.tick();
        if (connect_.state() == LinkConnected) exchange_.timeOutTick();
        if (probing_) awaitProbe();
        tickPortKeeper();
        tickKeepAlive();
    } catch (const rt::RuntimeError& e) {
        qWarning("Link tick: %s", qPrintable(e.description()));
    }
}

void uclVyif::tickPortKeeper() {
    using Activity = PortKeeper::Activity;
    const Activity activity =
        connect_.state() == LinkNone ? Activity::Idle
        : connect_.state() == LinkConnected && !exchange_.running() && !RunDensty()
            ? Activity::Quiet
            : Activity::Busy;
    switch (keeper_.tick(activity)) {
        case PortKeeper::Request::StopConnecting:
            // The keeper gave the port up while the link still tried to connect on it.
            exchange_.setStatus(StatusNone);
            connect_.setState(LinkNone);
            exchange_.resetRetries();
            break;
        case PortKeeper::Request::Probe:
            probing_ = true;
            probeTicks_ = 0;
            statusBeforeProbe_ = exchange_.status();
            exchange_.setStatus(StatusSingleRead);
            exchange_.send(ConnectSequence::ConnectRequest(), true);
            break;
        case PortKeeper::Request::Nothing:
            break;
    }
}

void uclVyif::awaitProbe() {
    // An operation that sends its own request takes the link over: the probe is forgotten.
    if (!Connected() || exchange_.lastFrame() != ConnectSequence::ConnectRequest()) {
        probing_ = false;
    } else if (exchange_.status() == StatusDone) {
        probing_ = false;
        exchange_.setStatus(statusBeforeProbe_);
    } else if (exchange_.status() != StatusSingleRead ||
               ++probeTicks_ > PortKeeper::IntervalTicks) {
        // Not there any more, though the lines of its cradle stay on: as if it had been taken
        // away. The keeper then looks for it on the other adapters.
        probing_ = false;
        AddLog(QStringLiteral("<<< The instrument no longer answers on this port >>>"));
        exchange_.setStatus(StatusNone);
        connect_.setState(LinkNone);
        exchange_.resetRetries();
        raise([this] { emit CommLost(); });
    }
}

void uclVyif::tickKeepAlive() {
    if (keepAliveCountdown_ > 0) {
        --keepAliveCountdown_;
    } else {
        infrared_.keepAlive();
        keepAliveCountdown_ = KeepAliveTicks;
    }
}

}  // namespace comm
