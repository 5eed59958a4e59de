#include "app/Program.h"

#include <QApplication>
#include <optional>

#include "app/PrintForms.h"
#include "app/TrendWindow.h"
#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "platform/SingleInstance.h"
#include "printing/FrmPrint.h"

namespace app {

int RunProgram(ProgramParts parts) {
    try {
        // A logout, a shutdown or Ctrl+C ends the program as its own close does, settings saved;
        // during the title screen, before anything of the main window is made ready. From the
        // first signal on, the program ends within the limit whatever holds its window thread.
        platform::TerminationSignals termination(parts.endLimitMs, parts.endAtTheLimit);
        // The user's files live in the per-user data folder, whatever folder the program runs
        // from.
        const platform::AppPaths paths = parts.paths();
        core::AppPath = paths.programFolder();
        platform::SingleInstance instance(paths.lockFile());
        std::optional<shell::SystemServices> system;
        shell::WindowServices bundle =
            parts.windowServices ? parts.windowServices(paths) : system.emplace(paths).bundle();
        // The print form lives as long as the program: its properties carry over.
        printing::FrmPrint frmPrint({parts.printers(), parts.dialogs, paths});
        bundle.printForms = PrintFormsOf(frmPrint);
        shell::FrmMain mainWindow(bundle);
        mainWindow.terminationGraceMs = parts.endGraceMs;
        mainWindow.endProcess = parts.endWithoutTheWork;
        // The alarm-trend window lives as long as the main window; its prints are the main
        // window's long commands too.
        AlarmTrendWindow trendWindow(mainWindow, parts.dialogs, mainWindow.services().printForms);
        FrmOpen open(parts.dialogs, parts.pump,
                     {[&instance] { return !instance.acquire(); },
                      [&mainWindow] { mainWindow.Show(); }, [] { QCoreApplication::exit(0); }},
                     parts.arguments.join(QLatin1Char(' ')), parts.titleTickMs);
        const auto terminate = [&open, &mainWindow, &termination] {
            if (!open.Terminate()) mainWindow.Terminate(termination.msSinceFirstSignal());
        };
        QObject::connect(&termination, &platform::TerminationSignals::received, &mainWindow,
                         terminate);
        // A signal taken while the windows were made.
        if (termination.msSinceFirstSignal() > 0) terminate();
        QObject::connect(&mainWindow, &shell::FrmMain::terminated, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);

        if (!open.Form_Load()) return 1;
        const int status = QApplication::exec();
        // What is left is the end: a second request during it changes nothing.
        termination.ignoreFromNowOn();
        // Settings that could not be saved are no end as asked.
        return status != 0 ? status : (platform::unsavedAtTheEnd() ? 1 : 0);
    } catch (const std::exception& e) {
        parts.dialogs.message(core::ShownError(e), QStringLiteral("QM-73"),
                              platform::MsgIcon::Critical, platform::MsgButtons::OK);
        return 1;
    }
}

}  // namespace app
