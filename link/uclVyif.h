#pragma once

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/ClsInstrument.h"
#include "core/RecordLines.h"
#include "core/SerialLog.h"
#include "link/AnswerKeys.h"
#include "link/ConnectSequence.h"
#include "link/CountedScope.h"
#include "link/DumpRead.h"
#include "link/Exchange.h"
#include "link/FrameIntake.h"
#include "link/InstrumentIdentity.h"
#include "link/InstrumentReads.h"
#include "link/InstrumentWrites.h"
#include "link/LiveReadings.h"
#include "link/PortKeeper.h"
#include "link/RomDumpList.h"
#include "link/SerialLogLines.h"
#include "link/ServicePolls.h"
#include "link/SettingAnswers.h"
#include "platform/EventPump.h"
#include "platform/SerialPort.h"
#include "runtime/OleDate.h"
#include "runtime/RuntimeError.h"

namespace comm {

// The instrument link: the program's only way to the instrument. It keeps the control's
// properties and events, moves its request out (Exchange) and its connection (ConnectSequence)
// on a 100 ms tick, keeps the port keeper's probe and the infrared keep-alive, answers its ports'
// notifications, and hands the rest to its objects: the received frames (FrameIntake), the
// settings' answers (SettingAnswers), the reads and the logs' blocks (InstrumentReads,
// LogBlocks), the writes (InstrumentWrites), the services (ServicePolls), the live readings
// (LiveReadings), the memory dump (DumpRead) and the serial log (SerialLogLines). It reports to
// its host through queued signals.
class uclVyif : public QObject {
    Q_OBJECT
  public:
    // Exchange status values (see Exchange).
    using StatusValue = Exchange::StatusValue;
    using enum Exchange::StatusValue;
    // Link states (see ConnectSequence).
    using LinkStateValue = ConnectSequence::LinkStateValue;
    using enum ConnectSequence::LinkStateValue;

    uclVyif(platform::SerialPort& serial, platform::InfraredPort& infrared,
            QObject* parent = nullptr);

    // The host's stored properties, read after construction ("Enabled", "CommPort",
    // "DTREnable", "RTSEnable", "Settings"); missing keys take their defaults.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // ---- public members ----
    // Hands a line to the serial log while it is on; returns at once.
    void AddLog(const QString& text);
    int16_t Timeout() const;
    void setTimeout(int16_t seconds);  // error 6 above 3276
    int16_t Retry() const { return exchange_.retries(); }
    void setRetry(int16_t retry) { exchange_.setRetries(retry); }
    bool Cancel() const { return exchange_.cancelled(); }
    void setCancel(bool cancel) { exchange_.setCancel(cancel); }
    int16_t DumpListFileNo() const { return dumpListFileNo_; }
    void setDumpListFileNo(int16_t no) { dumpListFileNo_ = no; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int CommPort() const;
    void setCommPort(int port);  // always the serial port's
    bool SerialComm() const { return serialComm_; }
    void setSerialComm(bool on) { serialComm_ = on; }
    bool PortOpen() const;
    void setPortOpen(bool open);  // a failure leaves the port closed; the reason is logged
    // Why the last opening of the serial port failed ("" after one that succeeded): the host
    // tells the user, since opening reports nothing to its caller.
    QString LastOpenError() const { return keeper_.lastOpenError(); }
    // A serial port that is gone, or did not open, is looked for by the link itself, one
    // look-up per connect interval, through `search` (see PortKeeper).
    void setPortSearch(PortKeeper::Search search) { keeper_.setSearch(std::move(search)); }
    bool PortLostState() const { return keeper_.searching(); }
    // An adapter of the instrument's kind is there (a port open, or one that opened and has not
    // gone since): what the port lamp shows.
    bool PortThere() const { return keeper_.adapterThere(); }
    // Ticks between two look-ups for a lost port: the spacing of the connect attempts.
    static constexpr int ReopenTicks = PortKeeper::IntervalTicks;
    // An instrument that answers the connect request but gives no serial number is asked again
    // at once for the first attempts (a frame lost on the line), then once an interval.
    static constexpr int QuickIdentifyAttempts = ConnectSequence::QuickIdentifyAttempts;
    static constexpr int IdentifyIntervalTicks = ConnectSequence::IdentifyIntervalTicks;
    bool DTREnable() const;
    void setDTREnable(bool on);
    int Handshaking() const;
    void setHandshaking(int mode);
    float FactCal(int index) const;
    void setFactCal(int index, float value);
    void setSystemBlock(bool) {}
    bool RTSEnable() const;
    void setRTSEnable(bool on);
    int16_t SerialFileNo() const { return serialLog_.fileNo(); }
    void setSerialFileNo(int16_t no) { serialLog_.setFileNo(no); }
    QString Settings() const;
    void setSettings(const QString& settings);
    bool DisConnect();
    bool Connected() const { return connect_.connected(); }
    // The instrument connected now, with the serial number it gave as it connected; connection
    // 0 while none is (or while one is still being asked for its serial number).
    InstrumentIdentity Identity() const { return connect_.identity(); }
    // While a target is set, the operations send only to that instrument: with another one or
    // none connected they fail before sending, and the link keeps what it found instead (see
    // InstrumentTarget, which sets it). The sensor ID read whole from it, if it was, tells it
    // from another instrument that gives its serial number (see ConnectSequence).
    const std::optional<InstrumentIdentity>& Target() const { return connect_.target(); }
    const std::optional<QString>& TargetSensorID() const { return connect_.targetSensorID(); }
    void setTarget(std::optional<InstrumentIdentity> target,
                   std::optional<QString> sensorID = std::nullopt) {
        connect_.setTarget(std::move(target), std::move(sensorID));
    }
    const std::optional<InstrumentIdentity>& RefusedFor() const { return connect_.refusedFor(); }
    // Requests that change the instrument sent so far (writes, and the polls that confirm
    // them): whether a command that was refused part-way had sent anything before.
    int64_t WritesSent() const { return exchange_.writesSent(); }
    // Whether the target, if one is set, is the instrument connected now; when it is not, the
    // refusal is kept and logged once.
    bool OnTarget() { return connect_.onTarget(); }
    // Asks the instrument in the cradle for its serial number on the target's connection (see
    // ConnectSequence::confirmIdentity): before a command tells that it starts, and after each
    // part of a download, before that part is stored. Lowers Cancel first, as an operation
    // does. True with no target set, while connected.
    bool ConfirmIdentity() {
        exchange_.setCancel(false);
        return linkReady() && connect_.confirmIdentity();
    }
    // What the last question for the serial number found, or LineLost when the command was
    // refused before it could ask.
    const CradleAnswer& LastAnswer() const { return connect_.lastAnswer(); }
    // The requests that changed the instrument (see WriteJournal).
    const WriteJournal& Journal() const { return exchange_.journal(); }
    // True while one of the link's own handlers (its clocks, its ports' notifications) runs.
    // The host's event handlers never run then: the link raises its events from the event loop.
    bool InsideHandler() const { return handlerDepth_ > 0; }
    void setConnected(bool) {}
    bool TimerEnabled() const { return tmrTimer_.isActive(); }
    void setTimerEnabled(bool on);
    // Widths of the text fields of the settings writes.
    static constexpr int UserIDField = SettingAnswers::UserIDField;
    static constexpr int SerialField = SettingAnswers::SerialField;

    int32_t Status() const { return exchange_.status(); }
    void setStatus(int32_t status) { exchange_.setStatus(status); }
    void DataSend(const QString& datas, bool initFlag = false) { exchange_.send(datas, initFlag); }

    // Where the serial log goes (written while SerialFileNo is 1 or more).
    void setSerialLogPath(const QString& path) { serialLog_.setPath(path); }
    // SerialLog.log in the program folder unless the host chose another file.
    QString serialLogPath() const { return serialLog_.path(); }

    // The pump the operations wait through (the program's event loop unless a test sets one).
    void setEventPump(platform::EventPump* pump) { exchange_.setPump(pump); }

    // ---- bound objects ----
    core::clsInstrument* Instrument() const { return settings_.instrument(); }
    void setInstrument(core::clsInstrument* instrument) { settings_.setInstrument(instrument); }
    core::RecordLines* Intervals() const { return bound(core::LogKind::IntervalTrend); }
    void setIntervals(core::RecordLines* intervals) {
        bind(core::LogKind::IntervalTrend, intervals);
    }
    core::RecordLines* Alarms() const { return bound(core::LogKind::AlarmTrend); }
    void setAlarms(core::RecordLines* alarms) { bind(core::LogKind::AlarmTrend, alarms); }
    core::RecordLines* History() const { return bound(core::LogKind::CalibrationHistory); }
    void setHistory(core::RecordLines* history) {
        bind(core::LogKind::CalibrationHistory, history);
    }

    // ---- reads and downloads (see InstrumentReads) ----
    // Reads every setting into `inst` (cleared first); False when an answer failed.
    bool GetInstrument(core::clsInstrument& inst) { return reads_.instrument(inst); }
    bool GetInterval(core::RecordLines& intervals) {
        return reads_.download(intervals, keys::Intervals, false);
    }
    bool GetHistory(core::RecordLines& history) { return reads_.history(history); }
    bool GetLatestHistory(core::clsInstrument& inst) { return reads_.latestHistory(inst); }
    bool GetAlarm(core::RecordLines& alarms) { return reads_.download(alarms, keys::Alarms, true); }
    bool GetAlarmEvent(core::RecordLines& events) {
        return reads_.download(events, keys::AlarmEvents, true);
    }
    bool GetTroubleEvent(core::RecordLines& events) {
        return reads_.download(events, keys::TroubleEvents, true);
    }
    bool GetPowerEvent(core::RecordLines& events) {
        return reads_.download(events, keys::PowerEvents, true);
    }

    // ---- writes (see InstrumentWrites) ----
    // Sends every changed setting group in the fixed order, then "DW,W,"; True when at least
    // one was sent and all were accepted. What is sent is `given` as it is when called; once the
    // run ends, each group accepted has its flags lowered in `kept` where its value is still the
    // one sent (an edit made meanwhile stays marked changed).
    bool SetInstrument(const core::clsInstrument& given, core::clsInstrument& kept) {
        return writes_.settings(given, kept);
    }
    bool SetInstrument(core::clsInstrument& inst) { return writes_.settings(inst); }
    // Whether SetInstrument would write anything of `inst` to the instrument connected.
    bool AnyToWrite(const core::clsInstrument& inst) const { return writes_.anyToWrite(inst); }
    bool SetDateTime(rt::OleDate date) { return writes_.dateTime(date); }
    // Writes every setting of `given`, the present time and clears the instrument's memory; the
    // flags of what was written are lowered in `kept` as SetInstrument does.
    bool SetInitValue(const core::clsInstrument& given, core::clsInstrument& kept) {
        return writes_.initValue(given, kept);
    }
    bool SetInitValue(core::clsInstrument& inst) { return writes_.initValue(inst); }

    // ---- calibration, clear, power off (see ServicePolls), live readings (LiveReadings) ----
    bool ZeroCal(const QString& gasFlag) { return services_.zeroCal(gasFlag); }
    bool SpanCal(const QString& gasFlag) { return services_.spanCal(gasFlag); }
    bool ZeroStatus(int index) const { return services_.zeroStatus(index); }
    bool SpanStatus(int index) const { return services_.spanStatus(index); }
    bool BodyDataClear() { return services_.dataClear(); }
    bool BodyPowerOff() { return services_.powerOff(); }
    bool RunDensty() const { return live_.running(); }
    void setRunDensty(bool run) { live_.setRunning(run); }
    // The 1 s live-reading tick; tests call it directly.
    void tmrDenst_Timer() {
        const CountedScope handling(handlerDepth_);
        live_.poll();
    }

    // ---- memory dump list (see DumpRead) ----
    // Reads memory area `cmd` ("EP", "EF", "ES") into the list file `fileName`.
    bool GetRomDump(const QString& fileName, const QString& cmd) {
        return dump_.read(fileName, cmd);
    }
    // The part of a dump line after its address: the 16 bytes in hex and as characters.
    static QString FormatDumpLine(const QString& digits) { return RomDumpList::FormatLine(digits); }

    // Results of calibration and clear answers.
    QString ZeroResult() const { return services_.zeroResult(); }
    QString SpanResult() const { return services_.spanResult(); }
    bool ClearDone() const { return services_.clearDone(); }
    // Whether the instrument accepted the last erase ("XC,W" acknowledged): from then on it
    // erases its data whether or not the polls that confirm it are answered.
    bool EraseAcknowledged() const { return services_.eraseAcknowledged(); }
    // Whether the instrument meant still answered after the last power off: not switched off.
    bool StillOnAfterPowerOff() const { return services_.stillOn(); }
    // What the question at the end of the last power off's wait found (see ServicePolls);
    // nothing when that power off did not go out.
    const std::optional<ConnectSequence::AfterPowerOff>& AfterPowerOff() const {
        return services_.afterPowerOff();
    }
    bool OperationOk() const { return operationOk_; }

    // The read commands of GetInstrument, in their order ("" for an unused entry).
    using ReadCommand = InstrumentReads::ReadCommand;
    static const std::array<ReadCommand, 40>& ReadCommandTable() {
        return InstrumentReads::ReadCommandTable();
    }

    int32_t LinkState() const { return connect_.state(); }
    int16_t RetryCount() const { return exchange_.retryCount(); }
    QString LastFrame() const { return exchange_.lastFrame(); }

    // The 100 ms link tick; tests call it directly.
    void tmrTimer_Timer();
    // Notifications of the two ports.
    void mscComm_OnComm(int code);
    void ZvIrDA1_OnComm(int code);

  signals:
    void OnConnect();
    void Densty(float v0, float v1, float v2, float v3, float v4);
    void ConnectRetry(int16_t count);
    void InstMessage(const QString& text);
    void InterMessage(const QString& text);
    void AlarmMessage(const QString& text);
    void DumpMessage(const QString& text);
    void CommLost();
    void IrDAError(int16_t detail);
    void StsTransmit();
    void StsIdle();
    // The serial port was lost, with the reason; and opened again.
    void PortLost(const QString& reason);
    void PortReopened();
    // An adapter of the instrument's kind is there again, or none is any more.
    void PortPresence(bool there);
    // The instrument answers the connect request but does not give its serial number: it is
    // not connected, and nothing else is sent to it. Raised once until something changes (it
    // gives its serial number, its lines drop, the port is lost or opened anew).
    void Unidentified();

  private:
    bool infraredCarriesLink() const;
    // Puts a frame on the port that carries the link (the exchange's way to the line).
    void transmit(const QString& frame, bool first);
    // What the link's objects tell it and ask of its ports.
    Exchange::Events exchangeEvents();
    ConnectSequence::Events connectEvents();
    PortKeeper::Events keeperEvents();
    SettingAnswers::Events settingsEvents();
    ServicePolls::Events servicesEvents();
    InstrumentReads::Events readsEvents();
    InstrumentWrites::Events writesEvents();
    DumpRead::Events dumpEvents();
    LiveReadings::Events liveEvents();
    FrameIntake::Events intakeEvents();
    // The port whose properties the pass-through members reach.
    platform::LinePort& activePort() const;
    // An operation needs the instrument: without a connection, or with another one than the
    // target, it fails at once (Status 7), before it sends or empties anything.
    bool linkReady() { return connect_.ready(); }
    void logLineError(int textId);
    // The instrument in the cradle's description (see ConnectSequence::Description).
    std::optional<ConnectSequence::Description> describe();
    // The collection a download of `log` goes into.
    core::RecordLines* bound(core::LogKind log) const { return reads_.blocks().bound(log); }
    void bind(core::LogKind log, core::RecordLines* lines) { reads_.blocks().binding(log) = lines; }
    // The serial port is gone: the connection with it, and whatever exchange ran.
    void serialPortLost();
    // The steps of the link tick (the connect sequence and the time-out of the request waiting
    // on a connected link are those of their objects): the port keeper's tick with the probe it
    // asks for; the infrared link's keep-alive.
    void tickPortKeeper();
    void tickKeepAlive();
    // Ticks between two keep-alives of the infrared link.
    static constexpr int16_t KeepAliveTicks = 5;
    // One tick of the wait for the answer to the keeper's probe of a connected instrument.
    void awaitProbe();
    // Events reach the host from the event loop, never from inside a tick or a receive.
    template <class F>
    void raise(F&& emitter) {
        QMetaObject::invokeMethod(this, std::forward<F>(emitter), Qt::QueuedConnection);
    }

    platform::SerialPort& serial_;
    platform::InfraredPort& infrared_;
    QTimer tmrTimer_;
    int handlerDepth_ = 0;

    bool serialComm_ = false;
    int16_t keepAliveCountdown_ = 0;
    std::array<float, 5> factCal_{};
    SerialLogLines serialLog_;
    int16_t dumpListFileNo_ = 0;
    // The keeper's probe: waiting for its answer, for how many ticks, and the status before it.
    bool probing_ = false;
    int probeTicks_ = 0;
    int32_t statusBeforeProbe_ = StatusNone;
    bool linesOff_ = false;
    bool enabled_ = true;
    // The link's word on the last operation: raised as each starts, lowered by a service.
    bool operationOk_ = false;
    // The request out and its status, retries and time-out.
    Exchange exchange_;
    // Where the connection stands and which instrument it is with.
    ConnectSequence connect_;
    PortKeeper keeper_;
    SettingAnswers settings_;
    ServicePolls services_;
    InstrumentReads reads_;
    InstrumentWrites writes_;
    DumpRead dump_;
    LiveReadings live_;
    FrameIntake intake_;
};

}  // namespace comm
