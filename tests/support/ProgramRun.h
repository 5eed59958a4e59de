#pragma once

// The program itself (app::RunProgram) run to its end on a test's rig: a program folder of its
// own, the rig's ports and scripted boxes, a PDF printer, a quick title. Its ends are recorded
// (ProgramEnds): the limit's and the window's end without the running work are not taken, the
// run ends with their status instead; the window's own end is the status RunProgram returns.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/Program.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/TerminationSignals.h"
#include "platform/database/Database.h"
#include "tests/support/ProgramEnds.h"
#include "tests/support/SignalDispositions.h"
#include "tests/support/WindowRig.h"

namespace testsupport {

struct ProgramRun {
    WindowRig rig;
    // The signals at their defaults, however the test program was started.
    SignalDispositions defaults;
    ProgramEnds log;
    LimitEnds limitEnds;
    platform::PrinterCatalog printers{{{QStringLiteral("PDF file"), true}},
                                      QStringLiteral("PDF file")};
    int limitMs = platform::TerminationSignals::EndLimitMs;
    int graceMs = shell::FrmMain::TerminationGraceMs;
    // Runs on the window thread once the main window shows, started: what the user does then.
    std::function<void(shell::FrmMain&)> whenShown;

    ProgramRun() {
        // A fresh program folder: only a save makes the settings file.
        const QString settings = rig.folder.paths().settingsFile();
        log.settingsSaved = [settings] {
            return readFile(settings).contains("\r\nExecute Count\t");
        };
    }
    ~ProgramRun() { platform::Database::close(rig.folder.paths().database()); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The program's main window, once made (a window of its own, as the user sees it).
    static shell::FrmMain* window() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<shell::FrmMain*>(widget)) return main;
        return nullptr;
    }

    // Runs the program to its end; returns the status main() returns.
    int run() {
        app::ProgramParts parts(rig.dialogs, rig.pump, {});
        parts.paths = [this] { return rig.folder.paths(); };
        parts.printers = [this]() -> platform::PrinterCatalog& { return printers; };
        parts.windowServices = [this](const platform::AppPaths&) { return rig.services(); };
        parts.titleTickMs = 1;
        parts.endLimitMs = limitMs;
        parts.endAtTheLimit = endingTheRun(limitEnds.recorder(log));
        parts.endGraceMs = graceMs;
        parts.endWithoutTheWork =
            endingTheRun([this](int status) { log.add(ProgramEnds::By::Window, status); });
        QTimer look;
        bool shown = false;
        QObject::connect(&look, &QTimer::timeout, [this, &shown] {
            shell::FrmMain* main = window();
            if (shown || !whenShown || !main || !main->isVisible() || !main->isLoaded()) return;
            shown = true;
            whenShown(*main);
        });
        look.start(5);
        const int status = app::RunProgram(std::move(parts));
        log.add(ProgramEnds::By::Close, status);
        return status;
    }

  private:
    // Where the process would have ended, the run ends, with that status: from the event loop,
    // and only while this run is (its queued end goes with it).
    platform::TerminationSignals::EndProcess endingTheRun(
        platform::TerminationSignals::EndProcess record) {
        return [this, record](int status) {
            record(status);
            QMetaObject::invokeMethod(
                &context_, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
        };
    }

    QObject context_;
};

}  // namespace testsupport
