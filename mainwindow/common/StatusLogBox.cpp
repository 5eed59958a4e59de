#include "mainwindow/common/StatusLogBox.h"

#include <QMimeData>
#include <QTextDocumentFragment>

#include "platform/WordBreaks.h"

namespace download {

StatusLogBox::StatusLogBox(QWidget* parent) : QTextEdit(parent) {}

QMimeData* StatusLogBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(platform::WithoutWordJoiners(textCursor().selection().toPlainText()));
    return data;
}

}  // namespace download
