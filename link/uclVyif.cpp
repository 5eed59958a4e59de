// The link's construction and its properties: the host's stored ones, the pass-through ones
// that reach whichever port carries the link (the infrared one when its own link is active and
// serial communication is not forced), and the opening and closing of the serial port through
// the port keeper. Its 100 ms tick never waits: it looks at the state and moves it on. Its
// ports' notifications (received text, lines on and off, line errors, a port gone, a device
// found) move the link's state at once; every one but the loss of the serial port counts only
// while that port is open.
#include "link/uclVyif.h"

#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"

namespace comm {

namespace {

// The log text of an error of the received bytes: it fails whatever exchange runs.
LinkText receiveErrorText(int code) {
    switch (code) {
        case platform::CommEventBreak:
            return TextBreak;
        case platform::CommEventFrame:
            return TextFraming;
        case platform::CommEventOverrun:
            return TextOverrun;
        case platform::CommEventRxOver:
            return TextRxOver;
        case platform::CommEventRxParity:
        default:
            return TextParity;
    }
}

}  // namespace

uclVyif::uclVyif(platform::SerialPort& serial, platform::InfraredPort& infrared, QObject* parent)
    : QObject(parent),
      serial_(serial),
      infrared_(infrared),
      exchange_(exchangeEvents()),
      connect_(exchange_, connectEvents()),
      keeper_(serial, keeperEvents()),
      settings_(settingsEvents()),
      services_(exchange_, operationOk_, servicesEvents()),
      reads_(exchange_, settings_, operationOk_, readsEvents()),
      writes_(exchange_, services_, operationOk_, writesEvents()),
      dump_(exchange_, operationOk_, dumpEvents()),
      live_(exchange_, liveEvents()),
      intake_(exchange_, {connect_, reads_.blocks(), dump_, services_, settings_}, intakeEvents()) {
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
    connect(&serial_, &platform::SerialPort::commEvent, this, &uclVyif::mscComm_OnComm);
    connect(&infrared_, &platform::InfraredPort::commEvent, this, &uclVyif::ZvIrDA1_OnComm);
}

Exchange::Events uclVyif::exchangeEvents() {
    return {[this](const QString& frame, bool first) { transmit(frame, first); },
            [this](const QString& line) { AddLog(line); },
            [this] { return linkReady() && connect_.confirmIdentity(); },
            [this] { return connect_.connection(); }, [this] { intake_.receiver().reasked(); }};
}

PortKeeper::Events uclVyif::keeperEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this](const QString& reason) { raise([this, reason] { emit PortLost(reason); }); },
            [this] { raise([this] { emit PortReopened(); }); },
            [this](bool there) { raise([this, there] { emit PortPresence(there); }); }};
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
            },
            [this] { return describe(); }};
}

// The user ID and the sensor ID, read into an instrument of their own: the one the settings'
// answers fill keeps what it holds.
std::optional<ConnectSequence::Description> uclVyif::describe() {
    core::clsInstrument described;
    core::clsInstrument* bound = settings_.instrument();
    settings_.setInstrument(&described);
    const auto rebound = qScopeGuard([this, bound] { settings_.setInstrument(bound); });
    for (const char* request : {"XK,R,", "XZ,R,"})
        if (exchange_.askOnce(QLatin1String(request), StatusSingleRead) != StatusDone)
            return std::nullopt;
    return ConnectSequence::Description{described.UserID(), described.SensorID(3)};
}

SettingAnswers::Events uclVyif::settingsEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this](const std::array<float, 5>& v) {
                raise([this, v] { emit Densty(v[0], v[1], v[2], v[3], v[4]); });
            },
            [this](const QString& serialNo) { connect_.renamed(serialNo); }};
}

ServicePolls::Events uclVyif::servicesEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this] { return linkReady(); },
            [this] { return connect_.confirmIdentity(); },
            [this] { return connect_.confirmAfterLast(); },
            [this] { return connect_.askAfterPowerOff(); },
            [this] {
                if (serial_.portOpen()) serial_.close();
                serial_.resetModemLines();
                infrared_.setPortOpen(false);
                connect_.restartWait();
            },
            [this] { connect_.setState(LinkNone); },
            [this] {
                if (!serialComm_) infrared_.setPortOpen(true);
            }};
}

InstrumentReads::Events uclVyif::readsEvents() {
    return {[this] { return linkReady(); },
            [this](const QString& text) { raise([this, text] { emit InstMessage(text); }); },
            [this](const QString& text) { raise([this, text] { emit InterMessage(text); }); },
            [this](const QString& text) { raise([this, text] { emit AlarmMessage(text); }); }};
}

InstrumentWrites::Events uclVyif::writesEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this] { return linkReady(); },
            [this] { return connect_.confirmIdentity(); },
            [this] { return connect_.confirmAfterLast(); },
            [this](const QString& userID) { return connect_.holdDescription(userID); },
            [this] { return connect_.identity().serialNo; },
            [this] { connect_.restartWait(); }};
}

DumpRead::Events uclVyif::dumpEvents() {
    return {[this](const QString& line) { AddLog(line); }, [this] { return linkReady(); },
            [this](const QString& text) { raise([this, text] { emit DumpMessage(text); }); }};
}

LiveReadings::Events uclVyif::liveEvents() {
    return {[this](const QString& line) { AddLog(line); }, [this] { return Connected(); },
            [this] { connect_.restartWait(); }, [this] { tmrDenst_Timer(); }};
}

FrameIntake::Events uclVyif::intakeEvents() {
    return {[this](const QString& line) { AddLog(line); },
            [this] { raise([this] { emit StsTransmit(); }); },
            [this] { raise([this] { emit StsIdle(); }); },
            [this](int16_t count) { raise([this, count] { emit ConnectRetry(count); }); }};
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
    intake_.receiver().sent(frame, first);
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

void uclVyif::AddLog(const QString& text) {
    serialLog_.add(text);
}

void uclVyif::logLineError(int textId) {
    AddLog(platform::LoadResText(textId, {NowText()}));
}

// Each tick moves the exchange's clock and the connect sequence on (a connect request, the wait
// for its answer, the reopening of the port, the pause before the next attempt at an instrument
// that does not identify itself), lets the exchange time out on a connected link, lets the port
// keeper probe and search, and keeps the infrared link alive.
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
    // The power off's wait holds the port for the question at its end, lines down or not.
    const Activity activity =
        services_.poweringOff()        ? Activity::Busy
        : connect_.state() == LinkNone ? Activity::Idle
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

void uclVyif::serialPortLost() {
    // Whatever an exchange got before, it cannot know what the instrument did.
    if (exchange_.running()) exchange_.setStatus(StatusFailed);
    // Nothing more comes from it: no rest of a frame either.
    intake_.receiver().lineGone();
    connect_.setState(LinkNone);
    exchange_.resetRetries();
    connect_.forgetUnidentified();
    if (!linesOff_) {
        linesOff_ = true;
        raise([this] { emit CommLost(); });
    }
}

void uclVyif::mscComm_OnComm(int code) {
    const CountedScope handling(handlerDepth_);
    // The loss of the port is reported once it is closed; every other event only while open.
    if (code != platform::CommEventPortLost && !serial_.portOpen()) return;
    try {
        switch (code) {
            case platform::CommEventPortLost:
                serialPortLost();
                keeper_.gone(serial_.lostReason());
                break;
            case platform::CommEvReceive:
                intake_.receive(FrameText(serial_.input()), false);
                break;
            case platform::CommEvCts:
            case platform::CommEvDsr:
                if ((serial_.modemLines() & (platform::ModemCts | platform::ModemDsr)) == 0) {
                    // CTS and DSR usually drop together: one loss, handled once.
                    if (linesOff_) break;
                    linesOff_ = true;
                    keeper_.linesDropped();
                    connect_.forgetUnidentified();
                    connect_.setState(LinkNone);
                    // A line drop during an exchange is a failure, never a success.
                    exchange_.setStatus(exchange_.running() ? StatusFailed : StatusDone);
                    exchange_.resetRetries();
                    raise([this] { emit CommLost(); });
                } else {
                    linesOff_ = false;
                    connect_.setState(LinkConnecting);
                    exchange_.resetRetries();
                    exchange_.setCancel(false);
                }
                break;
            case platform::CommEventBreak:
            case platform::CommEventFrame:
            case platform::CommEventOverrun:
            case platform::CommEventRxOver:
            case platform::CommEventRxParity:
                logLineError(receiveErrorText(code));
                exchange_.setStatus(StatusFailed);
                break;
            case platform::CommEventTxFull:
                if (connect_.state() == LinkConnecting) break;
                logLineError(TextTxFull);
                exchange_.setStatus(exchange_.running() ? StatusFailed : StatusDone);
                break;
            case platform::CommEventDCB:
                logLineError(TextDeviceControl);
                exchange_.setStatus(exchange_.running() ? StatusFailed : StatusDone);
                break;
            default:
                break;
        }
    } catch (const rt::RuntimeError& e) {
        qWarning("Serial event %d: %s", code, qPrintable(e.description()));
    }
}

void uclVyif::ZvIrDA1_OnComm(int code) {
    const CountedScope handling(handlerDepth_);
    try {
        switch (code) {
            case platform::InfraredPort::Receive:
                intake_.receive(infrared_.input(), true);
                break;
            case platform::InfraredPort::DeviceFound:
                if (connect_.state() != LinkNone ||
                    !infrared_.foundDeviceName().contains(QLatin1String("QM-73")))
                    break;
                AddLog(platform::LoadResText(TextIrDAConnected, {NowText()}));
                exchange_.resetRetries();
                intake_.receiver().reset();
                connect_.restartWait();
                connect_.setState(LinkConnecting);
                exchange_.setCancel(false);
                if (!infrared_.ownLinkActive() && !serial_.portOpen()) {
                    serial_.setSettings(QStringLiteral("115200,N,8,1"));
                    serial_.setCommPort(core::IrCommNum);
                    keeper_.open();
                }
                break;
            case platform::InfraredPort::SocketError: {
                exchange_.setStatus(StatusFailed);
                const int16_t detail = static_cast<int16_t>(infrared_.errorDetail());
                AddLog(QStringLiteral("Soket Error[") + NowText() + QStringLiteral("](") +
                       QString::number(detail) + QLatin1Char(')'));
                raise([this, detail] { emit IrDAError(detail); });
                break;
            }
            default:
                exchange_.setStatus(StatusFailed);
                AddLog(QStringLiteral("IrDA Error[") + NowText() + QStringLiteral("][") +
                       QString::number(code) + QStringLiteral("] (") +
                       QString::number(infrared_.errorDetail()) + QLatin1Char(')'));
                break;
        }
    } catch (const rt::RuntimeError& e) {
        qWarning("Infrared event %d: %s", code, qPrintable(e.description()));
    }
}

}  // namespace comm
