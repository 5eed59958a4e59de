#pragma once

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// The user's input queued as the window system gives it: it waits among the window system's
// events until a pass of events takes the user's input.

// A press and a release of `button` at `at` (the middle when not given) on `widget` (shown).
inline void QueueClick(QWidget* widget, QPoint at = QPoint(-1, -1),
                       Qt::MouseButton button = Qt::LeftButton) {
    if (at.x() < 0) at = widget->rect().center();
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPoint local = widget->mapTo(top, at);
    const QPoint global = widget->mapToGlobal(at);
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, button, button,
                                                       QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton, button,
                                                       QEvent::MouseButtonRelease);
}

// Two clicks in a row at one place: a double click.
inline void QueueDoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    QueueClick(widget, at);
    QueueClick(widget, at);
}

// A key pressed and let go on the window of `widget`: it goes to the widget that has the focus.
// `repeats`: the presses the key repeats while held down.
inline void QueueKey(QWidget* widget, Qt::Key key, const QString& text = {}, int repeats = 0) {
    QWindow* window = widget->window()->windowHandle();
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    for (int i = 0; i <= repeats; ++i)
        QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyPress, key,
                                                         Qt::NoModifier, text, i > 0);
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyRelease, key,
                                                     Qt::NoModifier, text);
}

// The wheel turned `notches` steps down over the middle of `widget`.
inline void QueueWheel(QWidget* widget, int notches) {
    QWidget* top = widget->window();
    const QPoint at = widget->rect().center();
    for (int i = 0; i < notches; ++i)
        QWindowSystemInterface::handleWheelEvent(top->windowHandle(), widget->mapTo(top, at),
                                                 widget->mapToGlobal(at), QPoint(),
                                                 QPoint(0, -120));
}

// Text dragged from another program over the middle of `widget` (shown) and dropped there; the
// window system hands a drag and its drop over at once.
inline void DropText(QWidget* widget, const QString& text) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    QMimeData data;
    data.setText(text);
    QWindowSystemInterface::handleDrag(top->windowHandle(), &data, at, Qt::CopyAction,
                                       Qt::LeftButton, Qt::NoModifier);
    QWindowSystemInterface::handleDrop(top->windowHandle(), &data, at, Qt::CopyAction,
                                       Qt::LeftButton, Qt::NoModifier);
}

}  // namespace testsupport
