#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "link/ConnectSequence.h"
#include "link/Exchange.h"
#include "link/FrameReceiver.h"

namespace comm {

// Owns what the instrument's services found: the results of the zero and span calibrations,
// whether the memory clear is done, whether the instrument accepted the last erase, and what
// the question after the last power off found. A calibration and the clear are each written and
// then polled until the instrument reports them done, the user cancels or a ceiling of five
// minutes passes (see Exchange::confirm); an erase the instrument acknowledged is known as such,
// confirmed or not. Every request asks first which instrument is in the cradle, so that only
// the one meant is calibrated, erased or switched off, and each service asks again after its
// last request: it is done only when the instrument meant answers then. The power off is judged
// after the time the instrument is given to switch off: the ports stay open through that wait,
// so that the lines dropping is seen and the instrument can be asked at its end; it is switched
// off when it is silent then or its lines dropped, and only then are the ports closed, the link
// taken down and the ports opened again (the lines count as down until then).
class ServicePolls {
  public:
    // What the services ask of their link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        // Whether a request may go out (see ConnectSequence::ready).
        std::function<bool()> ready;
        // Whether the instrument in the cradle is the one meant (ConnectSequence's question),
        // before a request and after the last one.
        std::function<bool()> confirmIdentity;
        std::function<bool()> confirmAfterLast;
        // What the question at the end of the power-off wait found.
        std::function<ConnectSequence::AfterPowerOff()> afterPowerOff;
        // Switched off: the ports closed, their lines down, the connect wait anew; then nothing
        // is connected, and the ports may open again.
        std::function<void()> portsOff;
        std::function<void()> linkDown;
        std::function<void()> portsOn;
    };
    // The time the instrument is given to switch off after it was asked to, in link ticks.
    static constexpr int PowerOffTicks = 50;

    // `operationOk`: the link's word on the last operation (see InstrumentReads).
    ServicePolls(Exchange& exchange, bool& operationOk, Events events);

    bool zeroCal(const QString& gasFlag);
    bool spanCal(const QString& gasFlag);
    // Whether gas `index` passed the last zero or span calibration.
    bool zeroStatus(int index) const;
    bool spanStatus(int index) const;
    bool dataClear();
    bool powerOff();

    const QString& zeroResult() const { return zeroResult_; }
    const QString& spanResult() const { return spanResult_; }
    bool clearDone() const { return clearDone_; }
    // The power off waits for the instrument to switch off: its port is in use, as it is while
    // an exchange runs.
    bool poweringOff() const { return poweringOff_; }
    bool eraseAcknowledged() const { return eraseAcknowledged_; }
    // What the question after the last power off found; nothing when the last power off did
    // not go out (and so asked nothing).
    const std::optional<ConnectSequence::AfterPowerOff>& afterPowerOff() const {
        return afterPowerOff_;
    }
    // The instrument meant still answered after the last power off.
    bool stillOn() const { return afterPowerOff_ == ConnectSequence::AfterPowerOff::StillOn; }

    // The answer of a poll ("SZ,C", "S2,C", "XC,C"): whether it was sound; nothing when `key`
    // is not a poll's.
    std::optional<bool> answer(const QString& key, const FrameReceiver::Answer& answer);

  private:
    bool calibrate(const QString& command, const QString& gasFlag, const QString& result);

    Exchange& exchange_;
    bool& operationOk_;
    Events events_;
    QString zeroResult_, spanResult_;
    bool clearDone_ = false;
    bool eraseAcknowledged_ = false;
    std::optional<ConnectSequence::AfterPowerOff> afterPowerOff_;
    bool poweringOff_ = false;
};

}  // namespace comm
