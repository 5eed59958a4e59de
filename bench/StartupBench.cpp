#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <memory>

#include "core/Settings.h"
#include "graph/uclZvdGraph.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/Database.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowRig.h"

namespace {

// The start of the program, from the main window's making to its first activation, with a
// settings file whose second line is 50 MB long (a damaged file): the window shows within a
// second (goal: under 1 s), the line told by its number and its beginning.
void BM_StartWithA50MegabyteSettingsLine(benchmark::State& state) {
    const QByteArray line = "IrCOMM Num\t" + QByteArray(50 * 1024 * 1024, '7');
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<testsupport::WindowRig>();
        {
            QFile ini(rig->folder.paths().settingsFile());
            if (!ini.open(QIODevice::WriteOnly)) state.SkipWithError("no settings file");
            ini.write("Retry\t5\r\n" + line + "\r\nRetry\t7\r\n");
        }
        state.ResumeTiming();
        auto window = std::make_unique<shell::FrmMain>(rig->services());
        window->uclVY5103.setTimerEnabled(false);
        window->Show();
        for (int i = 0; i < 100 && window->fields.ActivationPending; ++i)
            QApplication::processEvents();
        if (window->fields.ActivationPending) state.SkipWithError("the window did not activate");
        state.PauseTiming();
        window.reset();
        platform::Database::close(rig->folder.paths().database());
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithA50MegabyteSettingsLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading of a settings file of 50 MB of lines: empty ones (0) or short key lines (1). The
// reading stops where the file passes any real settings file's size: within a second and a
// few MB, whatever the rest.
void BM_ReadA50MegabyteSettingsFileOfManyLines(benchmark::State& state) {
    const QByteArray line = state.range(0) == 0 ? QByteArray("\r\n") : QByteArray("Retry\t5\r\n");
    const QByteArray content = line.repeated(50 * 1024 * 1024 / line.size());
    testsupport::TempProgramFolder folder;
    {
        QFile ini(folder.paths().settingsFile());
        if (!ini.open(QIODevice::WriteOnly) || ini.write(content) != content.size())
            state.SkipWithError("no settings file");
    }
    struct Window : core::SettingsWindow {
        graph::uclZvdGraph graph;
        int16_t WindowState() const override { return 0; }
        void setWindowState(int16_t) override {}
        float Width() const override { return 0; }
        void setWidth(float) override {}
        float Height() const override { return 0; }
        void setHeight(float) override {}
        int16_t chkLog(int) const override { return 0; }
        void setChkLog(int, int16_t) override {}
        core::GraphColorProperties& zvdGraph() override { return graph; }
    } window;
    for (auto _ : state) {
        const auto damage = core::LoadSettings(folder.paths().settingsFile(), window);
        if (!damage) state.SkipWithError("the file was read as a sound one");
    }
}
BENCHMARK(BM_ReadA50MegabyteSettingsFileOfManyLines)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
