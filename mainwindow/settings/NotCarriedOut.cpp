#include "mainwindow/settings/NotCarriedOut.h"

#include "core/ModMain.h"
#include "mainwindow/download/StatusLog.h"

namespace settings {

namespace {

enum Text : int {
    TextNotCarriedOut = 5910,
};

}  // namespace

bool NotCarriedOut::reaches(comm::InstrumentTarget& target, int command) const {
    if (target.holds()) return true;
    const QString refusal = target.refusal(core::LoadResText(command), told_);
    statusLine_(refusal, download::ColorStatusFailed);
    dialogs_.message(refusal, core::LoadResText(TextNotCarriedOut), platform::MsgIcon::Exclamation,
                     platform::MsgButtons::OK);
    return false;
}

}  // namespace settings
