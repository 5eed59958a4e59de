// The reads of the instrument: its settings, command after command of the read table (those
// its ROM number knows), and the downloads of its logs, each into a collection of its own kind
// (one of another kind is refused before anything is sent). A read sends its request and waits
// for the whole answer; one that does not end done fails the operation.

#include "link/Frame.h"
#include "link/uclVyif.h"

namespace comm {

const std::array<uclVyif::ReadCommand, 40>& uclVyif::ReadCommandTable() {
    // Built once, on first use: only 30 of the 40 slots get a command, and GetInstrument skips the
    // slots left empty, so a slot's index fixes its place in the read order.
    static const std::array<ReadCommand, 40> table = [] {
        std::array<ReadCommand, 40> t;
        const std::pair<int, const char*> commands[] = {
            {0, "VP,R,"},  {1, "XZ,R,"},  {3, "IN,R,"},  {4, "HN,R,"},  {5, "HC,R,"},
            {7, "AP,R,"},  {8, "XP,R,"},  {9, "XI,R,"},  {10, "SD,R,"}, {11, "SM,R,"},
            {12, "SC,R,"}, {13, "XL,R,"}, {14, "XA,R,"}, {15, "XB,R,"}, {16, "XW,R,"},
            {17, "XT,R,"}, {18, "UL,R,"}, {20, "GJ,R,"}, {21, "A1,R,"}, {22, "A2,R,"},
            {23, "AS,R,"}, {24, "AW,R,"}, {25, "HA,R,"}, {26, "VS,R,"}, {28, "SA,R,"},
            {31, "AO,R,"}, {35, "CZ,R,"}, {36, "XK,R,"}, {37, "UJ,R,"}, {38, "UK,R,"}};
        for (const auto& [index, command] : commands)
            t[index].command = QString::fromLatin1(command);
        return t;
    }();
    return table;
}

// Without a ready link nothing is sent. Each time the callback runs, the text is fetched again,
// and only a non-empty one is passed on.
void uclVyif::exchange(const QString& command, int32_t waiting,
                       const std::function<QString()>& message,
                       const std::function<void(const QString&)>& emitMessage) {
    if (!linkReady()) return;
    exchange_.sendAndWait(command, waiting, [&] {
        const QString text = message();
        if (!text.isEmpty()) emitMessage(text);
    });
}

bool uclVyif::GetInstrument(core::clsInstrument& inst) {
    if (!linkReady()) return false;
    exchange_.setCancel(false);
    // instrument_ points at `inst`, so the answers of the setting reads land in it; the flag and
    // cancel are reset so nothing left over from the last operation fails this one.
    operationOk_ = true;
    bool result = true;
    instrument_ = &inst;
    inst.ClearDatas();
    inst.setFailLine(QString());
    for (const ReadCommand& entry : ReadCommandTable()) {
        // Once one read has failed, every later entry is passed over, so nothing more is sent.
        if (entry.command.isEmpty() || !result) continue;
        // Strictly greater: with a minimumRom of 5, ROM 5 skips the command and ROM 6 sends it.
        if (!(inst.RomNumber() > entry.minimumRom)) continue;
        exchange(
            entry.command, StatusSingleRead, [&inst] { return inst.MessageString(); },
            [this, &inst](const QString& text) {
                // Cleared before it is raised, so the same text is not emitted a second time.
                inst.setMessageString(QString());
                raise([this, text] { emit InstMessage(text); });
            });
        // Only the status is checked here; operationOk_ is not consulted for the setting reads.
        if (exchange_.status() != StatusDone) result = false;
    }
    return result;
}

bool uclVyif::download(core::RecordLines& lines, const AnswerKey& key, bool alarmMessages) {
    // A collection of another log is refused before anything is sent or emptied.
    if (lines.Kind() != key.log) return false;
    if (!linkReady()) return false;
    // Bound before the request goes out, so that the blocks of the answer are routed into this
    // collection.
    logBinding(key.log) = &lines;
    lines.Clear();
    lines.setFailLine(QString());
    operationOk_ = true;
    exchange_.setCancel(false);
    exchange(
        key.request(), StatusMultiRead, [&lines] { return lines.MessageString(); },
        [this, &lines, alarmMessages](const QString& text) {
            lines.setMessageString(QString());
            // The alarm trend and the event logs raise AlarmMessage; the intervals raise
            // InterMessage.
            if (alarmMessages)
                raise([this, text] { emit AlarmMessage(text); });
            else
                raise([this, text] { emit InterMessage(text); });
        });
    // Success needs both the done status and operationOk_. On failure the status goes back to
    // idle, so that LiveReadings, which polls only on idle or done, may send again.
    if (exchange_.status() == StatusDone && operationOk_) return true;
    exchange_.setStatus(StatusIdle);
    return false;
}

bool uclVyif::GetInterval(core::RecordLines& intervals) {
    return download(intervals, keys::Intervals, false);
}

bool uclVyif::GetAlarm(core::RecordLines& alarms) {
    return download(alarms, keys::Alarms, true);
}

bool uclVyif::GetAlarmEvent(core::RecordLines& events) {
    return download(events, keys::AlarmEvents, true);
}

bool uclVyif::GetTroubleEvent(core::RecordLines& events) {
    return download(events, keys::TroubleEvents, true);
}

bool uclVyif::GetPowerEvent(core::RecordLines& events) {
    return download(events, keys::PowerEvents, true);
}

bool uclVyif::GetHistory(core::RecordLines& history) {
    if (history.Kind() != keys::History.log) return false;
    if (!linkReady()) return false;
    history_ = &history;
    history.Clear();
    bool result = true;
    // One pass, for the history of gas 4 (request number 3).
    for (historyRequestNo_ = 3; historyRequestNo_ <= 3; ++historyRequestNo_) {
        operationOk_ = true;
        exchange_.setCancel(false);
        // With historyRequestNo_ at 3 the request ends in "4,". While the answer is taken in, the
        // number stays at 3, and the history's lines are read with it.
        exchange(
            keys::History.request() + QStringLiteral("%1,").arg(historyRequestNo_ + 1),
            StatusMultiRead, [&history] { return history.MessageString(); },
            [this, &history](const QString& text) {
                history.setMessageString(QString());
                raise([this, text] { emit InterMessage(text); });
            });
        if (!(exchange_.status() == StatusDone && operationOk_)) {
            result = false;
            exchange_.setStatus(StatusIdle);
        }
    }
    // The loop leaves the number at 4; it is set back to 3, the number the history's lines go by.
    historyRequestNo_ = 3;
    return result;
}

bool uclVyif::GetLatestHistory(core::clsInstrument& inst) {
    if (!linkReady()) return false;
    // The answer is taken into `inst`, as with GetInstrument, but only one request is sent, and
    // failure also needs operationOk_.
    instrument_ = &inst;
    operationOk_ = true;
    // A cancel left over from an earlier download must not swallow this answer.
    exchange_.setCancel(false);
    exchange(
        keys::LatestCalibration.request(), StatusSingleRead,
        [&inst] { return inst.MessageString(); },
        [this, &inst](const QString& text) {
            inst.setMessageString(QString());
            raise([this, text] { emit InterMessage(text); });
        });
    if (exchange_.status() == StatusDone && operationOk_) return true;
    exchange_.setStatus(StatusIdle);
    return false;
}

}  // namespace comm
