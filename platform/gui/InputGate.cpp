// The gate of the user's input to the controls that start commands: refused while a wait runs.
#include "platform/gui/InputGate.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include "platform/Waiting.h"

namespace platform {

namespace {

// A command runs while a wait of the window thread is under way: the user's input reaches the
// window then only inside a wait (its own, or the one that takes in what a wait held back). In
// a window shown modally, whose own loop counts as a wait, it runs while a wait is under way
// inside that loop.
bool commandRuns(const QWidget* widget) {
    return WaitDepth() > InputDepth(widget);
}

// Keys that start nothing on any control: a focus move, a modifier alone.
bool startsNothing(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// A popup's own way out without a choice: a press outside it, or Escape.
bool inPopup(const QWidget& widget) {
    return widget.window()->windowType() == Qt::Popup;
}
bool closesPopup(const QWidget& widget, const QMouseEvent& mouse) {
    const QWidget* popup = widget.window();
    return inPopup(widget) &&
           !popup->rect().contains(popup->mapFromGlobal(mouse.globalPosition().toPoint()));
}

// The wheel changes a value on a list box or a number box; over a list, a tree or a table
// (the popup of a list box's included) it only scrolls what is shown.
bool wheelChangesValue(QWidget* widget, const QWidget* control) {
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(at)) return false;
        if (qobject_cast<QComboBox*>(at) || qobject_cast<QAbstractSpinBox*>(at)) return true;
        if (at == control) return false;
    }
    return false;
}

// A button pressed before the command began, whose release is refused, comes up unclicked.
void releaseUnclicked(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setDown(false);
}

}  // namespace

int InputDepth(const QWidget* widget) {
    // Up from a popup to the window it belongs to.
    for (const QWidget* window = widget ? widget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (const int depth = BoxDepth(window)) return depth;
    return 0;
}

InputGate::InputGate(Events events, QObject* parent) : QObject(parent), events_(std::move(events)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // A window shown modally before the boxes were counted would be taken for the main window.
    WatchBoxes();
}

InputGate::~InputGate() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void InputGate::guard(QWidget* control, Guarded what) {
    guarded_.insert(control, what);
    connect(control, &QObject::destroyed, this, [this, control] { guarded_.remove(control); });
}

QWidget* InputGate::controlOf(QWidget* widget) const {
    // Up through the windows too: a list box's popup is its own window inside the list box.
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (guarded_.contains(at)) return at;
        if (qobject_cast<QScrollBar*>(at)) return nullptr;
    }
    return nullptr;
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
    }
    // The user's input as the window system gives it. A shortcut is sent on by the program, but
    // for a key of the user's; a drag and its drop are sent on by the toolkit as the window
    // system gives them, the program making none.
    const bool sentOn = event->type() == QEvent::Shortcut || event->type() == QEvent::DragEnter ||
                        event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
    if (!watched->isWidgetType() || (!event->spontaneous() && !sentOn)) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A control switched off takes no input of its own: nothing to refuse.
    QWidget* control = widget->isEnabled() ? controlOf(widget) : nullptr;
    bool tell = false;
    if (control && refuses(widget, control, event, tell)) {
        if (tell && events_.refused) events_.refused(control);
        return true;
    }
    // A double click's second press comes as the double click.
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress) &&
        events_.taken && !commandRuns(widget))
        events_.taken();
    return false;
}

bool InputGate::refuses(QWidget* widget, QWidget* control, QEvent* event, bool& tell) {
    switch (event->type()) {
        case QEvent::Wheel: {
            if (!commandRuns(control) || guarded_.value(control) != Guarded::ClicksAndKeys ||
                !wheelChangesValue(widget, control))
                return false;
            tell = newRefusal(control, static_cast<QWheelEvent*>(event)->timestamp());
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (guarded_.value(control) != Guarded::ClicksAndKeys || startsNothing(*key) ||
                (inPopup(*widget) && key->key() == Qt::Key_Escape) || !commandRuns(control))
                return false;
            if (event->type() == QEvent::KeyPress)
                tell = !key->isAutoRepeat();
            else
                releaseUnclicked(control);
            return true;
        }
        case QEvent::Shortcut:
            tell = commandRuns(control);
            return tell;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // What is dropped on a control sets its value as keys do: the drag is not taken
            // there, and told once, as it comes in.
            if (guarded_.value(control) != Guarded::ClicksAndKeys || !commandRuns(control))
                return false;
            static_cast<QDropEvent*>(event)->ignore();
            tell = event->type() == QEvent::DragEnter;
            return true;
        default:
            return refusesMouse(widget, control, event, tell);
    }
}

bool InputGate::refusesMouse(QWidget* widget, QWidget* control, QEvent* event, bool& tell) {
    if (event->type() == QEvent::ContextMenu) {
        // The menu a press asks for comes after it, and goes with it.
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        return menu->reason() == QContextMenuEvent::Mouse &&
               (pressRefused_ == control || commandRuns(control));
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!commandRuns(control) || closesPopup(*widget, *mouse)) {
                if (event->type() == QEvent::MouseButtonPress) pressRefused_ = nullptr;
                return false;
            }
            pressRefused_ = control;
            tell = newRefusal(control, mouse->timestamp());
            return true;
        case QEvent::MouseButtonRelease: {
            const bool ofRefusedPress = pressRefused_ == control;
            if (mouse->buttons() == Qt::NoButton) pressRefused_ = nullptr;
            if (ofRefusedPress) return true;
            if (!commandRuns(control)) return false;
            releaseUnclicked(control);
            return true;
        }
        default:  // a move: only a drag with a button down chooses
            if (mouse->buttons() == Qt::NoButton) return false;
            if (pressRefused_ == control) return true;
            return commandRuns(control) && guarded_.value(control) == Guarded::ClicksAndKeys;
    }
}

bool InputGate::newRefusal(QWidget* control, quint64 time) {
    const auto interval =
        static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool same =
        lastRefused_ == control && time >= lastRefusedAt_ && time - lastRefusedAt_ <= interval;
    lastRefused_ = control;
    lastRefusedAt_ = time;
    return !same;
}

}  // namespace platform
