#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "core/ClsInstrument.h"
#include "core/RecordLines.h"
#include "link/AnswerKeys.h"
#include "link/Exchange.h"
#include "link/LogBlocks.h"
#include "link/SettingAnswers.h"

namespace comm {

// Owns the reads of the instrument and where their answers go: its settings, command after
// command of the read table (those its ROM number knows), into the instrument the settings
// answers fill; and the downloads of its logs, each into a collection of its own kind (one of
// another kind is refused before anything is sent or emptied), whose blocks it takes in. A read
// sends its request and waits for the whole answer; one that does not end done fails the
// operation. A download, the history or the latest calibrations then leave the link idle; the
// settings read leaves the status its failed request ended with.
class InstrumentReads {
  public:
    // What the reads ask of their link and tell it.
    struct Events {
        // Whether a request may go out (see ConnectSequence::ready).
        std::function<bool()> ready;
        // The progress of a settings read, of a download, and of an alarm log's download.
        std::function<void(const QString& text)> instMessage;
        std::function<void(const QString& text)> interMessage;
        std::function<void(const QString& text)> alarmMessage;
    };
    // One read command of the settings ("" for an unused entry), and the ROM numbers above
    // which it is known.
    struct ReadCommand {
        QString command;
        int32_t minimumRom = -1;
    };
    static const std::array<ReadCommand, 40>& ReadCommandTable();

    // `operationOk`: the link's word on the last operation, which every operation raises as it
    // starts and the services lower.
    InstrumentReads(Exchange& exchange, SettingAnswers& settings, bool& operationOk, Events events);

    LogBlocks& blocks() { return blocks_; }
    const LogBlocks& blocks() const { return blocks_; }

    // Reads every setting into `inst` (cleared first); false when an answer failed.
    bool instrument(core::clsInstrument& inst);
    // The latest calibration of each gas, into `inst`.
    bool latestHistory(core::clsInstrument& inst);
    // The download of the log of `key` into `lines`; alarm logs tell their progress as such.
    bool download(core::RecordLines& lines, const AnswerKey& key, bool alarmMessages);
    // The calibration history, asked with its request number.
    bool history(core::RecordLines& history);

  private:
    // Sends one read request (when the link is ready) and waits while Status keeps `waiting`,
    // passing the messages of `message` on through `emitMessage`.
    void exchange(const QString& command, int32_t waiting, const std::function<QString()>& message,
                  const std::function<void(const QString&)>& emitMessage);
    // The read ended done: true; otherwise the link is left idle.
    bool ended();

    Exchange& exchange_;
    SettingAnswers& settings_;
    bool& operationOk_;
    Events events_;
    LogBlocks blocks_;
};

}  // namespace comm
