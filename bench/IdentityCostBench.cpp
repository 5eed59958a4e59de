// What the questions a command asks of the instrument cost, besides the command's own
// processing: four commands against the fake instrument (writing the defaults, writing three
// changed settings groups, writing a new serial number with the user ID, a Complete Download
// from the main window), each timed alone. Each
// reports what crossed the line during the command: "exchanges" (frames the instrument
// received, acknowledgements included), "questions" (of those, how many asked for its serial
// number), "bytes" (sent both ways) and "wire_ms" (the time those bytes take on the wire at
// 921 600 baud). Time is simulated, so the real time is the program's own work (and, for the
// download, its disk's); wire_ms is what the same traffic costs on a real line.
#include <benchmark/benchmark.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "bench/StallWindow.h"
#include "core/ClsInstrument.h"
#include "link/InstrumentTarget.h"
#include "tests/support/EndToEndHost.h"
#include "tests/support/FakeInstrument.h"

namespace {

// Bytes a millisecond at 921 600 baud, ten bits a byte.
constexpr double WireBytesPerMs = 92.16;

// What crossed the line from the moment it is made: the frames the instrument received and
// the bytes both sides sent.
class LineCount {
  public:
    explicit LineCount(const testsupport::FakeSerialPort& port)
        : port_(port),
          requestsFrom_(port.engine.requests.size()),
          sentFrom_(port.engine.sentBytes),
          writtenFrom_(written()) {}

    qsizetype exchanges() const { return port_.engine.requests.size() - requestsFrom_; }
    qsizetype questions() const {
        qsizetype n = 0;
        for (qsizetype i = requestsFrom_; i < port_.engine.requests.size(); ++i)
            if (port_.engine.requests[i] == QLatin1String("IN,R,")) ++n;
        return n;
    }
    qint64 bytes() const { return port_.engine.sentBytes - sentFrom_ + written() - writtenFrom_; }

  private:
    // The link may have written to more than one port number; all of it went on a line.
    qint64 written() const {
        qint64 sum = 0;
        for (const auto& [portNumber, bytes] : port_.writtenTo)
            sum += bytes;
        return sum;
    }

    const testsupport::FakeSerialPort& port_;
    qsizetype requestsFrom_;
    qint64 sentFrom_;
    qint64 writtenFrom_;
};

// The line's traffic over every timed command, reported per command.
struct LineTotals {
    double exchanges = 0, questions = 0, bytes = 0;

    void add(const LineCount& count) {
        exchanges += static_cast<double>(count.exchanges());
        questions += static_cast<double>(count.questions());
        bytes += static_cast<double>(count.bytes());
    }
    void report(benchmark::State& state) const {
        const auto perCommand = [](double total) {
            return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
        };
        state.counters["exchanges"] = perCommand(exchanges);
        state.counters["questions"] = perCommand(questions);
        state.counters["bytes"] = perCommand(bytes);
        state.counters["wire_ms"] = perCommand(bytes / WireBytesPerMs);
    }
};

// A connected host whose settings have been read, as a page has them before it writes; none
// when it could not be had, the benchmark ended with the reason.
std::unique_ptr<testsupport::EndToEndHost> readHost(benchmark::State& state) {
    auto host = std::make_unique<testsupport::EndToEndHost>(testsupport::FakeQM73::Typical());
    if (!host->connect()) {
        state.SkipWithError("no connection");
        return nullptr;
    }
    if (!host->link.GetInstrument(host->instrument)) {
        state.SkipWithError("the settings were not read");
        return nullptr;
    }
    return host;
}

// Every setting, the clock, then the erase of the logs, for the instrument connected. A fresh
// host (its database made anew) takes far longer than the command, hence a fixed count.
void BM_IdentityCostDefaultSet(benchmark::State& state) {
    LineTotals totals;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = readHost(state);
        if (!host) break;
        const LineCount count(host->port);
        state.ResumeTiming();
        bool ok = false;
        {
            comm::InstrumentTarget target(host->link, host->link.Identity());
            ok = host->link.SetInitValue(host->instrument);
        }
        state.PauseTiming();
        totals.add(count);
        if (!ok) {
            state.SkipWithError("the defaults were not written");
            break;
        }
        host.reset();
        state.ResumeTiming();
    }
    totals.report(state);
}
BENCHMARK(BM_IdentityCostDefaultSet)->Unit(benchmark::kMillisecond)->Iterations(200);

// The settings the page changed (`edit`) written, for the instrument connected.
void timeSettingsWrite(benchmark::State& state,
                       const std::function<void(core::clsInstrument&)>& edit) {
    LineTotals totals;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = readHost(state);
        if (!host) break;
        edit(host->instrument);
        const LineCount count(host->port);
        state.ResumeTiming();
        bool ok = false;
        {
            comm::InstrumentTarget target(host->link, host->link.Identity());
            ok = host->link.SetInstrument(host->instrument);
        }
        state.PauseTiming();
        totals.add(count);
        if (!ok) {
            state.SkipWithError("the settings were not written");
            break;
        }
        host.reset();
        state.ResumeTiming();
    }
    totals.report(state);
}

// Three changed settings groups.
void BM_IdentityCostUpdate(benchmark::State& state) {
    timeSettingsWrite(state, [](core::clsInstrument& inst) {
        inst.setUserID(QStringLiteral("NEWUSER"));
        inst.setAlarmMode(1);
        inst.setIntervals(30);
    });
}
BENCHMARK(BM_IdentityCostUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);

// A new serial number written with the user ID: once it is written, every question also asks
// the instrument's user ID and sensor ID.
void BM_IdentityCostUpdateSerialNo(benchmark::State& state) {
    timeSettingsWrite(state, [](core::clsInstrument& inst) {
        inst.setUserID(QStringLiteral("NEWUSER"));
        inst.setSerialNo(QStringLiteral("SN999999"));
    });
}
BENCHMARK(BM_IdentityCostUpdateSerialNo)->Unit(benchmark::kMillisecond)->Iterations(200);

// The status log's last line with text in it.
QString lastStatusLine(const framebench::StallWindow& w) {
    const auto& lines = w.window->downloadPage->statusLog().lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->first.isEmpty()) return line->first;
    return {};
}

// A Complete Download from the main window: the instrument's information and its four logs,
// each stored; a fresh window and instrument each time.
void BM_IdentityCostCompleteDownload(benchmark::State& state) {
    const QString allStored =
        QStringLiteral("\"Complete Download\" finished: all 5 parts were stored.");
    LineTotals totals;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<framebench::StallWindow>();
        if (!w->connect()) {
            state.SkipWithError("no connection");
            break;
        }
        const LineCount count(w->rig.serial);
        state.ResumeTiming();
        w->completeDownload();
        state.PauseTiming();
        totals.add(count);
        const QString last = lastStatusLine(*w);
        if (last != allStored) {
            const std::string why = last.startsWith(QLatin1String("\"Complete Download\""))
                                        ? ("the download ended otherwise: " + last).toStdString()
                                        : std::string("the download did not end");
            state.SkipWithError(why.c_str());
            break;
        }
        w.reset();
        state.ResumeTiming();
    }
    totals.report(state);
}
BENCHMARK(BM_IdentityCostCompleteDownload)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
