#pragma once

#include <QString>

#include "mainwindow/shell/UserActions.h"

namespace shell {

class FrmMain;

// A command the user asks for while another one waits is not started (UserActions): the
// Download page's status log says so in red, naming the command that runs, and the system's
// bell sounds, on whichever page the user clicked.
UserActions::Events RefusalEvents(FrmMain& window);

}  // namespace shell
