// How long the window stops reacting while the disk is slow: for each path of the program that
// changes or reads the disk, every step it takes under the program's folder (and under the folder
// the user chose for a print or an export) is delayed by a fixed time, and the longest gap of a 5
// ms timer in the window's event loop is the longest the window could not react. A step on the
// window thread holds it for the whole delay; one on a worker holds it only while the window thread
// waits its turn at the disk behind it. Only the steps the disk layer takes are seen, and so
// delayed: a file written around it costs what the real disk makes it cost. Goals: no stall over 50
// ms with 400 ms a step; none over one 60 Hz frame with 20 ms a step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <memory>

#include "bench/DelayedDisk.h"
#include "bench/FrameWatch.h"
#include "bench/StallWindow.h"
#include "core/ModMain.h"
#include "mainwindow/library/LibraryKey.h"
#include "platform/database/Database.h"

namespace {

using framebench::StallWindow;

// The longest stall the goal allows for a delay of each step.
double goalMs(int delayMs) {
    return delayMs >= 400 ? 50.0 : 1000.0 / 60.0;
}

struct Measured {
    double stallMs = 0, pathMs = 0;
    int steps = 0, onWindowThread = 0, elsewhere = 0;
    QString windowSteps, failure;
};

// Runs `action` from the window's event loop with every step under `folders` delayed by
// `delayMs`, until `done` holds (and 60 ms more, for what the action left to later turns of
// the loop). The path's time runs from the action's start until `done` first holds.
Measured measure(const QStringList& folders, int delayMs, const std::function<void()>& action,
                 const std::function<bool()>& done) {
    Measured m;
    framebench::BlockWatch watch;
    QElapsedTimer clock;
    {
        framebench::DelayedDisk disk(folders, delayMs);
        watch.run(
            [&] {
                clock.start();
                try {
                    action();
                } catch (const std::exception& e) {
                    m.failure = QString::fromUtf8(e.what());
                }
            },
            [&] {
                if (!m.failure.isEmpty() || done()) {
                    m.pathMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    return true;
                }
                return false;
            });
        m.steps = disk.steps();
        m.onWindowThread = disk.onWindowThread();
        m.elsewhere = disk.elsewhere();
        m.windowSteps = disk.windowSteps();
    }
    m.stallMs = watch.longestMs();
    return m;
}

// The figures of the worst of the runs, as counters; the delayed steps the window thread took,
// as the label.
struct Report {
    Measured worst;
    bool any = false;

    void add(const Measured& m) {
        if (!any || m.stallMs > worst.stallMs) worst = m;
        any = true;
    }
    void to(benchmark::State& state, int delayMs) const {
        state.counters["delay_ms"] = delayMs;
        state.counters["stall_ms"] = worst.stallMs;
        state.counters["target_ms"] = goalMs(delayMs);
        state.counters["met"] = worst.stallMs <= goalMs(delayMs) ? 1 : 0;
        state.counters["path_ms"] = worst.pathMs;
        state.counters["steps"] = worst.steps;
        state.counters["steps_on_window_thread"] = worst.onWindowThread;
        state.counters["steps_elsewhere"] = worst.elsewhere;
        state.SetLabel(worst.windowSteps.isEmpty()
                           ? std::string("no step on the window thread")
                           : "window thread: " + worst.windowSteps.toStdString());
    }
};

// Runs a path once an iteration on a window `make` prepares; `run` measures it on that window
// and says what went wrong, if anything did.
void runPath(benchmark::State& state, const std::function<std::unique_ptr<StallWindow>()>& make,
             const std::function<QString(StallWindow&, int delayMs, Measured&)>& run) {
    const int delayMs = static_cast<int>(state.range(0));
    Report report;
    for (auto _ : state) {
        std::unique_ptr<StallWindow> w = make();
        Measured m;
        const QString failure = w ? run(*w, delayMs, m) : QStringLiteral("no window");
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        state.SetIterationTime(m.pathMs / 1000.0);
        report.add(m);
    }
    if (report.any) report.to(state, delayMs);
}

// ---- the windows ---------------------------------------------------------------------------

// A started window, connected to the instrument.
std::unique_ptr<StallWindow> connectedWindow(
    const std::function<void(testsupport::WindowRig&)>& prepare = {}) {
    auto w = std::make_unique<StallWindow>(prepare);
    if (!w->connect()) return nullptr;
    return w;
}

// A connected window whose database holds one complete download of the instrument (two
// interval trends, the alarm trend, the calibration history, the events): a few stored
// downloads, with their trend files.
std::unique_ptr<StallWindow> storedWindow() {
    std::unique_ptr<StallWindow> w = connectedWindow();
    if (!w) return nullptr;
    const size_t from = w->statusLineCount();
    w->completeDownload();
    if (w->failedLines(from) > 0 || w->rows(QStringLiteral("Log_Head")) == 0) return nullptr;
    w->settle();
    return w;
}

// The first stored download of the kind `type` (Log_Head.Types) chosen on the Data page, as
// the user chooses it before "View Data".
bool chooseStored(StallWindow& w, int type) {
    const platform::ResultSet heads =
        platform::Database::open(w.rig.folder.paths().database())
            .query(QStringLiteral("Select SeqNo From Log_Head Where Types=? Order By SeqNo"),
                   {type});
    if (heads.rowCount() == 0) return false;
    w.window->cmdInst_Click(2);
    w.settle();
    w.window->dataView->SelectedLogType = type;
    w.window->dataView->SelectedLogSeqNo = heads.longValue(0, QStringLiteral("SeqNo"));
    return true;
}

// The first stored interval trend opened in the data view, as "View Data" opens it.
bool openIntervalTrend(StallWindow& w) {
    if (!chooseStored(w, 1)) return false;
    w.window->logLibrary->cmdDetail_Click();
    w.settle();
    return w.window->dataPage->vfgBrowse->Rows() > 1;
}

QStringList programFolder(const StallWindow& w) {
    return {w.rig.folder.path()};
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// ---- the paths -----------------------------------------------------------------------------

// Complete Download on the Download page, until it has ended: the instrument's information, its
// calibration history, its trends and events stored in the database and the trend files, each
// step told in the serial log.
void BM_DiskStallCompleteDownload(benchmark::State& state) {
    runPath(
        state, [] { return connectedWindow(); },
        [](StallWindow& w, int delayMs, Measured& m) {
            const size_t from = w.statusLineCount();
            m = measure(
                programFolder(w), delayMs, [&w] { w.completeDownload(); },
                [&w] { return !w.window->busy.busy(); });
            if (!m.failure.isEmpty()) return m.failure;
            if (w.failedLines(from) > 0) return QStringLiteral("the download failed");
            return w.rows(QStringLiteral("Log_Head")) > 0 ? QString()
                                                          : QStringLiteral("nothing stored");
        });
}

// The window's close, confirmed, with the save of the settings; `damaged`: the settings file
// read at the start stopped at a damaged line, so that the save keeps it as its backup first.
QString closeWithTheSave(StallWindow& w, int delayMs, Measured& m, bool damaged) {
    const QString settings = w.rig.folder.paths().settingsFile();
    w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
    m = measure(
        programFolder(w), delayMs, [&w] { w.window->close(); },
        [&w] { return !w.window->isVisible(); });
    if (!m.failure.isEmpty()) return m.failure;
    if (w.rig.dialogs.messages.size() != 1) return QStringLiteral("a failure was told");
    if (!readFile(settings).contains("Retry\t5\r\n")) return QStringLiteral("the settings unsaved");
    if (damaged != QFileInfo::exists(settings + QStringLiteral(".bak")))
        return QStringLiteral("the backup is not as the file asked");
    return QString();
}

// A settings file of an earlier run; one whose second line is out of range.
const QByteArray SoundSettings = "Retry\t5\r\n";
const QByteArray DamagedSettings = "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n";

void BM_DiskStallCloseWithTheSave(benchmark::State& state) {
    runPath(
        state,
        [] {
            return connectedWindow([](testsupport::WindowRig& rig) {
                writeFile(rig.folder.paths().settingsFile(), SoundSettings);
            });
        },
        [](StallWindow& w, int delayMs, Measured& m) {
            return closeWithTheSave(w, delayMs, m, false);
        });
}

// The same close after a start whose settings file was damaged: the save makes the backup.
void BM_DiskStallSettingsBackup(benchmark::State& state) {
    runPath(
        state,
        [] {
            return connectedWindow([](testsupport::WindowRig& rig) {
                writeFile(rig.folder.paths().settingsFile(), DamagedSettings);
            });
        },
        [](StallWindow& w, int delayMs, Measured& m) {
            return closeWithTheSave(w, delayMs, m, true);
        });
}

// "Delete all" on the Data page over the downloads of one complete download, confirmed: the
// rows and the trend files go.
void BM_DiskStallDeleteAll(benchmark::State& state) {
    runPath(state, storedWindow, [](StallWindow& w, int delayMs, Measured& m) {
        w.window->fields.LogTreeDirty = true;
        w.window->cmdInst_Click(2);
        w.settle();
        QAction& remove = *w.window->libraryPage->mnuDelete;
        m = measure(
            programFolder(w), delayMs,
            [&w, &remove] {
                remove.setData(library::LibraryKey::root().text());
                w.rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
                remove.trigger();
            },
            [&w] { return !w.window->busy.busy(); });
        if (!m.failure.isEmpty()) return m.failure;
        return w.rows(QStringLiteral("Log_Head")) == 0 ? QString()
                                                       : QStringLiteral("downloads are left");
    });
}

// The Last Calibration page's delete of the instrument's row, confirmed.
void BM_DiskStallCalibrationDelete(benchmark::State& state) {
    runPath(state, storedWindow, [](StallWindow& w, int delayMs, Measured& m) {
        w.window->cmdInst_Click(3);
        w.settle();
        platform::FlexGrid& grid = *w.window->lastCalibrationPage->vfgHistory;
        if (grid.Rows() < 2) return QStringLiteral("no calibration listed");
        grid.setRow(1);
        const int before = w.rows(QStringLiteral("cLatestHist"));
        m = measure(
            programFolder(w), delayMs,
            [&w] {
                w.rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
                w.window->lastCalibrationPage->mnuHistDel->trigger();
            },
            [&w] { return !w.window->busy.busy(); });
        if (!m.failure.isEmpty()) return m.failure;
        return w.rows(QStringLiteral("cLatestHist")) == before - 1 ? QString()
                                                                   : QStringLiteral("not deleted");
    });
}

// A stored interval trend's table printed from the data view into a PDF file in a folder of
// the user's choice.
void BM_DiskStallPrintToPdf(benchmark::State& state) {
    runPath(state, storedWindow, [](StallWindow& w, int delayMs, Measured& m) {
        if (!openIntervalTrend(w)) return QStringLiteral("the trend did not open");
        const QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("trend.pdf"));
        w.rig.dialogs.fileNames = {file};
        m = measure(
            programFolder(w) << out.path(), delayMs,
            [&w] { w.window->dataPage->cmdBrowse[0]->click(); },
            [&w] { return !w.window->busy.busy() && !w.printForm.isPrinting(); });
        if (!m.failure.isEmpty()) return m.failure;
        return readFile(file).startsWith("%PDF") ? QString() : QStringLiteral("no PDF file");
    });
}

// A stored interval trend exported from the data view as text into a folder of the user's
// choice.
void BM_DiskStallExportText(benchmark::State& state) {
    runPath(state, storedWindow, [](StallWindow& w, int delayMs, Measured& m) {
        if (!openIntervalTrend(w)) return QStringLiteral("the trend did not open");
        const QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("trend.csv"));
        w.rig.dialogs.fileNames = {file};
        m = measure(
            programFolder(w) << out.path(), delayMs,
            [&w] { w.window->dataPage->cmdBrowse[2]->click(); },
            [&w] { return !w.window->busy.busy(); });
        if (!m.failure.isEmpty()) return m.failure;
        return readFile(file).isEmpty() ? QStringLiteral("no file exported") : QString();
    });
}

// "Instrument Information" on the Download page, until it has ended: the settings read, the
// latest calibration and the calibration history stored.
void BM_DiskStallInformationDownload(benchmark::State& state) {
    runPath(
        state, [] { return connectedWindow(); },
        [](StallWindow& w, int delayMs, Measured& m) {
            const size_t from = w.statusLineCount();
            m = measure(
                programFolder(w), delayMs, [&w] { w.window->downloadPage->cmdDown[1]->click(); },
                [&w] { return !w.window->busy.busy(); });
            if (!m.failure.isEmpty()) return m.failure;
            if (w.failedLines(from) > 0) return QStringLiteral("the download failed");
            return w.rows(QStringLiteral("cLatestHist")) > 0 ? QString()
                                                             : QStringLiteral("nothing stored");
        });
}

// An automatic run with the data removal: every log downloaded and stored, the instrument's
// data erased, and the instrument switched off.
void BM_DiskStallAutomaticRun(benchmark::State& state) {
    runPath(
        state, [] { return connectedWindow(); },
        [](StallWindow& w, int delayMs, Measured& m) {
            core::AutoRemoveData = true;
            const auto removal = qScopeGuard([] { core::AutoRemoveData = false; });
            const QString complete = platform::LoadResText(5410).trimmed();
            m = measure(
                programFolder(w), delayMs,
                [&w] { w.window->downloadCommands->RunAutomaticDownload(); },
                [&w] { return !w.window->busy.busy(); });
            if (!m.failure.isEmpty()) return m.failure;
            const auto& lines = w.window->downloadPage->statusLog().lines();
            for (const auto& [text, colour] : lines)
                if (text.trimmed() == complete) return QString();
            return QStringLiteral("the run did not complete");
        });
}

// The program's first start over an empty program folder: the window's start (its controls
// built before, as the title screen shows), its new database made, until it has shown.
void BM_DiskStallFirstStart(benchmark::State& state) {
    runPath(
        state,
        [] {
            auto w = std::make_unique<StallWindow>(nullptr, false);
            w->make();
            return w;
        },
        [](StallWindow& w, int delayMs, Measured& m) {
            m = measure(
                programFolder(w), delayMs, [&w] { w.show(); },
                [&w] { return w.window && w.window->isLoaded() && !w.window->busy.busy(); });
            if (!m.failure.isEmpty()) return m.failure;
            return QFileInfo::exists(w.rig.folder.paths().database())
                       ? QString()
                       : QStringLiteral("no database made");
        });
}

// The Data page opened over the downloads of one complete download: its tree of stored
// downloads read and built anew, the database opened for it.
void BM_DiskStallOpenLibrary(benchmark::State& state) {
    runPath(state, storedWindow, [](StallWindow& w, int delayMs, Measured& m) {
        w.window->fields.LogTreeDirty = true;
        platform::Database::close(w.rig.folder.paths().database());
        m = measure(
            programFolder(w), delayMs, [&w] { w.window->cmdInst_Click(2); },
            [&w] { return !w.window->busy.busy(); });
        if (!m.failure.isEmpty()) return m.failure;
        return w.window->libraryPage->tvwLog->topLevelItemCount() > 0
                   ? QString()
                   : QStringLiteral("the tree is empty");
    });
}

// "View Data" on the Data page over a stored trend of the kind `type` (1: an interval trend, 2:
// an alarm trend), its database's connection closed: its header and rows read from the database,
// its samples from its trend file, until its table is shown and, on the next turn, the graph
// behind it filled.
void openStoredTrend(benchmark::State& state, int type) {
    runPath(state, storedWindow, [type](StallWindow& w, int delayMs, Measured& m) {
        if (!chooseStored(w, type)) return QStringLiteral("no trend of the kind stored");
        platform::Database::close(w.rig.folder.paths().database());
        m = measure(
            programFolder(w), delayMs, [&w] { w.window->logLibrary->cmdDetail_Click(); },
            [&w] { return !w.window->busy.busy(); });
        if (!m.failure.isEmpty()) return m.failure;
        return w.window->dataPage->vfgBrowse->Rows() > 1 ? QString()
                                                         : QStringLiteral("the trend did not open");
    });
}

void BM_DiskStallOpenIntervalTrend(benchmark::State& state) {
    openStoredTrend(state, 1);
}

void BM_DiskStallOpenAlarmTrend(benchmark::State& state) {
    openStoredTrend(state, 2);
}

// "Power OFF" on the Download page, confirmed, until the window is back at its start: the
// instrument switched off, the settings file of an earlier run read again, the port opened.
void BM_DiskStallPowerOff(benchmark::State& state) {
    runPath(
        state,
        [] {
            return connectedWindow([](testsupport::WindowRig& rig) {
                writeFile(rig.folder.paths().settingsFile(), SoundSettings);
            });
        },
        [](StallWindow& w, int delayMs, Measured& m) {
            const QString complete = platform::LoadResText(5407).trimmed();
            const size_t from = w.statusLineCount();
            w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
            m = measure(
                programFolder(w), delayMs, [&w] { w.window->downloadCommands->cmdDown_Click(8); },
                [&w] { return !w.window->busy.busy(); });
            if (!m.failure.isEmpty()) return m.failure;
            if (!w.fake.poweredOff) return QStringLiteral("the instrument is still on");
            const auto& lines = w.window->downloadPage->statusLog().lines();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].first.trimmed() == complete) return QString();
            return QStringLiteral("the power off was not told complete");
        });
}

// 400 ms a step (a hung or very slow disk) and 20 ms a step (a slow one). Which thread gets
// the disk first varies from run to run: the worst of three runs is reported.
void Delays(benchmark::internal::Benchmark* b) {
    b->ArgName("delay_ms")->Arg(400)->Arg(20);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

BENCHMARK(BM_DiskStallCompleteDownload)->Apply(Delays);
BENCHMARK(BM_DiskStallInformationDownload)->Apply(Delays);
BENCHMARK(BM_DiskStallAutomaticRun)->Apply(Delays);
BENCHMARK(BM_DiskStallFirstStart)->Apply(Delays);
BENCHMARK(BM_DiskStallOpenLibrary)->Apply(Delays);
BENCHMARK(BM_DiskStallCloseWithTheSave)->Apply(Delays);
BENCHMARK(BM_DiskStallSettingsBackup)->Apply(Delays);
BENCHMARK(BM_DiskStallDeleteAll)->Apply(Delays);
BENCHMARK(BM_DiskStallCalibrationDelete)->Apply(Delays);
BENCHMARK(BM_DiskStallPrintToPdf)->Apply(Delays);
BENCHMARK(BM_DiskStallExportText)->Apply(Delays);
BENCHMARK(BM_DiskStallOpenIntervalTrend)->Apply(Delays);
BENCHMARK(BM_DiskStallOpenAlarmTrend)->Apply(Delays);
BENCHMARK(BM_DiskStallPowerOff)->Apply(Delays);

}  // namespace
