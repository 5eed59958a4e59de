#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"

namespace shell {

// The user's actions on the window's controls. A handler runs guarded: an error, and the
// damaged stored data that the action came upon, are told in one message when the action ends,
// and the window goes on. A handler that runs inside another (a box that the first one sets)
// counts as part of that action.
//
// One command at a time: while a command waits (on the instrument, the database, the disk or a
// worker), the window's events go on, the user's clicks among them where the command allows it
// (its Cancel, the other pages). An action begun inside such a wait is another command started
// in the middle of the first: it is refused, and the user told which command runs, unless it
// only shows what is there and starts no work (a switch to a page that reads nothing, the
// pointer moving over a graph). Every handler of the user's passes here, so this is the one
// place that decides it.
class UserActions {
  public:
    enum class Kind {
        Command,  // starts work: refused while another command waits
        View,     // shows what is there, starts no work: goes on while another command waits
    };
    // `refused`: tells the user that an action was not started, and what runs (empty: a command
    // that has no name); `running`: the name of a command that runs without being an action of
    // the user's (the automatic run), empty when none does.
    struct Events {
        std::function<void(const QString& running)> refused;
        std::function<QString()> running;
    };

    explicit UserActions(platform::Dialogs& dialogs, Events events = {})
        : dialogs_(dialogs), events_(std::move(events)) {}

    // `name`: what the user started, as the control that started it names it.
    void run(const std::function<void()>& handler, Kind kind = Kind::Command,
             const QString& name = {});

  private:
    // The actions whose handlers run, one inside a wait of the other: the wait depth each
    // began at, its name and the errors of its handlers.
    struct Action {
        int depth = 0;
        QString name;
        QStringList errors;
    };
    // What runs, as the user is told it.
    QString running() const;

    platform::Dialogs& dialogs_;
    Events events_;
    std::vector<Action> actions_;
};

}  // namespace shell
