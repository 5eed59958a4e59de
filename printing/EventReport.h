#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "graph/GraphSurface.h"
#include "printing/PageFrame.h"
#include "printing/PrintForm.h"

namespace platform {
class ResultSet;
}  // namespace platform

namespace printing {

// The report of a download's alarm, trouble or power events, or of its sensor history, on the
// page frame: the property block (the instrument's serial number, its user and the download's
// date), then the table of the events, newest first, its heading printed again on each new
// sheet. The rows are read from the database whole before anything is printed, so that the
// columns are widened first where a cell would not fit (the block's values move with them). A
// value that cannot be read is shown empty and told, once for the report. Of another kind,
// the report is two blank rows.
class EventReport {
  public:
    // The events of `print`'s kind and download (its SeqNo), from the database file
    // `database`, drawn in `frame`.
    EventReport(PageFrame& frame, const PrintProperties& print, QString database)
        : frame_(frame), print_(print), database_(std::move(database)) {}

    void print(graph::GraphSurface& target);

  private:
    struct EventKind;
    // What the report of the events of the kind prints.
    EventKind eventKind();
    // The heading and the cells of the event rows, as the report prints them.
    std::vector<QStringList> eventTable(const platform::ResultSet& rows,
                                        const QStringList& heading);
    // The property block: the instrument and the last download of the Log_Head row `head`.
    void printEventProperties(graph::GraphSurface& target, const platform::ResultSet& head);
    // The table (its heading again on each new sheet); nothing for a table without rows.
    void printEventRows(graph::GraphSurface& target, const EventKind& kind,
                        const std::vector<QStringList>& table);

    PageFrame& frame_;
    const PrintProperties& print_;
    QString database_;
};

}  // namespace printing
