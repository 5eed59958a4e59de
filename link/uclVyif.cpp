// The link's construction and its properties: the host's stored ones, the pass-through ones
// that reach whichever port carries the link (the infrared one when its own link is active and
// serial communication is not forced), and the opening and closing of the serial port through
// the port keeper.
#include "link/uclVyif.h"

#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"

namespace comm {

uclVyif::uclVyif(platform::SerialPort& serial, platform::InfraredPort& infrared, QObject* parent)
    : QObject(parent),
      serial_(serial),
      infrared_(infrared),
      exchange_({[this](const QString& frame, bool first) { transmit(frame, first); },
                 [this](const QString& line) { AddLog(line); },
                 [this] { return linkReady() && connect_.confirmIdentity(); },
                 [this] { return connect_.connection(); }, [this] { receiver_.reasked(); }}),
      connect_(exchange_, connectEvents()),
      keeper_(serial,
              {[this](const QString& line) { AddLog(line); },
               [this](const QString& reason) { raise([this, reason] { emit PortLost(reason); }); },
               [this] { raise([this] { emit PortReopened(); }); },
               [this](bool there) { raise([this, there] { emit PortPresence(there); }); }}),
      receiver_({[this](const QString& line) { AddLog(line); }}),
      romDump_({[this](const QString& text) { raise([this, text] { emit DumpMessage(text); }); }}) {
    serial_.setHandshaking(0);
    serial_.setRtsEnable(false);
    serial_.setDtrEnable(false);
    serial_.setSettings(QStringLiteral("115200,n,8,1"));
    serial_.input();
    infrared_.setPortOpen(false);
    keepAliveCountdown_ = KeepAliveTicks;
    tmrTimer_.setInterval(100);
    connect(&tmrTimer_, &QTimer::timeout, this, &uclVyif::tmrTimer_Timer);
    tmrTimer_.start();
    tmrDenst_.setInterval(1000);
    connect(&tmrDenst_, &QTimer::timeout, this, &uclVyif::tmrDenst_Timer);
    connect(&serial_, &platform::SerialPort::commEvent, this, &uclVyif::mscComm_OnComm);
    connect(&infrared_, &platform::InfraredPort::commEvent, this, &uclVyif::ZvIrDA1_OnComm);
}

ConnectSequence::Events uclVyif::connectEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this] { raise([this] { emit OnConnect(); }); },
            [this](int16_t count) { raise([this, count] { emit ConnectRetry(count); }); },
            [this] {
                // Told once while nothing changes: the search tries the port again later.
                if (!keeper_.noResponseIsNews()) return;
                const QString text = platform::LoadResText(TextNoResponse);
                raise([this, text] { emit AlarmMessage(text); });
            },
            [this] { raise([this] { emit Unidentified(); }); },
            [this] { raise([this] { emit CommLost(); }); },
            [this] { keeper_.instrumentAnswered(); },
            [this] {
                if (infrared_.ownLinkActive()) return false;
                if (serial_.portOpen()) serial_.close();
                return true;
            },
            [this] {
                if (keeper_.reopen()) return true;
                serialPortLost();
                keeper_.gone(keeper_.lastOpenError());
                return false;
            }};
}

void uclVyif::ReadProperties(const QVariantMap& bag) {
    enabled_ = bag.value(QStringLiteral("Enabled"), true).toBool();
    serial_.setCommPort(bag.value(QStringLiteral("CommPort"), 4).toInt());
    serial_.setDtrEnable(bag.value(QStringLiteral("DTREnable"), false).toBool());
    serial_.setRtsEnable(bag.value(QStringLiteral("RTSEnable"), false).toBool());
    serial_.setSettings(
        bag.value(QStringLiteral("Settings"), QStringLiteral("9600,n,8,1")).toString());
}

QVariantMap uclVyif::WriteProperties() const {
    return {{QStringLiteral("Enabled"), enabled_},
            {QStringLiteral("CommPort"), serial_.commPort()},
            {QStringLiteral("DTREnable"), serial_.dtrEnable()},
            {QStringLiteral("RTSEnable"), serial_.rtsEnable()},
            {QStringLiteral("Settings"), serial_.settings()}};
}

int16_t uclVyif::Timeout() const {
    return rt::CInt(exchange_.timeoutTicks() / 10.0);
}

void uclVyif::setTimeout(int16_t seconds) {
    if (seconds > 3276 || seconds < -3276) throw rt::RuntimeError(rt::ErrOverflow);
    exchange_.setTimeoutTicks(static_cast<int16_t>(seconds * 10));
}

bool uclVyif::infraredCarriesLink() const {
    return infrared_.ownLinkActive() && !serialComm_;
}

void uclVyif::transmit(const QString& frame, bool first) {
    receiver_.sent(frame, first);
    if (infraredCarriesLink())
        infrared_.output(frame);
    else
        serial_.output(FrameBytes(frame));
    raise([this] { emit StsTransmit(); });
}

platform::LinePort& uclVyif::activePort() const {
    return infraredCarriesLink() ? static_cast<platform::LinePort&>(infrared_)
                                 : static_cast<platform::LinePort&>(serial_);
}

int uclVyif::CommPort() const {
    return activePort().commPort();
}

void uclVyif::setCommPort(int port) {
    serial_.setCommPort(port);
}

bool uclVyif::PortOpen() const {
    return infraredCarriesLink() ? infrared_.portOpen() : serial_.portOpen();
}

void uclVyif::setPortOpen(bool open) {
    connect_.forgetUnidentified();
    if (infraredCarriesLink()) {
        infrared_.setPortOpen(open);
    } else if (open) {
        // No adapter chosen (none, or several, plugged in): the keeper looks for one; nothing
        // is opened under a number that no adapter of the instrument's kind holds.
        if (!serialComm_ && keeper_.hasSearch())
            keeper_.look();
        else
            keeper_.open();
    } else {
        // Closed on purpose: a lost port is no longer looked for.
        keeper_.close();
    }
}

bool uclVyif::DTREnable() const {
    return activePort().dtrEnable();
}
void uclVyif::setDTREnable(bool on) {
    activePort().setDtrEnable(on);
}
int uclVyif::Handshaking() const {
    return activePort().handshaking();
}
void uclVyif::setHandshaking(int mode) {
    activePort().setHandshaking(mode);
}
bool uclVyif::RTSEnable() const {
    return activePort().rtsEnable();
}
void uclVyif::setRTSEnable(bool on) {
    activePort().setRtsEnable(on);
}
QString uclVyif::Settings() const {
    return activePort().settings();
}
void uclVyif::setSettings(const QString& settings) {
    activePort().setSettings(settings);
}

float uclVyif::FactCal(int index) const {
    if (index < 0 || index > 4) throw rt::RuntimeError(rt::ErrSubscript);
    return factCal_[index];
}

void uclVyif::setFactCal(int index, float value) {
    if (index < 0 || index > 4) throw rt::RuntimeError(rt::ErrSubscript);
    factCal_[index] = value;
}

bool uclVyif::DisConnect() {
    connect_.restartWait();
    exchange_.setStatus(StatusIdle);
    return false;
}

void uclVyif::setTimerEnabled(bool on) {
    if (on)
        tmrTimer_.start();
    else
        tmrTimer_.stop();
}

}  // namespace comm
