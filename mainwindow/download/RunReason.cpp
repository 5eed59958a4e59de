#include "mainwindow/download/RunReason.h"

#include "core/ModMain.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/common/StatusLog.h"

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
    if (!another) return platform::LoadResText(erased ? TextLostErased : TextLostNotErased, {lost});
    return platform::LoadResText(
        erased ? TextLostErasedAnotherConnected : TextLostNotErasedAnotherConnected,
        {lost, comm::ShownSerialNo(connected.serialNo)});
}

QStringList RunFailure(const QStringList& endReasons,
                       const std::vector<std::pair<QString, int32_t>>& runLines) {
    if (!endReasons.isEmpty()) return endReasons;
    QStringList failure;
    for (const auto& [text, color] : runLines) {
        const bool failed = color == ColorStatusFailed && !text.isEmpty();
        if (failed)
            failure << text;
        else if (!failure.isEmpty())
            break;
    }
    return failure;
}

}  // namespace download
