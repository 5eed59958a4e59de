#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// The one gate of the user's input to the controls that start commands. While a command runs
// (a wait of the window thread is under way, the input it held back and took in at its end
// included), what the user gives on such a control never reaches it: a press, its release and
// a double click, a key, a drag with a button down, the wheel where it changes a value, what is
// dragged onto it to be dropped. So the control stays as it was (a box is not ticked, a list
// keeps its choice, a button is not clicked, an edit keeps its text), nothing starts then or
// later, and the refusal is told once: a press and its release, a double click, a key held
// down, a turn of the wheel or a drag onto it is one.
//
// Only the user's input comes through here, as the window system gives it: what the program
// changes itself (a value set in code, a fill, a timer of its own) is never refused. What only
// shows what is there goes on: the pointer's moves, the focus moved by Tab, a control's scroll
// bars and the wheel over a list, a tree or a table, a popup closed without a choice, and every
// control not guarded. A window of its own shown modally over the main window is no command:
// its controls are refused while a command runs from it.
namespace platform {

// The depth at which what the user gives on `widget` is handled: that of the box its window is
// (a window of its own shown modally, the window a popup belongs to), else 0. A command runs
// for the widget while the wait depth is greater: a wait under way there, or begun by what was
// given there.
int InputDepth(const QWidget* widget);

class InputGate : public QObject {
  public:
    // What of the user's input on a control starts a command.
    enum class Guarded {
        ClicksAndKeys,  // its presses, keys, drags with a button and the wheel on a value
        Clicks,         // its presses alone: its keys and the pointer's moves only show
    };
    struct Events {
        // Told once for each input refused, with the control it was given on.
        std::function<void(QWidget* control)> refused;
        // A press or a key of the user's went through while no command ran, on any control.
        std::function<void()> taken;
    };
    explicit InputGate(Events events, QObject* parent = nullptr);
    ~InputGate() override;
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

    // `control` and the widgets inside it start a command when the user clicks or keys them.
    void guard(QWidget* control, Guarded what = Guarded::ClicksAndKeys);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The guarded control `widget` belongs to, or none (a scroll bar only shows).
    QWidget* controlOf(QWidget* widget) const;
    // Whether the event is refused; `tell` whether the refusal is a new one.
    bool refuses(QWidget* widget, QWidget* control, QEvent* event, bool& tell);
    bool refusesMouse(QWidget* widget, QWidget* control, QEvent* event, bool& tell);
    // A refusal on `control` at `time` is a new one unless it follows one on the same control
    // within a double click's time.
    bool newRefusal(QWidget* control, quint64 time);

    Events events_;
    QHash<const QWidget*, Guarded> guarded_;
    // The control a press was refused on, until the last button is up: the press's release,
    // drags and menu go with it.
    QPointer<QWidget> pressRefused_;
    // The control the last click or wheel was refused on, and the time of that input.
    QPointer<QWidget> lastRefused_;
    quint64 lastRefusedAt_ = 0;
};

}  // namespace platform
