#include "mainwindow/settings/NotCarriedOut.h"

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"

namespace settings {

namespace {

enum Text : int {
    TextNotCarriedOut = 5910,
    TextCutShort = 5787,
    TextCarriedOut = 5815,
};

// The title of a refusal says what happened: nothing sent; something sent before it was cut
// short; or all of it sent and received, only what was read after it not kept.
int titleOf(const comm::InstrumentTarget& target) {
    if (target.carriedOut()) return TextCarriedOut;
    return target.cutShort() ? TextCutShort : TextNotCarriedOut;
}

}  // namespace

bool NotCarriedOut::reaches(comm::InstrumentTarget& target, int command) const {
    if (target.holds()) return true;
    tell(target, command);
    return false;
}

bool NotCarriedOut::toldIfRefused(const comm::InstrumentTarget& target, int command) const {
    if (!target.refused()) return false;
    tell(target, command);
    return true;
}

void NotCarriedOut::tell(const comm::InstrumentTarget& target, int command) const {
    const QString refusal = target.refusal(platform::LoadResText(command), told_);
    statusLine_(refusal, download::ColorStatusFailed);
    dialogs_.message(refusal, platform::LoadResText(titleOf(target)),
                     platform::MsgIcon::Exclamation, platform::MsgButtons::OK);
}

}  // namespace settings
