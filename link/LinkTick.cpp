// The link's 100 ms tick. Each tick moves the connect sequence on (a connect request, the wait
// for its answer, the reopening of the port, the pause before the next attempt at an instrument
// that does not identify itself), asks again for an answer that is late and fails the exchange
// once the retries are spent, lets the port keeper probe and search, and keeps the infrared link
// alive. It never waits: it looks at the state and moves it on.
#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace comm {

namespace {

// The request that connects the instrument; the keeper's probe sends it again.
QString connectRequest() {
    return BuildFrame(keys::Connect.request(), EOT);
}

// Ticks the connect request waits for its answer before the port is opened again.
constexpr int ConnectAnswerTicks = 10;

}  // namespace

void uclVyif::tmrTimer_Timer() {
    const CountedScope handling(handlerDepth_);
    try {
        serial_.pollModemLines();
        ++tickCount_;
        ++tickTotal_;
        tickConnect();
        if (linkState_ == LinkConnected) tickRequestTimeOut();
        if (probing_) awaitProbe();
        tickPortKeeper();
        tickKeepAlive();
    } catch (const rt::RuntimeError& e) {
        qWarning("Link tick: %s", qPrintable(e.description()));
    }
}

void uclVyif::tickConnect() {
    if (linkState_ == LinkConnecting && status_ != StatusSingleRead &&
        identify_ == Identify::Asked) {
        // The serial number's answer could not be read, however often it was asked for.
        identificationFailed();
    } else if (linkState_ == LinkConnecting && status_ != StatusSingleRead) {
        // An instrument that does not identify itself waits for its next attempt.
        if (tickTotal_ < nextAttemptTick_) return;
        AddLog(platform::LoadResText(TextConnectStarted));
        if (retryCount_ >= retry_) {
            status_ = StatusNone;
            linkState_ = LinkNone;
            // Told once while nothing changes: the search tries the port again later.
            if (keeper_.noResponseIsNews()) {
                const QString text = platform::LoadResText(TextNoResponse);
                raise([this, text] { emit AlarmMessage(text); });
            }
        } else {
            ++retryCount_;
            if (retryCount_ % 5 == 0) {
                const int16_t count = static_cast<int16_t>(retryCount_ / 5);
                raise([this, count] { emit ConnectRetry(count); });
            }
            status_ = StatusSingleRead;
            identify_ = Identify::None;
            attemptStartTick_ = tickTotal_;
            DataSend(connectRequest(), false);
        }
        tickCount_ = 0;
    } else if (linkState_ == LinkConnecting && status_ == StatusSingleRead) {
        if (tickCount_ <= ConnectAnswerTicks) return;
        if (identify_ == Identify::Asked) {
            identificationFailed();
        } else {
            status_ = StatusNone;
            identify_ = Identify::None;
            closeForReopen();
        }
    } else if (linkState_ == LinkReopen) {
        status_ = StatusNone;
        tickCount_ = 0;
        // The adapter may have gone while the port was closed.
        if (keeper_.reopen()) {
            linkState_ = LinkConnecting;
        } else {
            serialPortLost();
            keeper_.gone(keeper_.lastOpenError());
        }
    }
}

void uclVyif::closeForReopen() {
    if (!infrared_.ownLinkActive()) {
        if (serial_.portOpen()) serial_.close();
        linkState_ = LinkReopen;
    }
    tickCount_ = 0;
}

void uclVyif::tickRequestTimeOut() {
    if (timeoutCountdown_ > 0) {
        --timeoutCountdown_;
    } else if (retryCount_ < retry_) {
        ++retryCount_;
        // The answer may still come: it and the one asked for now may both arrive.
        if (exchangeRunning()) receiver_.reasked();
        if (status_ == StatusMultiRead) {
            if (lastFrame_.endsWith(EOT))
                DataSend(lastFrame_, false);
            else
                DataSend(BuildFrame(rt::Mid(lastFrame_, 6, 5) + NAK, ETB), false);
        } else if (status_ == StatusSingleRead || status_ == StatusWrite) {
            DataSend(lastFrame_, false);
        }
    } else if (status_ == StatusCancelled) {
        status_ = StatusIdle;
    } else if (status_ != StatusDone && status_ != StatusIdle) {
        status_ = StatusFailed;
        AnswerSeen = false;
    }
}

void uclVyif::tickPortKeeper() {
    using Activity = PortKeeper::Activity;
    const Activity activity = linkState_ == LinkNone ? Activity::Idle
                              : linkState_ == LinkConnected && !exchangeRunning() && !RunDensty()
                                  ? Activity::Quiet
                                  : Activity::Busy;
    switch (keeper_.tick(activity)) {
        case PortKeeper::Request::StopConnecting:
            // The keeper gave the port up while the link still tried to connect on it.
            status_ = StatusNone;
            linkState_ = LinkNone;
            retryCount_ = 0;
            break;
        case PortKeeper::Request::Probe:
            probing_ = true;
            probeTicks_ = 0;
            statusBeforeProbe_ = status_;
            status_ = StatusSingleRead;
            DataSend(connectRequest(), true);
            break;
        case PortKeeper::Request::Nothing:
            break;
    }
}

void uclVyif::awaitProbe() {
    // An operation that sends its own request takes the link over: the probe is forgotten.
    if (!Connected() || lastFrame_ != connectRequest()) {
        probing_ = false;
    } else if (status_ == StatusDone) {
        probing_ = false;
        status_ = statusBeforeProbe_;
    } else if (status_ != StatusSingleRead || ++probeTicks_ > PortKeeper::IntervalTicks) {
        // Not there any more, though the lines of its cradle stay on: as if it had been taken
        // away. The keeper then looks for it on the other adapters.
        probing_ = false;
        AddLog(QStringLiteral("<<< The instrument no longer answers on this port >>>"));
        status_ = StatusNone;
        linkState_ = LinkNone;
        retryCount_ = 0;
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
