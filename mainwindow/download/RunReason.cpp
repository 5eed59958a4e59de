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
    TextAnotherInCradle = 5913,
    TextNoSerialInCradle = 5914,
    TextNotInTimeInCradle = 5915,
    TextNotErased = 5927,
    TextErased = 5928,
};

}  // namespace

QString RunLostReason(const comm::InstrumentIdentity& run, bool erased,
                      const comm::InstrumentIdentity& connected, int64_t toldConnection,
                      const comm::CradleAnswer& answer) {
    const QString lost = comm::ShownSerialNo(run.serialNo);
    // Asked for its serial number, the instrument in the cradle ended the run: never a lost line.
    if (answer.inCradle()) {
        const QString fate = platform::LoadResText(erased ? TextErased : TextNotErased);
        if (answer.kind == comm::CradleAnswer::Another)
            return platform::LoadResText(TextAnotherInCradle,
                                         {lost, comm::ShownSerialNo(answer.serialNo), fate});
        return platform::LoadResText(answer.kind == comm::CradleAnswer::NoSerial
                                         ? TextNoSerialInCradle
                                         : TextNotInTimeInCradle,
                                     {lost, QString(), fate});
    }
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
