// The connect sequence: its steps on the link tick, the identity read as an instrument connects,
// and the target held against it before anything is sent.
#include "link/ConnectSequence.h"

#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"

namespace comm {

ConnectSequence::ConnectSequence(Exchange& exchange, Events events)
    : exchange_(exchange), events_(std::move(events)) {}

QString ConnectSequence::ConnectRequest() {
    return BuildFrame(keys::Connect.request(), EOT);
}

void ConnectSequence::tick() {
    ++waitTicks_;
    const bool waiting = exchange_.status() == Exchange::StatusSingleRead;
    if (state_ == LinkConnecting && !waiting && identify_ == Identify::Asked) {
        // The serial number's answer could not be read, however often it was asked for.
        identificationFailed();
    } else if (state_ == LinkConnecting && !waiting) {
        attempt();
    } else if (state_ == LinkConnecting && waiting) {
        if (waitTicks_ <= ConnectAnswerTicks) return;
        if (identify_ == Identify::Asked) {
            identificationFailed();
        } else {
            exchange_.setStatus(Exchange::StatusNone);
            identify_ = Identify::None;
            closeForReopen();
        }
    } else if (state_ == LinkReopen) {
        exchange_.setStatus(Exchange::StatusNone);
        waitTicks_ = 0;
        // The adapter may have gone while the port was closed: then the attempts end.
        state_ = events_.reopenPort() ? LinkConnecting : LinkNone;
    }
}

void ConnectSequence::attempt() {
    // An instrument that does not identify itself waits for its next attempt.
    if (exchange_.ticks() < nextAttemptTick_) return;
    events_.log(platform::LoadResText(TextConnectStarted));
    if (!exchange_.countRetry()) {
        exchange_.setStatus(Exchange::StatusNone);
        state_ = LinkNone;
        events_.noResponse();
    } else {
        if (exchange_.retryCount() % 5 == 0)
            events_.retrying(static_cast<int16_t>(exchange_.retryCount() / 5));
        exchange_.setStatus(Exchange::StatusSingleRead);
        identify_ = Identify::None;
        attemptStartTick_ = exchange_.ticks();
        exchange_.send(ConnectRequest(), false);
    }
    waitTicks_ = 0;
}

void ConnectSequence::closeForReopen() {
    if (events_.closePort()) state_ = LinkReopen;
    waitTicks_ = 0;
}

// The connect answer connects only a QM-73. The connection is made once the instrument has also
// given its serial number: every command is then meant for a known instrument.
bool ConnectSequence::connectAnswered(const QString& frame) {
    if (!frame.contains(keys::Connect.request() + QStringLiteral("QM-73"))) return false;
    if (connected()) return true;
    events_.answered();
    identify_ = Identify::Due;
    return true;
}

// A sound answer with no field, or a blank one, is taken in: it names no instrument, and asking
// again at once would bring the same.
void ConnectSequence::identityAnswered(const QString& serialNo) {
    pendingSerial_ = serialNo;
}

void ConnectSequence::requestDone() {
    if (state_ != LinkConnecting) return;
    if (identify_ == Identify::Due)
        askSerialNo();
    else if (identify_ == Identify::Asked && pendingSerial_.isEmpty())
        identificationFailed();
    else if (identify_ == Identify::Asked)
        finishConnect();
}

void ConnectSequence::askSerialNo() {
    identify_ = Identify::Asked;
    pendingSerial_.clear();
    exchange_.setStatus(Exchange::StatusSingleRead);
    // The same wait as for the connect answer: unanswered, the port is opened again.
    waitTicks_ = 0;
    exchange_.send(BuildFrame(keys::SerialNo.request(), EOT), true);
}

void ConnectSequence::finishConnect() {
    identify_ = Identify::None;
    state_ = LinkConnected;
    ++connectCount_;
    serialNo_ = pendingSerial_;
    forgetUnidentified();
    events_.connected();
    events_.log(platform::LoadResText(TextConnectFinished));
}

// An instrument that never identifies itself is never connected, so nothing but the connect
// attempts reaches it. After the first few, which may only have met a frame lost on the line, it
// is told once and asked once an interval: neither it nor the serial log is flooded, and an
// answer late by less than the interval cannot be taken for that of the next attempt.
void ConnectSequence::identificationFailed() {
    identify_ = Identify::None;
    exchange_.setStatus(Exchange::StatusNone);
    // It answered the connect request: the attempts that go unanswered count anew.
    exchange_.resetRetries();
    ++unidentified_;
    events_.log(QStringLiteral("<<< No serial number given: the instrument is not connected >>>"));
    if (unidentified_ >= QuickIdentifyAttempts)
        nextAttemptTick_ = attemptStartTick_ + IdentifyIntervalTicks;
    if (unidentified_ == QuickIdentifyAttempts) events_.unidentified();
    closeForReopen();
}

void ConnectSequence::forgetUnidentified() {
    unidentified_ = 0;
    nextAttemptTick_ = 0;
}

void ConnectSequence::renamed(const QString& serialNo) {
    if (!connected()) return;
    serialNo_ = serialNo;
    // The command meant for it names it by the serial number it goes by now.
    if (target_ && target_->sameAs(identity())) target_->serialNo = serialNo;
}

InstrumentIdentity ConnectSequence::identity() const {
    if (!connected()) return {};
    return {connectCount_, serialNo_};
}

void ConnectSequence::setTarget(std::optional<InstrumentIdentity> target,
                                std::optional<QString> sensorID) {
    target_ = std::move(target);
    targetSensorID_ = target_ ? std::move(sensorID) : std::nullopt;
    refusedFor_.reset();
    // What an earlier command's question found is not this one's, and its answer stands for
    // none of this one's requests.
    lastAnswer_ = {};
    confirmedFrames_ = confirmedTick_ = confirmedConnection_ = -1;
    held_.reset();
}

bool ConnectSequence::onTarget() {
    // Meant for none with none connected: the operations fail as they do without an instrument.
    if (!target_ || target_->sameAs(identity()) || (!target_->connected() && !connected()))
        return true;
    // Each refusal names what is connected as it is refused: an instrument that connected since
    // an earlier refusal of the same command replaces the one (or none) named then. The
    // instrument found in the cradle by the question before a command keeps its name while it
    // connects.
    const InstrumentIdentity now = identity();
    const bool connecting = refusedFor_ && refusedFor_->connection > connectCount_;
    const bool news =
        !refusedFor_ || (connecting ? now.connected() : refusedFor_->connection != now.connection);
    if (news) {
        refusedFor_ = now;
        events_.log(QStringLiteral("<<< Meant for the instrument %1 of connection %2; %3: nothing "
                                   "sent >>>")
                        .arg(target_->serialNo)
                        .arg(target_->connection)
                        .arg(refusedFor_->connected()
                                 ? QStringLiteral("the instrument %1 of connection %2 is connected")
                                       .arg(refusedFor_->serialNo)
                                       .arg(refusedFor_->connection)
                                 : QStringLiteral("none is connected")));
    }
    return false;
}

bool ConnectSequence::ready() {
    if (!connected()) {
        exchange_.setStatus(Exchange::StatusFailed);
        onTarget();
        events_.log(QStringLiteral("<<< Not connected: nothing sent >>>"));
        return false;
    }
    if (onTarget()) return true;
    exchange_.setStatus(Exchange::StatusFailed);
    return false;
}

// Right before a request changes or erases the instrument, the instrument in the cradle is asked
// for its serial number on the same connection: an instrument taken out and another put in
// between two requests shows no line drop where the cradle keeps its lines on. The question is
// asked once: an answer that only comes after its time-out is no answer (and its late copy
// cannot fall into the wait of the request that follows it). The serial number the connection
// goes by lets the command go on; anything else ends the connection as for a lost line, so that
// the instrument in the cradle connects as any new one does.
bool ConnectSequence::confirmIdentity() {
    // An operation meant for no instrument in particular has nothing to ask.
    if (!target_ || !target_->connected()) return true;
    lastAnswer_ = {};
    if (!ready()) return false;
    if (exchange_.framesSent() == confirmedFrames_ && exchange_.ticks() == confirmedTick_ &&
        connectCount_ == confirmedConnection_)
        return true;
    std::optional<Description> described;
    return ask(held_, held_ ? &described : nullptr);
}

bool ConnectSequence::ask(const std::optional<Description>& expected,
                          std::optional<Description>* described) {
    // The IDs first: the serial number, asked last, is the one the instrument in the cradle
    // gave, whichever instrument gave the IDs.
    if (described) {
        const int64_t heardBefore = exchange_.heard();
        *described = events_.describe();
        if (cutOff(exchange_.status())) return false;
        if (!*described) {
            notMeant(
                {exchange_.heard() > heardBefore ? CradleAnswer::NoSerial : CradleAnswer::NotInTime,
                 {}});
            return false;
        }
    }
    const auto [status, heardBefore] = askSerialOnce();
    if (cutOff(status)) return false;
    CradleAnswer answer = judge(status, heardBefore);
    if (answer.kind == CradleAnswer::Meant && expected && described && **described != *expected)
        answer.kind = CradleAnswer::Lookalike;
    if (answer.kind != CradleAnswer::Meant) {
        notMeant(answer);
        return false;
    }
    lastAnswer_ = answer;
    // Whatever went out before this answer reached the instrument meant.
    exchange_.writesReceived();
    confirmedFrames_ = exchange_.framesSent();
    confirmedTick_ = exchange_.ticks();
    confirmedConnection_ = connectCount_;
    return true;
}

bool ConnectSequence::cutOff(int32_t status) {
    if (status == Exchange::StatusCancelled) {
        lastAnswer_ = {CradleAnswer::Cancelled, {}};
        return true;
    }
    // A connection lost meanwhile: only the question was sent, and the command is refused as
    // for an instrument gone before it.
    if (connected() && onTarget()) return false;
    exchange_.setStatus(Exchange::StatusFailed);
    onTarget();
    return true;
}

std::pair<int32_t, int64_t> ConnectSequence::askSerialOnce() {
    verifying_ = true;
    pendingSerial_.clear();
    const int64_t heardBefore = exchange_.heard();
    const int32_t status = exchange_.askOnce(keys::SerialNo.request(), Exchange::StatusSingleRead);
    verifying_ = false;
    return {status, heardBefore};
}

bool ConnectSequence::confirmAfterLast() {
    if (!target_ || !target_->connected()) return true;
    // Nothing is asked after a cancel, of an instrument that did not answer the request, or on
    // a connection that has ended.
    if (exchange_.status() == Exchange::StatusCancelled || exchange_.cancelled() ||
        !exchange_.lastAnswered() || !connected() || refusedFor_)
        return false;
    const int32_t status = exchange_.status();
    if (!confirmIdentity()) return false;
    exchange_.setStatus(status);
    return true;
}

ConnectSequence::AfterPowerOff ConnectSequence::askAfterPowerOff() {
    if (!target_ || !target_->connected()) return AfterPowerOff::Off;
    lastAnswer_ = {};
    // Its lines dropped during the wait: switched off. An instrument that connected since is
    // another connection, and not asked for the one meant. Nothing is asked after a cancel: the
    // power off stands as sent.
    if (!connected() || !target_->sameAs(identity()) || exchange_.cancelled())
        return AfterPowerOff::Off;
    const auto [status, heardBefore] = askSerialOnce();
    // Its lines dropped while it was asked, or it said nothing: switched off. A cancel leaves
    // the power off as sent.
    if (!connected() || status == Exchange::StatusCancelled) return AfterPowerOff::Off;
    const CradleAnswer answer = judge(status, heardBefore);
    if (answer.kind == CradleAnswer::NotInTime) return AfterPowerOff::Off;
    if (answer.kind == CradleAnswer::Meant) {
        lastAnswer_ = answer;
        exchange_.writesReceived();
        return AfterPowerOff::StillOn;
    }
    notMeant(answer);
    // Something in the cradle answered; an answer that could not be read says neither which
    // instrument it is nor whether the one meant switched off.
    return answer.kind == CradleAnswer::NoSerial ? AfterPowerOff::Unreadable
                                                 : AfterPowerOff::Another;
}

bool ConnectSequence::holdDescription(const QString& userID) {
    if (!target_ || !target_->connected()) return true;
    lastAnswer_ = {};
    if (!ready()) return false;
    held_.reset();
    // The IDs meant: the user ID the target holds by now and the sensor ID read whole from it.
    // Without that read, the instrument meant is known by its serial number alone: the IDs of
    // the one that gives it right after them are taken as its own.
    std::optional<Description> expected;
    if (targetSensorID_) expected = Description{userID, *targetSensorID_};
    std::optional<Description> described;
    if (!ask(expected, &described)) return false;
    held_ = expected ? expected : described;
    return true;
}

CradleAnswer ConnectSequence::judge(int32_t status, int64_t heardBefore) const {
    if (status != Exchange::StatusDone) {
        // Answers that could not be read are answers all the same; silence, or an answer later
        // than the time-out, is none.
        return {exchange_.heard() > heardBefore ? CradleAnswer::NoSerial : CradleAnswer::NotInTime,
                {}};
    }
    // Held against the serial number the connection goes by now, which a write of the serial
    // number itself changes once it is acknowledged.
    if (pendingSerial_.isEmpty()) return {CradleAnswer::NoSerial, {}};
    if (pendingSerial_ == serialNo_) return {CradleAnswer::Meant, pendingSerial_};
    return {CradleAnswer::Another, pendingSerial_};
}

void ConnectSequence::notMeant(CradleAnswer answer) {
    QString what;
    switch (answer.kind) {
        case CradleAnswer::Another:
            what = QStringLiteral("gives the serial number ") + answer.serialNo;
            break;
        case CradleAnswer::Lookalike:
            what = QStringLiteral("gives the serial number ") + answer.serialNo +
                   QStringLiteral(" but another user ID or sensor ID");
            break;
        case CradleAnswer::NoSerial:
            what = QStringLiteral("gives no serial number");
            break;
        default:
            what = QStringLiteral("does not answer in time");
            break;
    }
    events_.log(QStringLiteral("<<< Meant for the instrument %1 of connection %2; the instrument "
                               "in the cradle %3: nothing sent, the connection ends >>>")
                    .arg(target_->serialNo)
                    .arg(target_->connection)
                    .arg(what));
    lastAnswer_ = answer;
    // What is in the cradle is a connection still to be made: named once it has connected.
    refusedFor_ = InstrumentIdentity{connectCount_ + 1, answer.serialNo};
    // As a lost line: the instrument in the cradle is asked to connect anew.
    state_ = LinkConnecting;
    identify_ = Identify::None;
    exchange_.resetRetries();
    exchange_.setStatus(Exchange::StatusNone);
    waitTicks_ = 0;
    events_.lost();
}

}  // namespace comm
