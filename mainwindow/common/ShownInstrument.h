#pragma once

#include "core/ClsInstrument.h"
#include "link/InstrumentIdentity.h"
#include "link/uclVyif.h"

namespace download {

// The instrument whose settings the window's own instrument object holds: the connection they
// were read on, whole. The pages that show those settings (Instrument Information, Set, the
// calibration view) go by it, never by whatever is connected now: their writes and calibrations
// are meant for it, and it is "connected" only while that connection lasts. From the moment a
// read of the settings begins until it ends whole, the object holds no instrument's settings;
// once the connection ends (a power off, a lost line, a new connection, another instrument),
// nothing more is meant for it, whatever the pages still show.
class ShownInstrument {
  public:
    // Reads the connected instrument's settings into `into`; on success its settings are the
    // ones shown from then on.
    bool read(comm::uclVyif& link, core::clsInstrument& into);
    // The settings read turned out not to be one instrument's (it was changed in its cradle
    // while they were read): they are no instrument's settings from now on.
    void forget() { identity_ = {}; }
    // The connection the settings were read on, and the serial number it gave (none while no
    // settings were read whole).
    const comm::InstrumentIdentity& identity() const { return identity_; }
    // Whether the instrument whose settings are shown is the one connected now.
    bool connectedAs(const comm::InstrumentIdentity& connected) const {
        return identity_.sameAs(connected);
    }
    // Whether the settings shown were read on a connection that has ended since (another
    // instrument, or the same one anew, connected): nothing of them is the connected one's.
    bool ofAnEndedConnection(const comm::InstrumentIdentity& connected) const {
        return identity_.connected() && !connectedAs(connected);
    }

  private:
    comm::InstrumentIdentity identity_;
};

}  // namespace download
