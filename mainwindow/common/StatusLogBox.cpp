/*
 * Replaces this text edit's document layout with a platform::WrappedDocumentLayout at
 * construction.
 */
#include "mainwindow/common/StatusLogBox.h"

#include "platform/gui/WrappedDocumentLayout.h"

namespace download {

StatusLogBox::StatusLogBox(QWidget* parent) : QTextEdit(parent) {
    document()->setDocumentLayout(new platform::WrappedDocumentLayout(document()));
}

}  // namespace download
