#pragma once

#include <QString>
#include <cstdint>

#include "link/InstrumentIdentity.h"

namespace download {

// The reason line of an automatic run that lost its instrument before switching it off. It says
// what became of that instrument: whether its data were erased (they were once the instrument
// accepted the erase, whether or not the polls that confirm it were answered), and that it was
// not switched off. Another instrument connected instead is named only once the status log has
// told its connection (`toldConnection`): no line names an instrument before the one that says
// it connected.
QString RunLostReason(const comm::InstrumentIdentity& run, bool erased,
                      const comm::InstrumentIdentity& connected, int64_t toldConnection);

}  // namespace download
