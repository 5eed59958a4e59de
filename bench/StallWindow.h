#pragma once

#include <QApplication>
#include <QDateTime>
#include <functional>
#include <memory>

#include "app/PrintForms.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/database/Database.h"
#include "platform/gui/PrinterCatalog.h"
#include "printing/FrmPrint.h"
#include "tests/support/FakeQM73.h"
#include "tests/support/WindowRig.h"

// The main window started over a program folder of its own, the fake instrument on its one
// adapter, as the program wires it: its print forms are the program's one print form, whose
// only printer is the PDF file. Time is simulated as in the tests: every wait of the window
// for the instrument ticks the link's and the window's clocks, so that nothing waits for the
// clock and what a benchmark sees is the program's own work and the disk's.
namespace framebench {

struct StallWindow {
    testsupport::WindowRig rig;
    platform::PrinterCatalog printers{{{platform::PrinterCatalog::PdfName(), true}},
                                      platform::PrinterCatalog::PdfName()};
    printing::FrmPrint printForm{{printers, rig.dialogs, rig.folder.paths()}};
    testsupport::FakeQM73 fake = testsupport::FakeQM73::Typical();
    std::unique_ptr<shell::FrmMain> window;

    // `prepare` fills the program folder before the start (a settings file there); the window
    // starts at once, or when start() is called (`started` false).
    explicit StallWindow(const std::function<void(testsupport::WindowRig&)>& prepare = {},
                         bool started = true) {
        download::ActivityCode = 0;
        fake.clock = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
        rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"}};
        rig.serial.engine.responder = [this](const QString& body) { return fake.answer(body); };
        printForm.choosePrinter = [](const QStringList& names, const QString&) {
            return static_cast<int>(names.indexOf(platform::PrinterCatalog::PdfName()));
        };
        rig.printForms = app::PrintFormsOf(printForm);
        // A wait that slow steps draw out takes far more passes than the tests' limit.
        rig.pump.limit = 1'000'000'000;
        if (prepare) prepare(rig);
        if (started) start();
    }
    // Makes the window and shows it: the start, its database made when there is none.
    void start() {
        make();
        show();
    }
    // The window made, its controls built: nothing of its start has run yet.
    void make() {
        window = std::make_unique<shell::FrmMain>(rig.services());
        window->uclVY5103.setTimerEnabled(false);
        rig.pump.tick = [this] { tickOnce(); };
    }
    // The window's start and its first show.
    void show() {
        window->Show();
        for (int i = 0; i < 100 && window->fields.ActivationPending; ++i)
            QApplication::processEvents();
        window->resize(1200, 800);
        window->askPassword = [] { return true; };
    }
    ~StallWindow() {
        window.reset();
        platform::Database::close(rig.folder.paths().database());
        download::ActivityCode = 0;
    }
    StallWindow(const StallWindow&) = delete;
    StallWindow& operator=(const StallWindow&) = delete;

    // One tick of simulated time: the link's clock, the window's, the instrument's.
    void tickOnce() {
        window->uclVY5103.tmrTimer_Timer();
        window->tmrInter_Timer();
        rig.serial.tick();
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Ticks until the link is connected and its connection event has been handled.
    bool connect() {
        for (int i = 0; i < 50 && !window->uclVY5103.Connected(); ++i) {
            tickOnce();
            settle();
        }
        settle();
        return window->uclVY5103.Connected();
    }
    // Complete Download, which returns once the download has ended.
    void completeDownload() { window->downloadPage->cmdDown[0]->click(); }
    // The status log's lines that say that something failed, from line `from` on.
    int failedLines(size_t from) const {
        const auto& lines = window->downloadPage->statusLog().lines();
        int failed = 0;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].first.contains(QLatin1String("Failed"))) ++failed;
        return failed;
    }
    size_t statusLineCount() const { return window->downloadPage->statusLog().lines().size(); }
    int rows(const QString& table) const {
        return platform::Database::open(rig.folder.paths().database())
            .query(QStringLiteral("Select Count(*) As n From %1").arg(table))
            .longValue(0, QStringLiteral("n"));
    }
};

}  // namespace framebench
