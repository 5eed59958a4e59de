#pragma once

// The latest calibration of every instrument (cLatestHist), as the Last Calibration page reads
// and deletes it: the page is told plain lines and shows them.

#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/CalDue.h"
#include "runtime/OleDate.h"

namespace core {

// The page's three views of the list.
enum CalibrationView : int {
    CalibrationDates = 0,   // the calibration dates
    CalibrationValues = 1,  // the calibration values and the days left
    CalibrationsDue = 2,    // only the instruments whose calibration is due
};

// What a line of the list shows, read from the database; its texts are made from it.
struct LatestCalibration {
    int64_t key = 0;  // the stored row's SeqNo
    QString serial, user, gasName;
    rt::OleDate calibrated, written;
    std::array<float, 3> values{};  // before, after, automatic (read when the gas is enabled)
    int16_t point = 0;
    bool enabled = false;
    CalDueInfo due;
    int32_t colour = 0;
};

// The lines of one view, newest written first. The lines read before a fault are kept, and the
// fault is handed back.
struct CalibrationReading {
    std::vector<LatestCalibration> lines;
    int stored = 0;  // the rows stored, whether the view shows them or not
    std::exception_ptr fault;
};

class LatestCalibrations {
  public:
    explicit LatestCalibrations(QString database);

    // The lines of `view`, judged by one reading of the clock (`now`): sorted and read off the
    // window thread, so that the window goes on however many instruments there are; read on
    // the calling thread when that cannot be.
    CalibrationReading read(int view, rt::OleDate now) const;
    // Deletes the row of `key`, in a transaction of its own, so that its COMMIT (and the sync
    // that puts it on the disk) runs off the window thread.
    void remove(int64_t key) const;

  private:
    QString database_;
};

}  // namespace core
