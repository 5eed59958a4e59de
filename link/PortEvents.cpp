// The ports' notifications: what the serial port and the infrared transport report (received
// text, lines on and off, line errors, a port gone, a device found) moves the link's state at
// once. Every event but the loss of the serial port counts only while that port is open.
#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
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

void uclVyif::serialPortLost() {
    // Whatever an exchange got before, it cannot know what the instrument did.
    if (exchange_.running()) exchange_.setStatus(StatusFailed);
    // Nothing more comes from it: no rest of a frame either.
    receiver_.lineGone();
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
                receive(FrameText(serial_.input()), false);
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
                receive(infrared_.input(), true);
                break;
            case platform::InfraredPort::DeviceFound:
                if (connect_.state() != LinkNone ||
                    !infrared_.foundDeviceName().contains(QLatin1String("QM-73")))
                    break;
                AddLog(platform::LoadResText(TextIrDAConnected, {NowText()}));
                exchange_.resetRetries();
                receiver_.reset();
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
