#pragma once

#include <QWidget>

#include "graph/GraphSurface.h"
#include "graph/uclZvdGraph.h"
#include "printing/PrintForm.h"

namespace printing {

// The trend graph of a printed page: a graph control of its own, never shown, filled from the
// print's trend record with the printing's line widths and without event marks (an alarm
// trend's alarm excepted), then drawn on the page in its box below the trend summary (from 2 %
// of the width and 40 % of the height, 95 % wide and 45 % high). It draws on a page only while
// it draws; between prints it holds the last trend until cleared.
class PrintGraph {
  public:
    // The graph's control, a hidden child of `parent`.
    explicit PrintGraph(QWidget* parent);

    graph::uclZvdGraph* control() const { return graph_; }
    // Fills the graph from the trend of `print`'s kind: its interval or alarm record. Nothing
    // is filled without the record.
    void load(const PrintProperties& print);
    // The graph in its box on `target`.
    void drawOn(graph::GraphSurface& target);
    // Empties the graph.
    void clear();

  private:
    graph::uclZvdGraph* graph_;
};

}  // namespace printing
