// The instrument's services: zero and span calibration and the memory clear, each written and
// then polled until the instrument reports it done, the user cancels or a ceiling of five
// minutes passes (an erase the instrument accepted is known as such, confirmed or not); the
// power off, after which the lines count as down; and the live readings, one poll at a time on
// their own timer while no other request waits for its answer.

#include <QElapsedTimer>

#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"

namespace comm {

namespace {

// The power-off wait.
constexpr int PowerOffTicks = 50;

bool resultOk(const QString& result, int index) {
    return result.size() == 4 && index >= 0 && index <= 3 && result.at(index) == QLatin1Char('0');
}

}  // namespace

bool uclVyif::calibrate(const QString& command, const QString& gasFlag, QString& result) {
    if (!linkReady()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    if (exchange_.write(command + QStringLiteral(",W,") + gasFlag) != StatusDone) {
        AddLog(platform::LoadResText(TextCalibrationFailed, {NowText()}));
        operationOk_ = false;
        return false;
    }
    operationOk_ = exchange_.confirm(command + QStringLiteral(",C,"),
                                     [&result] { return result.size() == 4; });
    return operationOk_;
}

bool uclVyif::ZeroCal(const QString& gasFlag) {
    return calibrate(QStringLiteral("SZ"), gasFlag, zeroResult_);
}

bool uclVyif::SpanCal(const QString& gasFlag) {
    return calibrate(QStringLiteral("S2"), gasFlag, spanResult_);
}

bool uclVyif::ZeroStatus(int index) const {
    return resultOk(zeroResult_, index);
}
bool uclVyif::SpanStatus(int index) const {
    return resultOk(spanResult_, index);
}

bool uclVyif::BodyDataClear() {
    eraseAcknowledged_ = false;
    if (!linkReady()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    // Asked before the start line; the erase itself then goes out at once, and each poll that
    // confirms it asks again.
    if (!connect_.confirmIdentity()) return operationOk_ = false;
    AddLog(platform::LoadResText(TextClearStarted));
    operationOk_ = exchange_.write(QStringLiteral("XC,W,")) == StatusDone;
    eraseAcknowledged_ = operationOk_;
    if (operationOk_) {
        clearDone_ = false;
        operationOk_ = exchange_.confirm(QStringLiteral("XC,C,"), [this] { return clearDone_; });
    }
    AddLog(platform::LoadResText(operationOk_ ? TextClearFinished : TextClearFailed));
    return operationOk_;
}

bool uclVyif::BodyPowerOff() {
    if (!linkReady()) return false;
    operationOk_ = true;
    exchange_.setCancel(false);
    // Asked before the start line: another instrument in the cradle is not switched off, and
    // the port stays as it is. The power off itself then goes out at once.
    if (!connect_.confirmIdentity()) return operationOk_ = false;
    AddLog(platform::LoadResText(TextPowerOffStarted));
    exchange_.write(QStringLiteral("RO,W,"));
    if (serial_.portOpen()) serial_.close();
    // The lines count as down: an instrument that is on again when the port reopens is then
    // seen as a new connection.
    serial_.resetModemLines();
    infrared_.setPortOpen(false);
    connect_.restartWait();
    // Counted on the program's own tick counter (which the connect logic never resets) and
    // also on the clock, so that the wait ends even when the link ticks stop.
    const int64_t until = exchange_.ticks() + PowerOffTicks;
    QElapsedTimer waited;
    waited.start();
    exchange_.pump().waitWhile([this, until, &waited] {
        return exchange_.ticks() < until && waited.elapsed() < PowerOffTicks * 100;
    });
    connect_.setState(LinkNone);
    exchange_.setStatus(StatusNone);
    if (!serialComm_) infrared_.setPortOpen(true);
    AddLog(platform::LoadResText(TextPowerOffFinished));
    return true;
}

void uclVyif::setRunDensty(bool run) {
    if (run == RunDensty()) return;
    if (run) {
        tmrDenst_.start();
        connect_.restartWait();
    } else {
        exchange_.pump().waitWhile(
            [this] { return densityInFlight_ && exchange_.status() == StatusSingleRead; });
        tmrDenst_.stop();
        densityInFlight_ = false;
    }
}

void uclVyif::tmrDenst_Timer() {
    const CountedScope handling(handlerDepth_);
    try {
        // Only the poll's own request can time out here, never a connect attempt or a read of
        // an operation that holds Status 4.
        if (densityInFlight_ && exchange_.status() == StatusSingleRead) {
            AddLog(platform::LoadResText(TextLiveReadingTimeOut, {NowText()}));
            exchange_.setStatus(StatusIdle);
            densityInFlight_ = false;
            return;
        }
        densityInFlight_ = false;
        if (Connected() && (exchange_.status() == StatusIdle || exchange_.status() == StatusDone)) {
            exchange_.setStatus(StatusSingleRead);
            exchange_.resetRetries();
            densityInFlight_ = true;
            exchange_.send(BuildFrame(keys::LiveReadings.request(), EOT), false);
        }
    } catch (const rt::RuntimeError& e) {
        qWarning("Live readings: %s", qPrintable(e.description()));
    }
}

}  // namespace comm
