#pragma once

// The text of a message box: the text as written, read-only, selected with the mouse and copied
// as it is (its menu, Ctrl+A, Ctrl+C), its lines wrapped where its language breaks them
// (WrappedDocumentLayout). It stands as wide as its longest paragraph, up to the width the
// toolkit gives a box's text before it wraps, and as high as its lines at the width it is
// given; it has no frame, no scroll bar and no background of its own, and it takes the focus
// only when clicked, so that the box's keys still answer the box.

#include <QTextEdit>

namespace platform {

class WrappedDocumentLayout;

class MessageText : public QTextEdit {
  public:
    explicit MessageText(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  private:
    const WrappedDocumentLayout& lines() const;
};

}  // namespace platform
