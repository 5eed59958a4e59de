#pragma once

#include <QString>
#include <functional>

#include "core/ClsInstrument.h"
#include "link/Exchange.h"
#include "link/ServicePolls.h"
#include "link/SettingAnswers.h"
#include "runtime/OleDate.h"

namespace comm {

// The writes to the instrument: its changed settings, one command each in the write table's
// order, then the command that keeps them; its clock; and its defaults (every setting marked
// changed and written, then the clock set and the memory cleared). A write the instrument does
// not acknowledge keeps its change flag, to be sent again next time, and stops the run. The
// settings' answers are held against the instrument they were written from (SettingAnswers).
// The serial number is written only when it changes: written unchanged, it would make another
// instrument that received it in place of the one meant answer every later question as that
// one. A run is whole only when the instrument meant answers the question after its last request.
class InstrumentWrites {
  public:
    // What the writes ask of their link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        // Whether a request may go out (see ConnectSequence::ready).
        std::function<bool()> ready;
        // Whether the instrument in the cradle is the one meant (ConnectSequence's question),
        // before a request and after the last one.
        std::function<bool()> confirmIdentity;
        std::function<bool()> confirmAfterLast;
        // Right before a new serial number is written, with the user ID the instrument meant
        // holds by then (see ConnectSequence::holdDescription).
        std::function<bool(const QString& userID)> holdDescription;
        // The serial number the connection goes by.
        std::function<QString()> serialNo;
        std::function<void()> restartWait;  // the connect wait counts from now
    };

    // `operationOk`: the link's word on the last operation (see InstrumentReads).
    InstrumentWrites(Exchange& exchange, SettingAnswers& settings, ServicePolls& services,
                     bool& operationOk, Events events);

    // Sends every changed setting group in the fixed order, lowering each group's flags once
    // accepted, then "DW,W,"; true when at least one was sent and all were accepted.
    bool settings(core::clsInstrument& inst);
    // Whether settings() would send anything for `inst`: a row of the write table changed (the
    // serial number only when it differs from the one the connection goes by).
    bool anyToWrite(const core::clsInstrument& inst) const;
    bool dateTime(rt::OleDate date);
    // Writes every setting, the present time and clears the instrument's memory.
    bool initValue(core::clsInstrument& inst);

  private:
    Exchange& exchange_;
    SettingAnswers& settings_;
    ServicePolls& services_;
    bool& operationOk_;
    Events events_;
};

}  // namespace comm
