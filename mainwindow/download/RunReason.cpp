#include "mainwindow/download/RunReason.h"

#include "core/ModMain.h"
#include "link/ShownSerialNo.h"

namespace download {

namespace {

enum Text : int {
    TextLostNotErased = 5995,
    TextLostNotErasedAnotherConnected = 5996,
    TextLostErased = 5983,
    TextLostErasedAnotherConnected = 5984,
};

}  // namespace

QString RunLostReason(const comm::InstrumentIdentity& run, bool erased,
                      const comm::InstrumentIdentity& connected, int64_t toldConnection) {
    const QString lost = comm::ShownSerialNo(run.serialNo);
    const bool another = connected.connected() && connected.connection == toldConnection &&
                         connected.serialNo != run.serialNo;
    if (!another) return core::LoadResText(erased ? TextLostErased : TextLostNotErased, {lost});
    return core::LoadResText(
        erased ? TextLostErasedAnotherConnected : TextLostNotErasedAnotherConnected,
        {lost, comm::ShownSerialNo(connected.serialNo)});
}

}  // namespace download
