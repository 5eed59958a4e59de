// The link's 100 ms tick. Each tick moves the exchange's clock and the connect sequence on (a
// connect request, the wait for its answer, the reopening of the port, the pause before the next
// attempt at an instrument that does not identify itself), lets the exchange time out on a
// connected link, lets the port keeper probe and search, and keeps the infrared link alive. It
// never waits: it looks at the state and moves it on.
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
        exchange_.clockTick();
        tickConnect();
        if (linkState_ == LinkConnected) exchange_.timeOutTick();
        if (probing_) awaitProbe();
        tickPortKeeper();
        tickKeepAlive();
    } catch (const rt::RuntimeError& e) {
        qWarning("Link tick: %s", qPrintable(e.description()));
    }
}

void uclVyif::tickConnect() {
    if (linkState_ == LinkConnecting && exchange_.status() != StatusSingleRead &&
        identify_ == Identify::Asked) {
        // The serial number's answer could not be read, however often it was asked for.
        identificationFailed();
    } else if (linkState_ == LinkConnecting && exchange_.status() != StatusSingleRead) {
        // An instrument that does not identify itself waits for its next attempt.
        if (exchange_.ticks() < nextAttemptTick_) return;
        AddLog(platform::LoadResText(TextConnectStarted));
        if (!exchange_.countRetry()) {
            exchange_.setStatus(StatusNone);
            linkState_ = LinkNone;
            // Told once while nothing changes: the search tries the port again later.
            if (keeper_.noResponseIsNews()) {
                const QString text = platform::LoadResText(TextNoResponse);
                raise([this, text] { emit AlarmMessage(text); });
            }
        } else {
            if (exchange_.retryCount() % 5 == 0) {
                const int16_t count = static_cast<int16_t>(exchange_.retryCount() / 5);
                raise([this, count] { emit ConnectRetry(count); });
            }
            exchange_.setStatus(StatusSingleRead);
            identify_ = Identify::None;
            attemptStartTick_ = exchange_.ticks();
            exchange_.send(connectRequest(), false);
        }
        tickCount_ = 0;
    } else if (linkState_ == LinkConnecting && exchange_.status() == StatusSingleRead) {
        if (tickCount_ <= ConnectAnswerTicks) return;
        if (identify_ == Identify::Asked) {
            identificationFailed();
        } else {
            exchange_.setStatus(StatusNone);
            identify_ = Identify::None;
            closeForReopen();
        }
    } else if (linkState_ == LinkReopen) {
        exchange_.setStatus(StatusNone);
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

void uclVyif::tickPortKeeper() {
    using Activity = PortKeeper::Activity;
    const Activity activity = linkState_ == LinkNone ? Activity::Idle
                              : linkState_ == LinkConnected && !exchange_.running() && !RunDensty()
                                  ? Activity::Quiet
                                  : Activity::Busy;
    switch (keeper_.tick(activity)) {
        case PortKeeper::Request::StopConnecting:
            // The keeper gave the port up while the link still tried to connect on it.
            exchange_.setStatus(StatusNone);
            linkState_ = LinkNone;
            exchange_.resetRetries();
            break;
        case PortKeeper::Request::Probe:
            probing_ = true;
            probeTicks_ = 0;
            statusBeforeProbe_ = exchange_.status();
            exchange_.setStatus(StatusSingleRead);
            exchange_.send(connectRequest(), true);
            break;
        case PortKeeper::Request::Nothing:
            break;
    }
}

void uclVyif::awaitProbe() {
    // An operation that sends its own request takes the link over: the probe is forgotten.
    if (!Connected() || exchange_.lastFrame() != connectRequest()) {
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
        linkState_ = LinkNone;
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
