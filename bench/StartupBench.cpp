#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <memory>

#include "bench/FrameWatch.h"
#include "core/settings/Settings.h"
#include "graph/uclZvdGraph.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/database/Database.h"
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
// 50 000 trend files of 20 years in a data folder, 64 bytes each.
bool storeTrendFiles(const QString& data) {
    for (int i = 0; i < 50000; ++i) {
        const QString folder = QStringLiteral("%1/%2/%3")
                                   .arg(data)
                                   .arg(10 + i % 20)
                                   .arg(1 + i / 20 % 12, 2, 10, QLatin1Char('0'));
        if (i < 240) QDir().mkpath(folder);
        QFile f(QStringLiteral("%1/tr%2.Dat").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(QByteArray(64, 'x'));
    }
    return true;
}

// The start of the program, from the main window's making to its first activation, with a
// data folder that is empty (argument 0), that holds 50 000 trend files of 20 years (1), or
// 100 000 sub-folders (2), none of them with anything to recover: "start_ms" is the least time
// of the runs and "start_per_ref" that as a multiple of the fixed reference workload of
// FrameWatch.h timed in the same run (goal: the start with 50 000 files or 100 000 folders
// within 1.1 times the start with an empty folder). The first start of a run finds no note
// that nothing is kept aside and looks through every folder once ("first_start_ms"); the
// starts after it find the note.
void BM_StartWithDataFolder(benchmark::State& state) {
    const int content = static_cast<int>(state.range(0));
    auto rig = std::make_unique<testsupport::WindowRig>();
    const QString data = rig->folder.paths().dataFolder();
    QDir().mkpath(data);
    if (content == 1) {
        if (!storeTrendFiles(data)) state.SkipWithError("no trend file");
    } else if (content == 2) {
        for (int i = 0; i < 100000; ++i)
            QDir().mkpath(QStringLiteral("%1/%2/%3").arg(data).arg(i / 100).arg(i % 100));
    }
    const double reference = framebench::ReferenceMs();
    double least = 1e9, first = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<shell::FrmMain>(rig->services());
        window->uclVY5103.setTimerEnabled(false);
        window->Show();
        for (int i = 0; i < 100 && window->fields.ActivationPending; ++i)
            QApplication::processEvents();
        const double took = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (first < 0) first = took;
        least = std::min(least, took);
        if (window->fields.ActivationPending) state.SkipWithError("the window did not activate");
        state.PauseTiming();
        window.reset();
        platform::Database::close(rig->folder.paths().database());
        state.ResumeTiming();
    }
    state.counters["start_ms"] = least;
    state.counters["first_start_ms"] = first;
    state.counters["reference_ms"] = reference;
    state.counters["start_per_ref"] = least / reference;
}
BENCHMARK(BM_StartWithDataFolder)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The longest time the window thread is held (the longest gap of a 5 ms timer in the event
// loop) while the main window is made, shown and activated over an empty data folder (0) or
// one of 50 000 trend files (1): "block_ms" is the least of the runs and "block_per_ref" that
// as a multiple of the fixed reference workload of FrameWatch.h timed in the same run (goal:
// one 60 Hz frame, 0.28 of the reference).
void BM_StartLongestBlock(benchmark::State& state) {
    auto rig = std::make_unique<testsupport::WindowRig>();
    const QString data = rig->folder.paths().dataFolder();
    QDir().mkpath(data);
    if (state.range(0) == 1 && !storeTrendFiles(data)) state.SkipWithError("no trend file");
    const double reference = framebench::ReferenceMs();
    double least = 1e9;
    for (auto _ : state) {
        std::unique_ptr<shell::FrmMain> window;
        framebench::BlockWatch watch;
        watch.run(
            [&] {
                window = std::make_unique<shell::FrmMain>(rig->services());
                window->uclVY5103.setTimerEnabled(false);
                window->Show();
            },
            [&] { return window && !window->fields.ActivationPending; });
        least = std::min(least, watch.longestMs());
        if (window->fields.ActivationPending) state.SkipWithError("the window did not activate");
        state.PauseTiming();
        window.reset();
        platform::Database::close(rig->folder.paths().database());
        state.ResumeTiming();
    }
    state.counters["block_ms"] = least;
    state.counters["reference_ms"] = reference;
    state.counters["block_per_ref"] = least / reference;
}
BENCHMARK(BM_StartLongestBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
