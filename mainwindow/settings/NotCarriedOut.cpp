#include "mainwindow/settings/NotCarriedOut.h"

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"

namespace settings {

namespace {

enum Text : int {
    TextNotCarriedOut = 5910,
    TextCutShort = 5787,
};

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
    // Its title says what happened: nothing sent, or something sent before it was cut short.
    dialogs_.message(refusal,
                     platform::LoadResText(target.cutShort() ? TextCutShort : TextNotCarriedOut),
                     platform::MsgIcon::Exclamation, platform::MsgButtons::OK);
}

}  // namespace settings
