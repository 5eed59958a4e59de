#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"

namespace shell {

// The user's actions on the window's controls. A handler runs guarded: an error, and the
// damaged stored data that the action came upon, are told in one message when the action ends,
// and the window goes on. A handler that runs inside another (a box that the first one sets)
// counts as part of that action; one run from the events of a wait (a click during a download)
// is an action of its own, told when it ends, not when the long command around it does.
class UserActions {
  public:
    explicit UserActions(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

    void run(const std::function<void()>& handler);

  private:
    // The actions whose handlers run, one inside a wait of the other: the wait depth each
    // began at, and the errors of its handlers.
    struct Action {
        int depth = 0;
        QStringList errors;
    };

    platform::Dialogs& dialogs_;
    std::vector<Action> actions_;
};

}  // namespace shell
