#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/StatusLogBox.h"

namespace {

// The status log's own box, whose lines are laid out where the text may break, shown with
// 100 000 lines.
void fill(download::StatusLogBox& box, download::StatusLog& log) {
    box.setReadOnly(true);
    box.resize(600, 400);
    box.show();
    for (int i = 0; i < 100000; ++i)
        log.append(QStringLiteral("QM-73 Interval Trend Download. line %1").arg(i),
                   i % 2 ? download::ColorStatusProgress : download::ColorStatusInstrument);
    QApplication::processEvents();
}

// One more line in a status log that already holds 100 000 (goal: at most 2 ms a call).
void BM_AppendStatusLogAfter100000Lines(benchmark::State& state) {
    download::StatusLogBox box;
    download::StatusLog log(&box);
    fill(box, log);
    int i = 0;
    // Each line as the window shows it: appended, then painted.
    for (auto _ : state) {
        log.append(QStringLiteral("one more line %1").arg(++i), download::ColorStatusFailed);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AppendStatusLogAfter100000Lines)->Unit(benchmark::kMillisecond)->Iterations(200);

// A status log of 100 000 lines given another width, as when the window is resized, and
// painted.
void BM_StatusLogNewWidthAfter100000Lines(benchmark::State& state) {
    download::StatusLogBox box;
    download::StatusLog log(&box);
    fill(box, log);
    int i = 0;
    for (auto _ : state) {
        box.resize(++i % 2 ? 640 : 600, 400);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StatusLogNewWidthAfter100000Lines)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
