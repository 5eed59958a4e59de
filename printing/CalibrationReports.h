#pragma once

#include "graph/GraphSurface.h"
#include "printing/PageFrame.h"
#include "printing/PrintForm.h"

namespace printing {

// The calibration reports on the page frame: a download's calibration history (the property
// block, then a pair of rows for each calibration, before and after, the heading printed again
// on each new sheet), and the last-calibration list copied from the caller's table (its title
// row again on each new sheet). The columns are widened first where a cell would not fit.
class CalibrationReports {
  public:
    // The report of `print` (the download's SeqNo for the history, the caller's table for the
    // last calibration), drawn in `frame`.
    CalibrationReports(PageFrame& frame, const PrintProperties& print)
        : frame_(frame), print_(print) {}

    void printHistory(graph::GraphSurface& target);
    void printLastCalibration(graph::GraphSurface& target);

  private:
    PageFrame& frame_;
    const PrintProperties& print_;
};

}  // namespace printing
