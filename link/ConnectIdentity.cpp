// The identity of the instrument connected: read as it connects, and held against the target
// of a command before anything is sent. An instrument that gives no serial number is never
// connected: it is told once and asked again only at spaced intervals.
#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
#include "runtime/Strings.h"

namespace comm {

// The connect answer connects only a QM-73. The connection is made once the instrument has also
// given its serial number: every command is then meant for a known instrument.
bool uclVyif::parseConnect(const QString& frame) {
    if (!frame.contains(keys::Connect.request() + QStringLiteral("QM-73"))) return false;
    if (linkState_ == LinkConnected) return true;
    keeper_.instrumentAnswered();
    identify_ = Identify::Due;
    return true;
}

// A sound answer with no field, or a blank one, is taken in: it names no instrument, and asking
// again at once would bring the same.
bool uclVyif::parseIdentity() {
    pendingSerial_ = rt::Trim(token(0));
    return true;
}

void uclVyif::advanceConnect() {
    if (linkState_ != LinkConnecting) return;
    if (identify_ == Identify::Due)
        askSerialNo();
    else if (identify_ == Identify::Asked && pendingSerial_.isEmpty())
        identificationFailed();
    else if (identify_ == Identify::Asked)
        finishConnect();
}

void uclVyif::askSerialNo() {
    identify_ = Identify::Asked;
    pendingSerial_.clear();
    exchange_.setStatus(StatusSingleRead);
    // The same wait as for the connect answer: unanswered, the port is opened again.
    tickCount_ = 0;
    exchange_.send(BuildFrame(keys::SerialNo.request(), EOT), true);
}

void uclVyif::finishConnect() {
    identify_ = Identify::None;
    linkState_ = LinkConnected;
    ++connectCount_;
    serialNo_ = pendingSerial_;
    forgetUnidentified();
    raise([this] { emit OnConnect(); });
    AddLog(platform::LoadResText(TextConnectFinished));
}

// An instrument that never identifies itself is never connected, so nothing but the connect
// attempts reaches it. After the first few, which may only have met a frame lost on the line, it
// is told once and asked once an interval: neither it nor the serial log is flooded, and an
// answer late by less than the interval cannot be taken for that of the next attempt.
void uclVyif::identificationFailed() {
    identify_ = Identify::None;
    exchange_.setStatus(StatusNone);
    // It answered the connect request: the attempts that go unanswered count anew.
    exchange_.resetRetries();
    ++unidentified_;
    AddLog(QStringLiteral("<<< No serial number given: the instrument is not connected >>>"));
    if (unidentified_ >= QuickIdentifyAttempts)
        nextAttemptTick_ = attemptStartTick_ + IdentifyIntervalTicks;
    if (unidentified_ == QuickIdentifyAttempts) raise([this] { emit Unidentified(); });
    closeForReopen();
}

void uclVyif::forgetUnidentified() {
    unidentified_ = 0;
    nextAttemptTick_ = 0;
}

InstrumentIdentity uclVyif::Identity() const {
    if (!Connected()) return {};
    return {connectCount_, serialNo_};
}

void uclVyif::setTarget(std::optional<InstrumentIdentity> target) {
    target_ = std::move(target);
    refusedFor_.reset();
}

bool uclVyif::OnTarget() {
    // Meant for none with none connected: the operations fail as they do without an instrument.
    if (!target_ || target_->sameAs(Identity()) || (!target_->connected() && !Connected()))
        return true;
    // Each refusal names what is connected as it is refused: an instrument that connected since
    // an earlier refusal of the same command replaces the one (or none) named then. The
    // instrument found in the cradle by the question before a command keeps its name while it
    // connects.
    const InstrumentIdentity now = Identity();
    const bool connecting = refusedFor_ && refusedFor_->connection > connectCount_;
    const bool news =
        !refusedFor_ || (connecting ? now.connected() : refusedFor_->connection != now.connection);
    if (news) {
        refusedFor_ = now;
        AddLog(QStringLiteral("<<< Meant for the instrument %1 of connection %2; %3: nothing "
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

bool uclVyif::linkReady() {
    if (!Connected()) {
        exchange_.setStatus(StatusFailed);
        OnTarget();
        AddLog(QStringLiteral("<<< Not connected: nothing sent >>>"));
        return false;
    }
    if (OnTarget()) return true;
    exchange_.setStatus(StatusFailed);
    return false;
}

}  // namespace comm
