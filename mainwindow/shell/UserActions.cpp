// The user's actions: one message per action, with the errors of its handlers (each once) and
// the damage its readers went past.
#include "mainwindow/shell/UserActions.h"

#include "core/ErrorText.h"
#include "core/StoredDamage.h"
#include "platform/Waiting.h"
#include "platform/gui/InputGate.h"

namespace shell {

void UserActions::run(const std::function<void()>& handler, const QString& name,
                      const QWidget* in) {
    const int depth = platform::WaitDepth();
    // Begun from its window's own events, not from inside a wait of another action.
    const bool fromItsWindow = depth == platform::InputDepth(in);
    const bool own = actions_.empty() || actions_.back().depth < depth;
    core::DamageFindings findings;
    if (own) actions_.push_back({depth, name, {}});
    const size_t action = actions_.size() - 1;
    try {
        handler();
    } catch (const std::exception& e) {
        QStringList& errors = actions_[action].errors;
        const QString error = core::ShownError(e);
        if (!errors.contains(error)) errors << error;
    }
    // What a handler inside another found is told with the action's own.
    if (!own) return;
    // The clicks and keys given while the action waited are taken in while it still runs: the
    // input gate refuses them as any given during the command.
    if (fromItsWindow) platform::TakeHeldInput();
    const QString damage = findings.take();
    const QStringList errors = std::move(actions_.back().errors);
    actions_.pop_back();
    if (errors.isEmpty() && damage.isEmpty()) return;
    // A failing command is told, and the window goes on; so is the damage in the stored data
    // that the action came upon, which the readers went past.
    QStringList lines;
    if (!damage.isEmpty()) lines << damage;
    lines << errors;
    dialogs_.message(
        lines.join(QStringLiteral("\r\n")),
        errors.isEmpty() ? core::DamageTitle() : QStringLiteral("QM-73"),
        errors.isEmpty() ? platform::MsgIcon::Exclamation : platform::MsgIcon::Critical);
}

QString UserActions::running(const QWidget* in) const {
    // The actions started in a window shown modally begin at its depth or deeper; the one
    // that showed it waits for it, and is not what the user looks at.
    const int from = platform::InputDepth(in);
    for (const Action& action : actions_)
        if (action.depth >= from && !action.name.isEmpty()) return action.name;
    return {};
}

}  // namespace shell
