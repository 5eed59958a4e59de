#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace shell {

class FrmMain;
class UserActions;

// A command the user asks for while another one runs is not started (platform::InputGate keeps
// the input from its control): one line tells it, naming the command that runs as the user
// knows it, where the user looks, and the system's bell sounds once. The Download page's status
// log takes the line while that page is shown; on any other page the window's status bar shows
// it, until the user's next click or key that goes through.
class CommandRefusal {
  public:
    CommandRefusal(FrmMain& window, const UserActions& actions);
    CommandRefusal(const CommandRefusal&) = delete;
    CommandRefusal& operator=(const CommandRefusal&) = delete;

    void tell();
    // The status bar's line goes.
    void clear();
    // What the status bar's line shows now.
    QString shown() const;

    // The system's bell (tests count it).
    std::function<void()> bell = [] { QApplication::beep(); };

  private:
    // What runs, as the user knows it; empty when it has no name.
    QString running() const;

    FrmMain& window_;
    const UserActions& actions_;
};

}  // namespace shell
