#pragma once

#include <QString>
#include <cstdint>

#include "mainwindow/common/StatusLog.h"

namespace download {

// The last line of a Complete Download, which tells the whole run as done by how its parts (the
// instrument information, then each log) ended: green only when every part was stored; red,
// with the counts, when a part failed, when the run stopped at a failure before its last part,
// or when it was cancelled. A part never downloaded is never counted as stored.
class CompleteDownloadEnd {
  public:
    explicit CompleteDownloadEnd(int parts) : parts_(parts) {}
    // One part's download ended, its data stored or not.
    void partEnded(bool stored);
    // The run was cancelled: the part it stopped in counts among those not downloaded.
    void cancel() { canceled_ = true; }
    QString text() const;
    int32_t color() const;
    // Writes the line at the end of the status log.
    void tell(StatusLog log) const { log.append(text(), color()); }

  private:
    int parts_;
    int stored_ = 0;
    int failed_ = 0;
    bool canceled_ = false;
};

}  // namespace download
