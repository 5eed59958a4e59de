#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "alarmtrend/FrmIntermittence.h"
#include "app/TrendWindow.h"
#include "bench/FrameWatch.h"
#include "bench/LibraryWindow.h"
#include "core/ModMain.h"
#include "core/trendstore/TrendRecords.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/Twips.h"
#include "platform/database/Database.h"
#include "records/TrendLines.h"
#include "tests/support/WindowRig.h"

namespace {

// The library's window with the trends a benchmark stores.
struct OpenRig : LibraryWindow {
    // A stored trend of that kind (1 interval, 2 alarm): its header row, its trend file of
    // `samples` records a second apart with readings that change at every sample, and `events`
    // events of the interval trend spread over it.
    int32_t storeTrend(int types, int samples, int events) {
        const platform::Database d = db();
        const int32_t seqNo = d.MaxSeq(QStringLiteral("Log_Head"));
        const rt::OleDate start = *rt::OleDate::fromCivil(2024, 5, 31, 6, 0, 0);
        const rt::OleDate date = types == 2 ? start.addSeconds(samples / 2) : start;
        const QString folder = QStringLiteral("05/24");
        const QString name = QStringLiteral("tr%1").arg(seqNo, 4, 10, QLatin1Char('0'));
        d.exec(QStringLiteral(
                   "Insert Into Log_Head (SeqNo, Names, Dates, UserID, SerialNo, Types, Interval, "
                   "Sampling, FolderID, Dcount, Gas1Name, Gas1Full, Gas1Point, Gas1Unit, "
                   "Gas1Enable, Gas2Name, Gas2Full, Gas2Point, Gas2Unit, Gas2Enable, Gas3Name, "
                   "Gas3Full, Gas3Point, Gas3Unit, Gas3Enable, Gas4Name, Gas4Full, Gas4Point, "
                   "Gas4Unit, Gas4Enable, Gas5Name, Gas5Full, Gas5Point, Gas5Unit, Gas5Enable, "
                   "Gas5Max, Gas5Min) Values (?, ?, ?, 'U1', 'SN1', ?, 1, 0, ?, ?, 'CH4', 100, 0, "
                   "'%LEL', 1, 'O2', 25, 1, 'vol%', 1, 'CO', 500, 0, 'ppm', 1, 'H2S', 100, 1, "
                   "'ppm', 1, 'TMP', 0, 0, 'C', 0, 40, 10)"),
               {seqNo, name, date, static_cast<int32_t>(types), folder, samples});
        const QString path = records::TrendFileOf(folder, name);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        {
            core::TrendFile file(path);
            for (int i = 0; i < samples; ++i) {
                const rt::OleDate when = start.addSeconds(i);
                const float values[5] = {5.0f, 20.9f, static_cast<float>(i % 500),
                                         static_cast<float>(i % 997) / 10.0f,
                                         15.0f + static_cast<float>(i % 20)};
                for (int16_t gas = 1; gas <= 5; ++gas)
                    core::PutSample(i + 1, file, gas, values[gas - 1], when);
            }
            file.close();
        }
        platform::Transaction t(d);
        int32_t eventSeq = d.MaxSeq(QStringLiteral("Interval_Event"));
        for (int j = 0; j < events; ++j)
            d.exec(QStringLiteral("Insert Into Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, "
                                  "Gas1Event, Gas2Event, Gas3Event, Gas4Event, Gas5Event) "
                                  "Values (?, ?, ?, ?, -101, -101, -101, ?, -101)"),
                   {eventSeq++, seqNo, start.addSeconds(qint64(j) * 26 + 13), date,
                    j % 2 == 0 ? -104.0f : -103.0f});
        t.commit();
        return seqNo;
    }

    // The last calibration of `count` instruments, written ten minutes apart, calibrated up to
    // 400 days ago; one in five without its gas enabled.
    void storeInstruments(int count) {
        const platform::Database d = db();
        platform::Transaction t(d);
        const rt::OleDate now = rt::OleDate::now();
        for (int i = 0; i < count; ++i)
            d.exec(QStringLiteral(
                       "Insert Into cLatestHist (SerialNo, UserID, WriteDates, CalLimit, "
                       "Gas4Name, Gas4Enable, Gas4CalDate, Gas4Before, Gas4After, Gas4AutoCal, "
                       "Gas4Point) Values (?,?,?,180,'O2',?,?,20.5,20.9,20.9,1)"),
                   {QStringLiteral("SN%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("U%1").arg(i % 7), now.addSeconds(-qint64(i) * 600), i % 5 != 0,
                    now.addSeconds(-qint64(i % 400) * 86400)});
        t.commit();
    }
};

// Opening a stored interval trend of 54 001 samples and 2 049 events as the user does: "View
// Data" in the library on the selected download, until the table is painted (goal: 150 ms).
void BM_OpenIntervalTrend(benchmark::State& state) {
    OpenRig r;
    const int32_t seqNo = r.storeTrend(1, 54001, 2049);
    // Every sample shown, not only the changes.
    core::CompletelyView = true;
    for (auto _ : state) {
        state.PauseTiming();
        r.window->cmdInst_Click(2);
        r.window->dataView->SelectedLogType = 1;
        r.window->dataView->SelectedLogSeqNo = seqNo;
        QApplication::processEvents();
        state.ResumeTiming();
        r.window->logLibrary->cmdDetail_Click();
        QApplication::processEvents();
    }
    state.counters["rows"] = r.window->dataPage->vfgBrowse->Rows();
}
BENCHMARK(BM_OpenIntervalTrend)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the alarm-trend window takes over from the main window: the table or the graph, with
// the summary.
class PlainView : public alarmtrend::MainWindowView {
  public:
    explicit PlainView(bool graph) : graph_(graph) {}
    double Width() const override { return 12000; }
    double Height() const override { return 9000; }
    bool summaryVisible() const override { return true; }
    bool optBrowse(int index) const override { return (index == 1) == graph_; }
    bool chkBrowse(int index) const override { return index < 5; }
    QPixmap picture(const QString&) const override { return {}; }
    QString gasName(int gas) const override { return QStringLiteral("G%1").arg(gas); }

  private:
    bool graph_;
};

// Opening the alarm-trend window on a full alarm trend (721 samples): its load, the table and
// the graph filled, and the window painted, with the table (first argument 0) or the graph (1)
// shown; the window made for the first opening (second argument 1) or kept from the last one,
// as the program keeps it (goal: 30 ms).
void BM_OpenAlarmTrendWindow(benchmark::State& state) {
    OpenRig r;
    const int32_t seqNo = r.storeTrend(2, 721, 0);
    PlainView view(state.range(0) != 0);
    const bool firstOpening = state.range(1) != 0;
    const alarmtrend::TrendWindowServices services{r.rig.dialogs, {}};
    auto form = std::make_unique<alarmtrend::FrmIntermittence>(view, services);
    core::TrendSelSeqNo = seqNo;
    core::TrendSelMode = 2;
    for (auto _ : state) {
        if (firstOpening) {
            state.PauseTiming();
            form = std::make_unique<alarmtrend::FrmIntermittence>(view, services);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        form->Form_Load();
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        form->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = form->vfgBrowse->Rows();
}
BENCHMARK(BM_OpenAlarmTrendWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The Last Calibration page of that many instruments, shown from the menu (first) and shown
// again over the filled list (goal: 10 000 in 50 ms, 20 000 at most 2.5 times 10 000).
void BM_LastCalibrationPage(benchmark::State& state) {
    OpenRig r;
    const int count = static_cast<int>(state.range(0));
    const bool again = state.range(1) != 0;
    r.storeInstruments(count);
    r.window->cmdInst_Click(3);
    QApplication::processEvents();
    platform::FlexGrid& grid = *r.window->lastCalibrationPage->vfgHistory;
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            grid.setRows(1);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        r.window->calibrationList->ShowCalibrationHistory();
        QApplication::processEvents();
    }
    state.counters["rows"] = grid.Rows();
}
BENCHMARK(BM_LastCalibrationPage)
    ->ArgsProduct({{5000, 10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The longest time the window thread is held (the longest gap of a 5 ms timer in the event
// loop) while the library opens the stored interval trend of 54 001 samples and 2 049 events
// ("View Data", the table shown and painted), against the fixed reference workload of
// FrameWatch.h timed in the same run: "block_ms" is the least of the runs, "block_per_ref" that
// as a multiple of the reference (goal: one 60 Hz frame, 0.28 of the reference).
void BM_FrameOpenIntervalTrend(benchmark::State& state) {
    OpenRig r;
    const int32_t seqNo = r.storeTrend(1, 54001, 2049);
    core::CompletelyView = true;
    const double reference = framebench::ReferenceMs();
    double least = 1e9;
    for (auto _ : state) {
        r.window->cmdInst_Click(2);
        r.window->dataView->SelectedLogType = 1;
        r.window->dataView->SelectedLogSeqNo = seqNo;
        QApplication::processEvents();
        framebench::BlockWatch watch;
        watch.run([&] { r.window->logLibrary->cmdDetail_Click(); });
        least = std::min(least, watch.longestMs());
        if (r.window->dataPage->vfgBrowse->Rows() < 54001) state.SkipWithError("no table");
    }
    state.counters["block_ms"] = least;
    state.counters["reference_ms"] = reference;
    state.counters["block_per_ref"] = least / reference;
}
BENCHMARK(BM_FrameOpenIntervalTrend)->Unit(benchmark::kMillisecond)->Iterations(10);

// Presses the left button at `at` of `surface`, the pointer moved there first, as the user does.
void pressAt(QWidget& surface, QPointF at) {
    const QPointF global = surface.mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&surface, &move);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&surface, &down);
}

// Where the user presses to open the alarm trend of the first ALARM event the data page shows:
// the event's cell of the table, or its mark on the graph. Null when there is none.
std::pair<QWidget*, QPointF> alarmEventOnPage(dataview::DataViewPage& page, bool graphView) {
    if (graphView) {
        graph::uclZvdGraph& g = *page.zvdGraph;
        QWidget& surface = *g.picGraph;
        for (int x = 0; x < surface.width(); ++x)
            for (int y = 0; y < surface.height(); y += 2) {
                rt::OleDate date;
                QString name;
                g.SearchEvent(g.xData(static_cast<float>(platform::pixelsToTwips(x))),
                              static_cast<int32_t>(platform::pixelsToTwips(y)), date, name);
                if (name == QLatin1String("ALARM")) return {&surface, QPointF(x, y)};
            }
        return {nullptr, {}};
    }
    platform::FlexGrid& g = *page.vfgBrowse;
    int row = -1, col = -1;
    for (int r = 1; r < g.Rows() && row < 0; ++r)
        for (int c = 1; c < g.Cols() && row < 0; ++c)
            if (g.TextMatrix(r, c).startsWith(QLatin1String("ALAR"))) row = r, col = c;
    if (row < 0) return {nullptr, {}};
    g.setTopRow(std::max(1, row - 2));
    QApplication::processEvents();
    for (int y = 0; y < g.height(); y += 2)
        for (int x = 0; x < g.width(); x += 4)
            if (g.cellAt(QPoint(x, y)) == std::pair{row, col}) {
                QWidget* surface = g.childAt(QPoint(x + 2, y + 1));
                if (!surface) break;
                return {surface, surface->mapFrom(&g, QPointF(x + 2, y + 1))};
            }
    return {nullptr, {}};
}

// The longest time the window thread is held while the alarm-trend window opens as the user
// opens it: a click on an ALARM event of the data page's interval trend (3 601 samples, 139
// events; its cell of the table, or its mark on the graph), the search for the nearest alarm
// trend, its load (721 samples), the table and the graph filled, and the window shown and
// drawn in the data page's view (first argument: 0 table, 1 graph); the window made for its
// first opening (second argument 1) or kept from the last one, as the program keeps it. The
// window is closed 150 ms after it shows. "block_ms" is the least of the runs,
// "block_median_ms" and "block_max_ms" their median and largest, "block_per_ref" the least as
// a multiple of the fixed reference workload timed in the same run (goal: the first opening
// 40 ms, the next ones a 60 Hz frame; run it also with another core busy).
void BM_FrameOpenAlarmTrendWindow(benchmark::State& state) {
    OpenRig r;
    const int32_t intervalSeqNo = r.storeTrend(1, 3601, 139);
    r.storeTrend(2, 721, 0);
    core::CompletelyView = true;
    // The alarm trend is dated 360 s into the interval trend: the search reaches it from the
    // first ALARM events.
    core::TrendSearchBefore = -400;
    core::TrendSearchAfter = 400;
    const bool graphView = state.range(0) != 0, firstOpening = state.range(1) != 0;
    r.window->cmdInst_Click(2);
    r.window->dataView->SelectedLogType = 1;
    r.window->dataView->SelectedLogSeqNo = intervalSeqNo;
    dataview::DataViewPage& page = *r.window->dataPage;
    page.optBrowse[graphView ? 1 : 0]->setChecked(true);
    page.chkBrowse[5]->setChecked(true);
    r.window->logLibrary->cmdDetail_Click();
    QApplication::processEvents();
    const auto [surface, at] = alarmEventOnPage(page, graphView);
    if (!surface) {
        state.SkipWithError("no ALARM event shown");
        return;
    }
    auto trends = std::make_unique<app::AlarmTrendWindow>(*r.window, r.rig.dialogs,
                                                          r.window->services().printForms);
    const double reference = framebench::ReferenceMs();
    std::vector<double> blocks;
    int32_t rows = 0;
    for (auto _ : state) {
        if (firstOpening) {
            trends = std::make_unique<app::AlarmTrendWindow>(*r.window, r.rig.dialogs,
                                                             r.window->services().printForms);
            QApplication::processEvents();
        }
        alarmtrend::FrmIntermittence& form = trends->form;
        // The window closed once it has been on screen for 150 ms: its painting is counted.
        QElapsedTimer shownFor;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!form.isVisible()) return;
            if (!shownFor.isValid()) shownFor.start();
            if (shownFor.elapsed() < 150) return;
            rows = form.vfgBrowse->Rows();
            form.done(0);
        });
        closer.start();
        rows = 0;
        framebench::BlockWatch watch;
        watch.run([&] { pressAt(*surface, at); });
        closer.stop();
        if (rows != 722) {
            state.SkipWithError("the alarm trend did not open");
            break;
        }
        blocks.push_back(watch.longestMs());
    }
    if (blocks.empty()) return;
    std::sort(blocks.begin(), blocks.end());
    state.counters["block_ms"] = blocks.front();
    state.counters["block_median_ms"] = blocks[blocks.size() / 2];
    state.counters["block_max_ms"] = blocks.back();
    state.counters["reference_ms"] = reference;
    state.counters["block_per_ref"] = blocks.front() / reference;
}
BENCHMARK(BM_FrameOpenAlarmTrendWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The longest time the window thread is held while the Last Calibration page of 10 000 and of
// 20 000 instruments is shown from the menu over an emptied list, the two taken in turn, against
// the fixed reference workload timed in the same run: the least block of each ("block10k_ms",
// "block20k_ms", and as multiples of the reference), and the ratio 20 000 : 10 000 of the least
// blocks and the median and largest of the ratios of the runs (goal: a frame, 0.28 of the
// reference; the ratio at most 2.2).
void BM_FrameLastCalibrationPage(benchmark::State& state) {
    OpenRig small, large;
    small.storeInstruments(10000);
    large.storeInstruments(20000);
    const double reference = framebench::ReferenceMs();
    std::vector<double> blocks10, blocks20, ratios;
    const auto show = [](OpenRig& r) {
        r.window->cmdInst_Click(3);
        platform::FlexGrid& grid = *r.window->lastCalibrationPage->vfgHistory;
        grid.setRows(1);
        QApplication::processEvents();
        framebench::BlockWatch watch;
        watch.run([&] { r.window->calibrationList->ShowCalibrationHistory(); });
        return watch.longestMs();
    };
    for (auto _ : state) {
        const double b10 = show(small), b20 = show(large);
        blocks10.push_back(b10);
        blocks20.push_back(b20);
        ratios.push_back(b20 / b10);
    }
    std::sort(ratios.begin(), ratios.end());
    const double least10 = *std::min_element(blocks10.begin(), blocks10.end());
    const double least20 = *std::min_element(blocks20.begin(), blocks20.end());
    state.counters["block10k_ms"] = least10;
    state.counters["block20k_ms"] = least20;
    state.counters["reference_ms"] = reference;
    state.counters["block10k_per_ref"] = least10 / reference;
    state.counters["block20k_per_ref"] = least20 / reference;
    state.counters["ratio_least"] = least20 / least10;
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    if (large.window->lastCalibrationPage->vfgHistory->Rows() != 20001)
        state.SkipWithError("not every instrument listed");
}
BENCHMARK(BM_FrameLastCalibrationPage)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
