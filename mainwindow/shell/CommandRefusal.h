#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace shell {

class FrmMain;
class UserActions;

// A command the user asks for while another one runs is not started (platform::InputGate keeps
// the input from its control): one line tells it, naming the command that runs as the user
// knows it, where the user looks, and the system's bell sounds once. The Download page's status
// log takes the line while that page is shown; on any other page the window's status bar shows
// it, until the user's next click or key that goes through. A window of its own (the alarm-trend
// window, shown modally over the main window) tells a refusal of its controls in its own line,
// naming what runs from it.
class CommandRefusal {
  public:
    CommandRefusal(FrmMain& window, const UserActions& actions);
    CommandRefusal(const CommandRefusal&) = delete;
    CommandRefusal& operator=(const CommandRefusal&) = delete;

    // A refusal of what the user gave on `control`.
    void tell(const QWidget* control = nullptr);
    // The line of a refusal goes, wherever it shows.
    void clear();
    // A refusal on the controls of `window` (a window of its own) is shown by `show`, given the
    // line; an empty line takes it away. For as long as the window lives.
    void tellIn(QWidget* window, std::function<void(const QString& line)> show);
    // What the status bar's line shows now.
    QString shown() const;

    // The system's bell (tests count it).
    std::function<void()> bell = [] { QApplication::beep(); };

  private:
    // What runs, as the user knows it, for a refusal on `control`; empty when it has no name.
    QString running(const QWidget* control) const;

    struct OwnWindow {
        QPointer<QWidget> window;
        std::function<void(const QString&)> show;
    };

    FrmMain& window_;
    const UserActions& actions_;
    std::vector<OwnWindow> ownWindows_;
};

}  // namespace shell
