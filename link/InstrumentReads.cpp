// The reads of the instrument: the settings command by command, and the downloads of its logs.
#include "link/InstrumentReads.h"

namespace comm {

// Built once on first call by the lambda and kept in a function-local static. Of the 40 slots,
// only the indices listed below get a command. The rest keep an empty command and are skipped by
// instrument(). Every entry keeps minimumRom -1, so any ROM number of 0 or more passes the `>`
// test.
const std::array<InstrumentReads::ReadCommand, 40>& InstrumentReads::ReadCommandTable() {
    static const std::array<ReadCommand, 40> table = [] {
        std::array<ReadCommand, 40> t;
        const std::pair<int, const char*> commands[] = {
            {0, "VP,R,"},  {1, "XZ,R,"},  {3, "IN,R,"},  {4, "HN,R,"},  {5, "HC,R,"},
            {7, "AP,R,"},  {8, "XP,R,"},  {9, "XI,R,"},  {10, "SD,R,"}, {11, "SM,R,"},
            {12, "SC,R,"}, {13, "XL,R,"}, {14, "XA,R,"}, {15, "XB,R,"}, {16, "XW,R,"},
            {17, "XT,R,"}, {18, "UL,R,"}, {20, "GJ,R,"}, {21, "A1,R,"}, {22, "A2,R,"},
            {23, "AS,R,"}, {24, "AW,R,"}, {25, "HA,R,"}, {26, "VS,R,"}, {28, "SA,R,"},
            {31, "AO,R,"}, {35, "CZ,R,"}, {36, "XK,R,"}, {37, "UJ,R,"}, {38, "UK,R,"}};
        // Each pair's number is the slot index, so the gaps in the list (2, 6, 19, ...) stay
        // unused entries.
        for (const auto& [index, command] : commands)
            t[index].command = QString::fromLatin1(command);
        return t;
    }();
    return table;
}

InstrumentReads::InstrumentReads(Exchange& exchange, SettingAnswers& settings, bool& operationOk,
                                 Events events)
    : exchange_(exchange),
      settings_(settings),
      operationOk_(operationOk),
      events_(std::move(events)) {}

// When the link is not ready, nothing is sent and the Exchange status is left as it was. The
// callback hands on the pending progress text, but only when it is non-empty.
void InstrumentReads::exchange(const QString& command, int32_t waiting,
                               const std::function<QString()>& message,
                               const std::function<void(const QString&)>& emitMessage) {
    if (!events_.ready()) return;
    exchange_.sendAndWait(command, waiting, [&] {
        const QString text = message();
        if (!text.isEmpty()) emitMessage(text);
    });
}

// Done counts only while operationOk_ is still raised, since the services may lower it during the
// wait. Any other ending resets the status to idle before returning false.
bool InstrumentReads::ended() {
    if (exchange_.status() == Exchange::StatusDone && operationOk_) return true;
    exchange_.setStatus(Exchange::StatusIdle);
    return false;
}

// The answers fill `inst`, through the settings_ binding, after its data is cleared. After the
// first request that does not end done, the loop still walks the table but sends nothing more, so
// the failed status stays in the exchange.
bool InstrumentReads::instrument(core::clsInstrument& inst) {
    if (!events_.ready()) return false;
    exchange_.setCancel(false);
    operationOk_ = true;
    bool result = true;
    settings_.setInstrument(&inst);
    inst.ClearDatas();
    inst.setFailLine(QString());
    for (const ReadCommand& entry : ReadCommandTable()) {
        if (entry.command.isEmpty() || !result) continue;
        // Strict comparison: a ROM number equal to minimumRom does not get the command.
        if (!(inst.RomNumber() > entry.minimumRom)) continue;
        exchange(
            entry.command, Exchange::StatusSingleRead, [&inst] { return inst.MessageString(); },
            [this, &inst](const QString& text) {
                inst.setMessageString(QString());
                events_.instMessage(text);
            });
        if (exchange_.status() != Exchange::StatusDone) result = false;
    }
    return result;
}

// The log kind is bound to `lines` before clearing, so the blocks the answer brings go into this
// collection.
bool InstrumentReads::download(core::RecordLines& lines, const AnswerKey& key, bool alarmMessages) {
    // A collection of another log is refused before anything is sent or emptied.
    if (lines.Kind() != key.log) return false;
    if (!events_.ready()) return false;
    blocks_.binding(key.log) = &lines;
    lines.Clear();
    lines.setFailLine(QString());
    operationOk_ = true;
    exchange_.setCancel(false);
    // `alarmMessages` only chooses which event carries the progress; the request and its
    // collection stay the same.
    exchange(
        key.request(), Exchange::StatusMultiRead, [&lines] { return lines.MessageString(); },
        [this, &lines, alarmMessages](const QString& text) {
            lines.setMessageString(QString());
            if (alarmMessages)
                events_.alarmMessage(text);
            else
                events_.interMessage(text);
        });
    return ended();
}

bool InstrumentReads::history(core::RecordLines& history) {
    if (history.Kind() != keys::History.log) return false;
    if (!events_.ready()) return false;
    blocks_.binding(keys::History.log) = &history;
    history.Clear();
    bool result = true;
    // One pass, for the history of gas 4 (request number 3).
    for (int16_t requestNo = 3; requestNo <= 3; ++requestNo) {
        blocks_.setHistoryRequestNo(requestNo);
        operationOk_ = true;
        exchange_.setCancel(false);
        exchange(
            keys::History.request() + QStringLiteral("%1,").arg(requestNo + 1),
            Exchange::StatusMultiRead, [&history] { return history.MessageString(); },
            [this, &history](const QString& text) {
                history.setMessageString(QString());
                events_.interMessage(text);
            });
        if (!ended()) result = false;
    }
    // Left at 3 whatever the loop did, so the blocks are read as gas 4's history afterwards too.
    blocks_.setHistoryRequestNo(3);
    return result;
}

// The calibration answer is written into `inst` through settings_, without clearing its other
// data.
bool InstrumentReads::latestHistory(core::clsInstrument& inst) {
    if (!events_.ready()) return false;
    settings_.setInstrument(&inst);
    operationOk_ = true;
    // A cancel left over from an earlier download must not swallow this answer.
    exchange_.setCancel(false);
    exchange(
        keys::LatestCalibration.request(), Exchange::StatusSingleRead,
        [&inst] { return inst.MessageString(); },
        [this, &inst](const QString& text) {
            inst.setMessageString(QString());
            events_.interMessage(text);
        });
    return ended();
}

}  // namespace comm
