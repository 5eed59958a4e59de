#include "link/PortKeeper.h"

#include <algorithm>
#include <exception>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "runtime/RuntimeError.h"

namespace comm {

namespace {

// The pause after the n-th failed trial in a row: one interval, doubled each time, at most
// about a minute.
int pauseAfter(int failures) {
    const int doublings = std::clamp(failures - 1, 0, 10);
    return std::min(PortKeeper::LongestPauseTicks, PortKeeper::IntervalTicks << doublings);
}

}  // namespace

PortKeeper::PortKeeper(platform::SerialPort& serial, Events events)
    : serial_(serial), events_(std::move(events)) {}

bool PortKeeper::open() {
    noResponseTold_ = false;
    lossTold_ = false;
    failureLogged_ = false;
    current_ = serial_.commPort();
    if (openPort(false)) {
        if (hasSearch())
            startTrial(current_);
        else
            state_ = State::Kept;
        setThere(true);
        return true;
    }
    // The host tells why; from here on the adapter is looked for.
    failureLogged_ = true;
    state_ = State::Searching;
    countdown_ = IntervalTicks - 1;
    setThere(false);
    return false;
}

void PortKeeper::look() {
    noResponseTold_ = false;
    lossTold_ = false;
    failureLogged_ = false;
    lastOpenError_.clear();
    if (serial_.portOpen()) serial_.close();
    serial_.resetModemLines();
    state_ = State::Searching;
    current_ = 0;
    lookUp();
}

bool PortKeeper::reopen() {
    return openPort(false);
}

void PortKeeper::close() {
    state_ = State::Closed;
    serial_.close();
    serial_.resetModemLines();
}

void PortKeeper::gone(const QString& reason) {
    log(platform::LoadResText(TextPortLost, {reason, NowText()}));
    // The loss the user is told of is that of the instrument's port: the one on which it
    // answered, or the only adapter of its kind there was. Another candidate that goes while on
    // trial is a trial that failed.
    const bool alone = std::none_of(candidates_.begin(), candidates_.end(),
                                    [this](const auto& entry) { return entry.first != current_; });
    const bool tell = (state_ == State::Kept || alone) && !lossTold_;
    if (tell) lossTold_ = true;
    noResponseTold_ = false;
    // Plugged in again, under its name or another, it is a new candidate, due at once.
    candidates_.erase(current_);
    // The lines of the next opening are news: an instrument found there connects anew.
    serial_.resetModemLines();
    state_ = State::Searching;
    countdown_ = IntervalTicks - 1;
    failureLogged_ = false;
    setThere(false);
    if (tell && events_.lost) events_.lost(reason);
}

PortKeeper::Request PortKeeper::tick(Activity activity) {
    ++now_;
    // An opening waits with the events going on: its own ticks change nothing.
    if (opening_) return Request::Nothing;
    switch (state_) {
        case State::Closed:
            return Request::Nothing;
        case State::Searching:
            if (countdown_ > 0)
                --countdown_;
            else
                lookUp();
            return Request::Nothing;
        case State::Kept:
            if (!hasSearch() || !serial_.portOpen() || activity == Activity::Busy) {
                idleTicks_ = 0;
                return Request::Nothing;
            }
            if (++idleTicks_ < GiveWayIntervals * IntervalTicks) return Request::Nothing;
            idleTicks_ = 0;
            if (activity == Activity::Quiet) {
                // Connected: asked only while the instrument may have gone to another cradle.
                return refresh() && nextDue(current_) != 0 ? Request::Probe : Request::Nothing;
            }
            // The instrument stopped answering here: it may sit in another cradle now, or
            // answer here again later. The port is on trial again, as at the start.
            if (refresh()) giveWay(false);
            return Request::Nothing;
        case State::Trial:
            ++trialTicks_;
            // Closed by the link for a moment: its reopening says whether the port is there.
            if (!serial_.portOpen()) return Request::Nothing;
            if (activity != Activity::Idle) {
                asked_ = true;
                idleTicks_ = 0;
                if (trialTicks_ < LongestTrialTicks) return Request::Nothing;
                giveWay(true);
                return Request::StopConnecting;
            }
            if (++idleTicks_ < IntervalTicks) return Request::Nothing;
            idleTicks_ = 0;
            if (!hasSearch()) {
                if (asked_) giveWay(true);
                return Request::Nothing;
            }
            if (!refresh()) return Request::Nothing;
            if (asked_ || trialTicks_ >= LongestTrialTicks)
                giveWay(true);
            else if (nextDue(current_) != 0)
                giveWay(false);
            return Request::Nothing;
    }
    return Request::Nothing;
}

bool PortKeeper::openPort(bool quiet) {
    if (serial_.portOpen()) return true;
    QString reason;
    lastOpenError_.clear();
    opening_ = true;
    const bool opened = serial_.open(&reason);
    opening_ = false;
    if (opened) return true;
    lastOpenError_ = reason.isEmpty() ? QStringLiteral("?") : reason;
    // The caller is not told why; the log says it (a missing device, no permission).
    if (!quiet) log(platform::LoadResText(TextPortOpenFailed, {serial_.commPort(), reason}));
    return false;
}

bool PortKeeper::refresh() {
    std::vector<int> ports;
    try {
        ports = search_.candidates();
    } catch (const std::exception& e) {
        qWarning("Looking for the instrument's adapter: %s", e.what());
        return false;
    }
    std::map<int, Candidate> listed;
    for (size_t i = 0; i < ports.size(); ++i) {
        if (listed.contains(ports[i])) continue;
        const auto known = candidates_.find(ports[i]);
        Candidate candidate = known != candidates_.end() ? known->second : Candidate{0, now_, 0};
        candidate.order = i;
        listed.emplace(ports[i], candidate);
    }
    candidates_.swap(listed);
    return true;
}

bool PortKeeper::present() const {
    if ((state_ == State::Trial || state_ == State::Kept) && serial_.portOpen()) return true;
    return std::any_of(candidates_.begin(), candidates_.end(),
                       [](const auto& entry) { return !entry.second.unopened; });
}

int PortKeeper::nextDue(int except) const {
    std::vector<std::pair<size_t, int>> round;
    for (const auto& [port, candidate] : candidates_)
        round.emplace_back(candidate.order, port);
    std::sort(round.begin(), round.end());
    size_t start = 0;
    for (size_t i = 0; i < round.size(); ++i)
        if (round[i].second == lastTried_) start = i + 1;
    for (size_t k = 0; k < round.size(); ++k) {
        const int port = round[(start + k) % round.size()].second;
        if (port != except && candidates_.at(port).due <= now_) return port;
    }
    return 0;
}

void PortKeeper::lookUp() {
    countdown_ = IntervalTicks - 1;
    // Without a search the port is opened again under its own number.
    if (!hasSearch()) {
        if (!openPort(failureLogged_)) {
            failureLogged_ = true;
            return;
        }
        startTrial(serial_.commPort());
        setThere(true);
        return;
    }
    // A re-plugged adapter may come back under another device name, beside others.
    if (!refresh()) return;
    const int port = nextDue(0);
    if (port == 0) {
        // The lamp shows the adapters plugged in, also those waiting for their next trial.
        setThere(present());
        return;
    }
    lastTried_ = port;
    try {
        if (search_.select)
            search_.select(port);
        else
            serial_.setCommPort(port);
    } catch (const std::exception& e) {
        qWarning("Choosing the instrument's adapter: %s", e.what());
        return;
    }
    if (!openPort(failureLogged_)) {
        failureLogged_ = true;
        Candidate& candidate = candidates_[port];
        ++candidate.failures;
        candidate.due = now_ + pauseAfter(candidate.failures);
        candidate.unopened = true;
        setThere(present());
        return;
    }
    candidates_[port].unopened = false;
    startTrial(port);
    setThere(true);
}

void PortKeeper::startTrial(int port) {
    state_ = State::Trial;
    current_ = port;
    idleTicks_ = 0;
    trialTicks_ = 0;
    asked_ = false;
}

void PortKeeper::giveWay(bool failed) {
    serial_.close();
    serial_.resetModemLines();
    const auto it = candidates_.find(current_);
    if (it != candidates_.end()) {
        if (failed) {
            ++it->second.failures;
            it->second.due = now_ + pauseAfter(it->second.failures);
        } else {
            it->second.due = now_;
        }
    }
    lastTried_ = current_;
    state_ = State::Searching;
    // The next candidate is tried at once; with none due the search waits.
    if (hasSearch())
        lookUp();
    else
        countdown_ = 0;
}

void PortKeeper::instrumentAnswered() {
    if (state_ != State::Trial) return;
    state_ = State::Kept;
    idleTicks_ = 0;
    noResponseTold_ = false;
    const auto it = candidates_.find(current_);
    if (it != candidates_.end()) it->second.failures = 0;
    setThere(true);
    if (!lossTold_) return;
    lossTold_ = false;
    log(platform::LoadResText(TextPortReopened, {NowText()}));
    if (events_.reopened) events_.reopened();
}

bool PortKeeper::noResponseIsNews() {
    if (noResponseTold_) return false;
    // While another adapter of the kind has not failed a trial of its own, the instrument may
    // answer there: a trial failing here is no news yet.
    if (state_ == State::Trial && hasSearch()) {
        for (const auto& [port, candidate] : candidates_)
            if (port != current_ && candidate.failures == 0) return false;
    }
    noResponseTold_ = true;
    return true;
}

void PortKeeper::setThere(bool there) {
    if (there_ == there) return;
    there_ = there;
    if (events_.presence) events_.presence(there);
}

void PortKeeper::log(const QString& line) {
    if (events_.log) events_.log(line);
}

}  // namespace comm
