/*
 * Benchmarks two things: decoding a made-up interval-trend download into records::clsIntervals and
 * storing it, and reloading the stored trend. downloadLines builds the record lines. decode feeds
 * them in blocks of 20, trying each block first and then applying it. Program gives each run a
 * temporary folder and database. WireTimer weighs the measured time against the seconds the lines'
 * bytes take on the wire.
 */
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "bench/WireTimer.h"
#include "core/ClsInstrument.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "platform/database/Database.h"
#include "records/ClsIntervals.h"

namespace {

// With 64 samples a line, 16361 = 255 × 64 + 41, so each channel has 256 sample lines and the last
// one holds 41 samples.
constexpr int Samples = 16361;
constexpr int WordsPerLine = 64;

// Emits four characters, one for each 4-bit nibble from high to low, each as '0' plus the nibble;
// for example 5 becomes "0005".
QString digitPairs(int value) {
    QString out;
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QChar(48 + ((value >> shift) & 0xF));
    return out;
}

// A full interval-trend download as record lines: identity, header, gas list, then for each
// channel its plain line and its samples in compressed lines.
QStringList downloadLines() {
    QStringList lines = {"/01AAUSER01    STATION01 ",
                         "/01ABSERIAL000001000000"
                         "1",
                         "/01AD2405311305090060    ",
                         "/01AC"
                         "CH4----------   ----------   ----------   "
                         " 100  0.1TMP    20  0.1"};
    for (int channel = 1; channel <= 6; ++channel) {
        lines << QStringLiteral("/01A%1000000000000000000000000").arg(channel);
        for (int first = 0; first < Samples; first += WordsPerLine) {
            QString line;
            for (int k = first; k < std::min(first + WordsPerLine, Samples); ++k)
                line += channel == 6 ? digitPairs(k % 2) : digitPairs(k % 1000);
            lines << line;
        }
    }
    return lines;
}

// Counts one extra byte for each line.
double wireSeconds(const QStringList& lines) {
    double bytes = 0;
    for (const QString& l : lines)
        bytes += l.size() + 1;
    return bytes / WireBytesPerSecond;
}

void decode(records::clsIntervals& c, const QStringList& lines) {
    constexpr int BlockLines = 20;
    // Each line of a block is first tried with SetDatas(l, true), with the routing state saved
    // before and restored after the trial. The block is applied with false only if every line was
    // accepted. The `&& all` order lets every line be tried even after one fails.
    for (qsizetype first = 0; first < lines.size(); first += BlockLines) {
        const QStringList block = lines.mid(first, BlockLines);
        c.SaveRoutingState();
        bool all = true;
        for (const QString& l : block)
            all = c.SetDatas(l, true) && all;
        c.RestoreRoutingState();
        if (all)
            for (const QString& l : block)
                c.SetDatas(l, false);
    }
}

struct Program {
    QTemporaryDir dir;
    core::clsInstrument inst;
    // The globals must point at the temporary folder before the database is created in it.
    Program() {
        core::AppPath = dir.path();
        core::DataFolder = dir.path() + "/Data";
        QDir().mkpath(core::DataFolder);
        core::CreateDatabase(dir.path() + "/QM73.mdb");
    }
    // Runs before the members are destroyed, so the database is closed before QTemporaryDir
    // removes its folder.
    ~Program() { platform::Database::close(dir.path() + "/QM73.mdb"); }
};

void BM_DecodeAndStoreIntervalTrend(benchmark::State& state) {
    const QStringList lines = downloadLines();
    WireTimer timer(state, wireSeconds(lines));
    for (auto _ : state) {
        // Each iteration gets a fresh, empty database, so stored trends do not pile up, and the
        // setup stays outside the timing.
        state.PauseTiming();
        Program program;
        records::clsIntervals c;
        c.setInstruments(&program.inst);
        state.ResumeTiming();
        timer.run([&] {
            decode(c, lines);
            c.Item(1)->Update();
        });
    }
}
BENCHMARK(BM_DecodeAndStoreIntervalTrend)->Unit(benchmark::kMillisecond);

void BM_ReloadIntervalTrend(benchmark::State& state) {
    const QStringList lines = downloadLines();
    Program program;
    records::clsIntervals c;
    c.setInstruments(&program.inst);
    decode(c, lines);
    c.Item(1)->Update();
    {
        // Checks once, before any timing, that download 1 reloads with all of its samples.
        records::clsInterval check;
        check.setSeqNo(1);
        check.ReLoad();
        if (check.DataCount() != Samples) state.SkipWithError("the download did not decode");
    }
    WireTimer timer(state, wireSeconds(lines));
    for (auto _ : state) {
        timer.run([&] {
            records::clsInterval r;
            r.setSeqNo(1);
            r.ReLoad();
            benchmark::DoNotOptimize(r.DataCount());
        });
    }
}
BENCHMARK(BM_ReloadIntervalTrend)->Unit(benchmark::kMillisecond);

}  // namespace
