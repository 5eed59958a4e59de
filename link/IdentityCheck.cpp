// Right before a command changes or erases the instrument, the instrument in the cradle is asked
// for its serial number on the same connection: an instrument taken out and another put in
// between two requests shows no line drop where the cradle keeps its lines on. The serial number
// of the instrument the command is meant for goes on as before; another one, or none, is a swap:
// nothing is sent, and the connection ends as for a lost line, so that the instrument in the
// cradle connects as any new one does.
#include "core/ModMain.h"
#include "link/AnswerKeys.h"
#include "link/Frame.h"
#include "link/uclVyif.h"

namespace comm {

bool uclVyif::confirmIdentity() {
    // Within one command that asked already (its steps are one write), and for an operation
    // meant for no instrument in particular, there is nothing to ask.
    if (confirmHeld_ > 0 || !target_ || !target_->connected()) return true;
    if (!linkReady()) return false;
    verifying_ = true;
    pendingSerial_.clear();
    exchange_.setCancel(false);
    exchange_.sendAndWait(keys::SerialNo.request(), StatusSingleRead);
    verifying_ = false;
    if (exchange_.status() == StatusCancelled) return false;
    // A connection lost meanwhile: only the question was sent, and the command is refused as
    // for an instrument gone before it.
    if (!Connected() || !OnTarget()) {
        exchange_.setStatus(StatusFailed);
        OnTarget();
        return false;
    }
    // Held against the serial number the connection goes by now, which a write of the serial
    // number itself changes.
    if (exchange_.status() == StatusDone && !pendingSerial_.isEmpty() &&
        pendingSerial_ == serialNo_)
        return true;
    swapFound(exchange_.status() == StatusDone ? pendingSerial_ : QString());
    return false;
}

void uclVyif::swapFound(const QString& serialNo) {
    AddLog(QStringLiteral("<<< Meant for the instrument %1 of connection %2; the instrument in "
                          "the cradle %3: nothing sent, the connection ends >>>")
               .arg(target_->serialNo)
               .arg(target_->connection)
               .arg(serialNo.isEmpty()
                        ? QStringLiteral("gives no serial number")
                        : QStringLiteral("gives the serial number %1").arg(serialNo)));
    // What is in the cradle is a connection still to be made: named once it has connected.
    refusedFor_ = InstrumentIdentity{connectCount_ + 1, serialNo};
    // As a lost line: the instrument in the cradle is asked to connect anew.
    linkState_ = LinkConnecting;
    identify_ = Identify::None;
    exchange_.resetRetries();
    exchange_.setStatus(StatusNone);
    tickCount_ = 0;
    raise([this] { emit CommLost(); });
}

}  // namespace comm
