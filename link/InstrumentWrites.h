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
// changed and written, then the clock set and the memory cleared). A run of settings works on a
// copy of the instrument as it was given: the user may edit the page while a write waits, and
// that changes neither what the run sends nor how an echo is judged (against the request sent,
// SettingAnswers). Only once the run ends is what it learned carried back: the change flags of
// the rows the instrument took are lowered where the value there is still the one sent, so an
// edit made meanwhile stays marked, to be sent next time. A write the instrument does not
// acknowledge keeps its change flag, to be sent again next time, and stops the run.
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
    InstrumentWrites(Exchange& exchange, ServicePolls& services, bool& operationOk, Events events);

    // Sends every changed setting group of `given`, as it is when called, in the fixed order,
    // then "DW,W,"; true when at least one was sent and all were accepted. Once the run ends, the
    // flags of each group accepted are lowered in `kept` where its value is still the one sent.
    bool settings(const core::clsInstrument& given, core::clsInstrument& kept);
    bool settings(core::clsInstrument& inst) { return settings(inst, inst); }
    // Whether settings() would send anything for `inst`: a row of the write table changed (the
    // serial number only when it differs from the one the connection goes by).
    bool anyToWrite(const core::clsInstrument& inst) const;
    bool dateTime(rt::OleDate date);
    // Writes every setting of `given`, the present time and clears the instrument's memory; the
    // flags of what was written are lowered in `kept` as settings() does.
    bool initValue(const core::clsInstrument& given, core::clsInstrument& kept);
    bool initValue(core::clsInstrument& inst) { return initValue(inst, inst); }

  private:
    Exchange& exchange_;
    ServicePolls& services_;
    bool& operationOk_;
    Events events_;
};

}  // namespace comm
