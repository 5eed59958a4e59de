#pragma once

// The interval trend's data lines as they arrive. A plain line names a channel: an event of
// that channel's gas (or, for A0 and A7, of every named gas among the first four) at the time
// of the samples counted so far, none for the status channel; the compressed lines after it are
// that channel's samples, written straight to the trend file a line at a time. Each channel
// counts its own samples, up to what a record holds. A line that fails keeps what it wrote and
// counted, and leaves the channel of the lines that follow as it was.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/trendstore/TrendTextCodec.h"
#include "records/SampleTarget.h"
#include "records/TrendLines.h"
#include "runtime/OleDate.h"

namespace records {

class IntervalDecoder {
  public:
    // The samples a channel holds: 1..Capacity.
    static constexpr int32_t Capacity = 54001;

    // What the decoder tells its record.
    struct Events {
        // An event of gas `gas` (0..3, or the plain line's channel) at `time`.
        std::function<void(int gas, rt::OleDate time, int16_t code)> event;
    };

    explicit IntervalDecoder(Events events) : events_(std::move(events)) {}

    // A new record: no channel holds a sample. The code of the line before stays, as the
    // routing of the lines keeps it.
    void restart() { sampleCounters_.fill(0); }

    // A data line of the record: plain (its code at 3) or, with `compress`, a continuation of
    // the plain line before it. A plain line too short for an event, or any line with
    // `testFlag`, only takes its code. Raises the line's fault (error 9 for a channel outside
    // 1..6 or samples past the capacity, 13 for a faulty word, 5 before the header line).
    void take(const QString& line, bool testFlag, bool compress, const SampleTarget& target);

    // The code of the last plain line taken, which ties a compressed line to its channel.
    const QString& previousDataCode() const { return previousDataCode_; }
    void setPreviousDataCode(const QString& code) { previousDataCode_ = code; }
    // Samples of a channel (0..5) placed by the current download.
    int32_t sampleCount(int channel) const { return sampleCounters_.at(channel); }

  private:
    void writeSamples(const std::vector<core::TrendRun>& runs, int channel,
                      const SampleTarget& target);
    void addPlainEvent(const QString& line, int channel, const SampleTarget& target);

    Events events_;
    std::array<int32_t, 6> sampleCounters_{};
    QString previousDataCode_;
};

// A summary line (AE, AF, AG, AH, AI) applied to the gas table: average, maximum (or, for AF,
// minimum) and its date; a line of another code changes nothing.
void ApplySummaryLine(const QString& line, std::array<TrendGas, 6>& gas);

}  // namespace records
