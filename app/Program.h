#pragma once

// The program's run, from the title screen to the status it ends with: the windows made as the
// user sees them, the termination signals turned into the window's own end, and the status told
// as the end went. main() runs it with the system's own parts; whatever a run needs of the
// system comes in through ProgramParts, so that a test runs the same program on its own.

#include <QStringList>
#include <functional>
#include <utility>

#include "app/FrmOpen.h"
#include "mainwindow/shell/FrmMain.h"
#include "mainwindow/shell/WindowServices.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/PrinterCatalog.h"

namespace app {

// What the program runs with: the system's own in main().
struct ProgramParts {
    ProgramParts(platform::Dialogs& dialogs, platform::EventPump& pump, QStringList arguments)
        : dialogs(dialogs), pump(pump), arguments(std::move(arguments)) {}

    // The program's own boxes (the title screen's, the print form's, a start that cannot go on).
    platform::Dialogs& dialogs;
    // The title screen's waits.
    platform::EventPump& pump;
    // The command line after the program's name.
    QStringList arguments;
    // The user's folders; raises when the system names none. Asked for inside the run, whose
    // failures are told in a box.
    std::function<platform::AppPaths()> paths = platform::AppPaths::forProgram;
    // The printers the print form offers; likewise asked for inside the run.
    std::function<platform::PrinterCatalog&()> printers = platform::PrinterCatalog::system;
    // The main window's services on the user's folders. Unset: the system's own (the serial
    // port, the adapter finder, boxes on screen), made and gone with the window.
    std::function<shell::WindowServices(const platform::AppPaths&)> windowServices;
    // How long each of the title's ticks lasts.
    int titleTickMs = FrmOpen::TickIntervalMs;
    // The end's bounds: the process's limit from the first signal or the confirmed close, and
    // how it ends the process (TerminationSignals); the window's grace for the running work,
    // and how the window ends the process without it (FrmMain). The process exits at once in
    // the program; a test records the ends instead.
    int endLimitMs = platform::TerminationSignals::EndLimitMs;
    platform::TerminationSignals::EndProcess endAtTheLimit = platform::TerminationSignals::exitNow;
    int endGraceMs = shell::FrmMain::TerminationGraceMs;
    platform::TerminationSignals::EndProcess endWithoutTheWork =
        platform::TerminationSignals::exitNow;
};

// Runs the program to its end and returns its exit status: 0 after an end as asked (the user's
// close, a signal's end) that saved the session's settings, or before anything of them was
// begun (a signal during the title); 1 when the start could not go on (another copy runs, an
// error, told in a box) or the settings could not be saved.
int RunProgram(ProgramParts parts);

}  // namespace app
