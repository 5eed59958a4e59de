#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"

class QWidget;

namespace shell {

// The user's actions on the window's controls. A handler runs guarded: an error, and the
// damaged stored data that the action came upon, are told in one message when the action ends,
// and the window goes on. A handler that runs inside another (a box that the first one sets)
// counts as part of that action.
//
// One command at a time is kept where the user's input comes in (platform::InputGate), not
// here: a handler runs whenever its control's value changes, the program's own changes (a
// fill, a value set in code) among them, and none of those is refused. What runs is named here,
// by the words the user knows, for the refusal of what the user asks for meanwhile; and the
// input a command's waits held back is taken in as the command ends, while it still counts as
// running, so that nothing asked for during it starts afterwards.
//
// A window of its own shown modally (the alarm-trend window) is a wait of the action that
// showed it; what the user starts in it is an action of its own, told and named as one, whose
// held input is taken in as it ends.
class UserActions {
  public:
    explicit UserActions(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

    // `name`: what the user started, as the control that started it names it; `in`: a control
    // of the window it was started in, when that is not the main window.
    void run(const std::function<void()>& handler, const QString& name = {},
             const QWidget* in = nullptr);

    // What runs, as the user knows it: the name of the first action under way that has one,
    // among those started in the window of `in` (the main window's: every action); empty when
    // none has.
    QString running(const QWidget* in = nullptr) const;

  private:
    // The actions whose handlers run, one inside a wait of the other: the wait depth each
    // began at, its name and the errors of its handlers.
    struct Action {
        int depth = 0;
        QString name;
        QStringList errors;
    };

    platform::Dialogs& dialogs_;
    std::vector<Action> actions_;
};

}  // namespace shell
