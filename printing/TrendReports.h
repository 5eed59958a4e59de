#pragma once

#include "graph/GraphSurface.h"
#include "printing/PageFrame.h"
#include "printing/PrintForm.h"

namespace printing {

// A trend's reports on the page frame: the summary (the download's properties and, for an
// interval trend, the gas's statistics), and the sample list below it, whose columns are
// widened where a cell would not fit and whose heading is printed again on each new sheet. On
// a preview the list stops after its first 30 samples; on the printer it is whole. An alarm
// trend's sample at its alarm has a rule under its row.
class TrendReports {
  public:
    // The report of `print` (its kind, its interval or alarm record, the caller's sample
    // table for an interval trend), drawn in `frame`.
    TrendReports(PageFrame& frame, const PrintProperties& print) : frame_(frame), print_(print) {}

    void printSummary(graph::GraphSurface& target);
    void printDataList(graph::GraphSurface& target);

  private:
    PageFrame& frame_;
    const PrintProperties& print_;
};

}  // namespace printing
