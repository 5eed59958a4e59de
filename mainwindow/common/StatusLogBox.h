#pragma once

// The box the status log is written in. Its lines carry invisible marks that keep words whole
// where the lines wrap; what the user copies out of it is the text without them.

#include <QTextEdit>

class QMimeData;

namespace download {

class StatusLogBox : public QTextEdit {
  public:
    explicit StatusLogBox(QWidget* parent = nullptr);

  protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace download
