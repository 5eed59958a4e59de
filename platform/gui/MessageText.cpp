#include "platform/gui/MessageText.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/gui/WrappedDocumentLayout.h"

namespace platform {

namespace {

// The widest a box's text stands before it wraps: half the screen, 500 pixels at most, as the
// toolkit's own boxes do.
int widestText(const QWidget& widget) {
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    const int half = screen ? screen->availableGeometry().width() / 2 : 500;
    return std::min(half, 500);
}

}  // namespace

MessageText::MessageText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    document()->setDocumentMargin(0);
    document()->setDocumentLayout(new WrappedDocumentLayout(document()));
    setPlainText(text);
    setReadOnly(true);
    // The box's own colours: its text colour, no background of the field.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    setPalette(colours);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

const WrappedDocumentLayout& MessageText::lines() const {
    return static_cast<const WrappedDocumentLayout&>(*document()->documentLayout());
}

bool MessageText::hasHeightForWidth() const {
    return true;
}

int MessageText::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(lines().heightAt(width)));
}

QSize MessageText::sizeHint() const {
    const int width =
        std::min(static_cast<int>(std::ceil(lines().naturalWidth())), widestText(*this));
    return {width, heightForWidth(width)};
}

QSize MessageText::minimumSizeHint() const {
    return sizeHint();
}

}  // namespace platform
