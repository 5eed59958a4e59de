#pragma once

#include <cstdint>
#include <memory>

#include "core/ClsInstrument.h"
#include "link/InstrumentIdentity.h"
#include "records/ClsAlarms.h"
#include "records/ClsHistorys.h"
#include "records/ClsIntervals.h"
#include "records/EventCollections.h"

namespace download {

// Which long operation runs: 0 none (or the instrument-information download), 1 a single
// download or the memory dump list, 3 zero calibration, 4 span calibration, 5 the complete
// download, 6 the automatic download, 7 a write of the settings pages, 8 writing a file. The
// progress window chooses its texts by it.
inline int32_t ActivityCode = 0;

// What the main window keeps of the connected instrument: its information and one collection
// per log, each made on first use and refilled by every download of its kind.
class WindowLogs {
  public:
    core::clsInstrument& instrument() {
        if (!instrument_) instrument_ = std::make_unique<core::clsInstrument>();
        return *instrument_;
    }
    records::clsIntervals intervals;
    records::clsAlarms alarms;
    records::clsHistorys history;
    records::clsAlarmEvents alarmEvents;
    records::clsTroubleEvents troubleEvents;
    records::clsPowerEvents powerEvents;

    // The instrument whose information was read last (none before the first read).
    comm::InstrumentIdentity readFrom;
    // The instrument the Set page's writes and calibrations are meant for: the one whose
    // settings the page shows, when they were read from an instrument; else the one connected.
    comm::InstrumentIdentity settingsTarget(const comm::InstrumentIdentity& connected) {
        return readFrom.connected() && instrument().CommFlags() != 0 ? readFrom : connected;
    }

  private:
    std::unique_ptr<core::clsInstrument> instrument_;
};

}  // namespace download
