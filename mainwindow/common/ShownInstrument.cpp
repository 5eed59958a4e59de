#include "mainwindow/common/ShownInstrument.h"

namespace download {

bool ShownInstrument::read(comm::uclVyif& link, core::clsInstrument& into) {
    // The object is refilled from its first answer on: a read cut short leaves a mixture that
    // is no instrument's settings.
    identity_ = {};
    const comm::InstrumentIdentity from = link.Identity();
    if (!link.GetInstrument(into)) return false;
    // Read whole on the connection it began on.
    if (link.Identity().sameAs(from)) identity_ = from;
    return true;
}

}  // namespace download
