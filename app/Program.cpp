#include "app/Program.h"

#include <QApplication>
#include <optional>

#include "app/PrintForms.h"
#include "app/TrendWindow.h"
#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "platform/SingleInstance.h"
#include "platform/database/Database.h"
#include "printing/FrmPrint.h"

namespace app {

namespace {

enum Text : int {
    TextDatabaseNotClosed = 5784,
};

// The program's own database connections are closed on the database thread while the end's
// limit still holds and before the window goes: a close held by a hung disk ends the process at
// the limit, saying so, instead of holding the end on the window thread afterwards. What was
// committed stays committed.
void closeDatabases(const platform::AppPaths& paths) {
    const QString unsaved = platform::unsavedLineAtTheEnd();
    const QString line = platform::LoadResText(
        TextDatabaseNotClosed, {paths.database(), platform::TerminationSignals::EndLimitMs / 1000});
    platform::setUnsavedAtTheEnd(unsaved.isEmpty() ? line : unsaved + QLatin1Char('\n') + line);
    try {
        platform::Database::closeAll();
    } catch (const std::exception& e) {
        qWarning("The database could not be closed at the end: %s", e.what());
    }
    platform::setUnsavedAtTheEnd(unsaved);
}

}  // namespace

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
        closeDatabases(paths);
        // Settings that could not be saved are no end as asked.
        return status != 0 ? status : (platform::unsavedAtTheEnd() ? 1 : 0);
    } catch (const std::exception& e) {
        parts.dialogs.message(core::ShownError(e), QStringLiteral("QM-73"),
                              platform::MsgIcon::Critical, platform::MsgButtons::OK);
        return 1;
    }
}

}  // namespace app
