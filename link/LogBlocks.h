#pragma once

#include <array>
#include <cstdint>

#include "core/LogKind.h"
#include "core/RecordLines.h"
#include "link/AnswerKeys.h"
#include "link/FrameReceiver.h"

namespace comm {

// Owns the collection each log's download goes into, and the request number of the history
// being read. A block of record lines is checked whole first and applied only when every line
// passed: the collection's routing state is put back before the apply pass, and whenever the
// block ends short of being applied whole (a refused line, an error raised by a decoder), so
// that the block asked for again starts where this one did.
class LogBlocks {
  public:
    // The collection a download of `log` goes into (nullptr while none was bound).
    core::RecordLines*& binding(core::LogKind log) { return lines_[slot(log)]; }
    core::RecordLines* bound(core::LogKind log) const { return lines_[slot(log)]; }
    // The request number the history's lines are read with.
    void setHistoryRequestNo(int16_t no) { historyRequestNo_ = no; }

    // A block of the download of `row`'s log, its record lines from the row's first field on;
    // whether it was taken whole. Refused when no collection is bound for that log.
    bool take(const AnswerKey& row, const FrameReceiver::Answer& answer);

  private:
    // The place of a log's collection; a log with no place of its own goes with the intervals.
    static int slot(core::LogKind log);

    std::array<core::RecordLines*, 6> lines_{};
    int16_t historyRequestNo_ = 0;
};

}  // namespace comm
