// The instrument's services: zero and span calibration, the memory clear and the power off.
#include "link/ServicePolls.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "runtime/Strings.h"

namespace comm {

namespace {

bool resultOk(const QString& result, int index) {
    return result.size() == 4 && index >= 0 && index <= 3 && result.at(index) == QLatin1Char('0');
}

}  // namespace

ServicePolls::ServicePolls(Exchange& exchange, bool& operationOk, Events events)
    : exchange_(exchange), operationOk_(operationOk), events_(std::move(events)) {}

bool ServicePolls::calibrate(const QString& command, const QString& gasFlag,
                             const QString& result) {
    if (!events_.ready()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    if (exchange_.write(command + QStringLiteral(",W,") + gasFlag) != Exchange::StatusDone) {
        events_.confirmAfterLast();
        events_.log(platform::LoadResText(TextCalibrationFailed, {NowText()}));
        operationOk_ = false;
        return false;
    }
    operationOk_ = exchange_.confirm(command + QStringLiteral(",C,"),
                                     [&result] { return result.size() == 4; });
    // The results are the instrument meant's only when it answers after the last poll.
    const bool meant = events_.confirmAfterLast();
    operationOk_ = operationOk_ && meant;
    return operationOk_;
}

bool ServicePolls::zeroCal(const QString& gasFlag) {
    return calibrate(QStringLiteral("SZ"), gasFlag, zeroResult_);
}

bool ServicePolls::spanCal(const QString& gasFlag) {
    return calibrate(QStringLiteral("S2"), gasFlag, spanResult_);
}

bool ServicePolls::zeroStatus(int index) const {
    return resultOk(zeroResult_, index);
}

bool ServicePolls::spanStatus(int index) const {
    return resultOk(spanResult_, index);
}

bool ServicePolls::dataClear() {
    eraseAcknowledged_ = false;
    if (!events_.ready()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    // Asked before the start line; the erase itself then goes out at once, and each poll that
    // confirms it asks again, as does the question after the last one.
    if (!events_.confirmIdentity()) return operationOk_ = false;
    events_.log(platform::LoadResText(TextClearStarted));
    operationOk_ = exchange_.write(QStringLiteral("XC,W,")) == Exchange::StatusDone;
    eraseAcknowledged_ = operationOk_;
    if (operationOk_) {
        clearDone_ = false;
        operationOk_ = exchange_.confirm(QStringLiteral("XC,C,"), [this] { return clearDone_; });
    }
    const bool meant = events_.confirmAfterLast();
    operationOk_ = operationOk_ && meant;
    events_.log(platform::LoadResText(operationOk_ ? TextClearFinished : TextClearFailed));
    return operationOk_;
}

bool ServicePolls::powerOff() {
    // What an earlier power off found tells nothing of this one.
    afterPowerOff_.reset();
    if (!events_.ready()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    // Asked before the start line: another instrument in the cradle is not switched off, and
    // the port stays as it is. The power off itself then goes out at once.
    if (!events_.confirmIdentity()) return operationOk_ = false;
    events_.log(platform::LoadResText(TextPowerOffStarted));
    exchange_.write(QStringLiteral("RO,W,"));
    // The instrument is given its time to switch off before it is judged: one that is still
    // busy answering right after the request is not yet one that stays on. The ports stay
    // open meanwhile, so that its lines dropping ends the connection as ever, and the question
    // can be asked at the end. Counted on the program's own tick counter (which the connect
    // logic never resets) and also on the clock, so that the wait ends even when the link
    // ticks stop.
    const int64_t until = exchange_.ticks() + PowerOffTicks;
    QElapsedTimer waited;
    waited.start();
    poweringOff_ = true;
    {
        const auto waitEnds = qScopeGuard([this] { poweringOff_ = false; });
        exchange_.pump().waitWhile([this, until, &waited] {
            return exchange_.ticks() < until && waited.elapsed() < PowerOffTicks * 100;
        });
    }
    afterPowerOff_ = events_.afterPowerOff();
    switch (*afterPowerOff_) {
        case ConnectSequence::AfterPowerOff::StillOn:
            events_.log(QStringLiteral("<<< The instrument still answers after the power off >>>"));
            return operationOk_ = false;
        case ConnectSequence::AfterPowerOff::Unreadable:
            events_.log(QStringLiteral(
                "<<< Whether the instrument switched off is not known: its answer after the "
                "power off could not be read >>>"));
            return operationOk_ = false;
        case ConnectSequence::AfterPowerOff::Another:
            return operationOk_ = false;
        case ConnectSequence::AfterPowerOff::Off:
            break;
    }
    // The lines count as down: an instrument that is on again when the port reopens is then
    // seen as a new connection.
    events_.portsOff();
    events_.linkDown();
    exchange_.setStatus(Exchange::StatusNone);
    events_.portsOn();
    events_.log(platform::LoadResText(TextPowerOffFinished));
    return true;
}

std::optional<bool> ServicePolls::answer(const QString& key, const FrameReceiver::Answer& answer) {
    if (key == QLatin1String("SZ,C")) {
        const QString t = rt::Trim(answer.field(0));
        if (t.size() == 4) {
            zeroResult_ = t;
            return true;
        }
        if (answer.resultChar == SUB) {
            zeroResult_.clear();
            return true;
        }
        events_.log(QStringLiteral("<<< Response error >>>"));
        return false;
    }
    if (key == QLatin1String("S2,C")) {
        const QString t = rt::Trim(answer.field(0));
        spanResult_ = t.size() == 4 ? t : QString();
        return true;
    }
    if (key == QLatin1String("XC,C")) {
        clearDone_ = answer.resultChar == ACK;
        return true;
    }
    return std::nullopt;
}

}  // namespace comm
