#pragma once

// The alarm trend's data lines as they arrive. A plain line names the channel of the compressed
// lines after it, whose samples are written straight to the trend file around the alarm moment
// (sample 361 of every channel). Each channel counts its own samples, up to the 721 a recording
// holds; in the short window (sampling 2) only samples 361..540 are kept, as records 1..180. A
// line that fails keeps what it wrote and counted.

#include <QString>
#include <array>
#include <cstdint>

#include "records/SampleTarget.h"
#include "records/TrendLines.h"

namespace records {

class AlarmDecoder {
  public:
    // The samples a channel holds: 1..Capacity.
    static constexpr int32_t Capacity = 721;
    // The sample of every channel that falls on the alarm moment.
    static constexpr int32_t MomentSample = 361;

    // A new record: no channel holds a sample.
    void restart() { sampleCount_.fill(0); }

    // A data line of the record: plain (only its code is taken) or, with `compress`, samples
    // of the channel of the plain line before it, kept as the window mode `sampling` keeps
    // them. Nothing is written with `testFlag`. Raises the line's fault (error 9 for a channel
    // outside 1..6 or samples past the capacity, 13 for a faulty word, 5 before the header
    // line).
    void take(const QString& line, bool testFlag, bool compress, int16_t sampling,
              const SampleTarget& target);

    // The code of the last plain line taken, which ties a compressed line to its channel.
    const QString& previousDataCode() const { return dataLineCode_; }
    void setPreviousDataCode(const QString& code) { dataLineCode_ = code; }
    // Samples of a channel (0..5) placed by the current download.
    int16_t sampleCount(int channel) const { return sampleCount_.at(channel); }

    // The trend record of sample n in the window mode `sampling`, or 0 when the window leaves
    // the sample out.
    static int32_t TrendRecordOf(int32_t n, int16_t sampling);

  private:
    void writeSamples(const QString& words, int channel, int16_t sampling,
                      const SampleTarget& target);

    std::array<int16_t, 6> sampleCount_{};
    QString dataLineCode_;
};

// A line of gases 3 and 4's names, full scales and Desits (96): a gas whose decimal digit is
// no number is cleared when its name field is blank, and fails the line otherwise. Nothing is
// stored with `testFlag`. False when the line failed.
bool ApplyGasNamesLine(const QString& line, bool testFlag, TrendGas& gas3, TrendGas& gas4);

}  // namespace records
