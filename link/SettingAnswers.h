#pragma once

#include <QString>
#include <array>
#include <functional>

#include "core/ClsInstrument.h"
#include "link/FrameReceiver.h"

namespace comm {

// Owns the instrument that the settings reads fill. Each settings answer's fields are checked
// and taken into that instrument (lowering the change flag of what was read), each kind of
// answer by its own step. A write's answer is held against the request that was sent, never
// against an instrument object, which the user may edit while the write waits: its
// acknowledgement, the frame itself, or the value echoed against the request's parameter, cut to
// the width of its field. An answer whose fields are not laid out as its key wants them fails,
// and so does one that does not answer what was sent; both are logged.
class SettingAnswers {
  public:
    // What the answers tell the link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        // The live readings of the five channels came in.
        std::function<void(const std::array<float, 5>& values)> readings;
        // The instrument connected took the serial number it was written.
        std::function<void(const QString& serialNo)> renamed;
    };
    // Widths of the text fields of the settings writes.
    static constexpr int UserIDField = 10;
    static constexpr int SerialField = 12;

    explicit SettingAnswers(Events events) : events_(std::move(events)) {}

    core::clsInstrument* instrument() const { return instrument_; }
    void setInstrument(core::clsInstrument* instrument) { instrument_ = instrument; }

    // The answer of a settings read ("XP,R"), taken into the instrument; whether it was sound.
    bool read(const QString& key, const FrameReceiver::Answer& answer);
    // The answer of a write ("XP,W") to the request `request`; whether it answers what was sent.
    bool written(const QString& key, const FrameReceiver::Answer& answer, const QString& request);

  private:
    using Answer = FrameReceiver::Answer;

    bool liveReading(const Answer& a, core::clsInstrument& inst);
    bool textSetting(const QString& command, const Answer& a, core::clsInstrument& inst);
    bool flagSetting(const QString& command, const Answer& a, core::clsInstrument& inst);
    bool clock(const Answer& a, core::clsInstrument& inst);
    bool analogValues(const Answer& a, core::clsInstrument& inst);
    bool temperatures(const Answer& a, core::clsInstrument& inst);
    bool gasTable(const Answer& a, core::clsInstrument& inst);
    bool calibrationDates(const Answer& a, core::clsInstrument& inst);
    // A write's echo held against `sent`, the parameter of its request.
    bool echoed(const QString& command, const Answer& a, const QString& sent);
    // Log an answer laid out wrong, or one that does not answer what was sent: it fails.
    bool formatError() const;
    bool responseError() const;

    Events events_;
    core::clsInstrument* instrument_ = nullptr;
};

}  // namespace comm
