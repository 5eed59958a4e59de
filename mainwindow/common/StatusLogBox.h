#pragma once

// The box the status log is written in: a text edit whose lines wrap where their language breaks
// them (platform::WrappedDocumentLayout), a path never after a hyphen of its names. It holds the
// lines as written, so that what the user selects, copies, drags or searches is that text.

#include <QTextEdit>

namespace download {

class StatusLogBox : public QTextEdit {
  public:
    explicit StatusLogBox(QWidget* parent = nullptr);
};

}  // namespace download
