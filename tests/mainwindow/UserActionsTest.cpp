#include <gtest/gtest.h>

#include "core/ErrorText.h"
#include "mainwindow/shell/UserActions.h"
#include "runtime/RuntimeError.h"
#include "tests/support/ScriptedDialogs.h"

// The user's actions driven alone: one message per action, whatever its handlers met.

namespace {

QString shown(const char* error) {
    return core::ShownError(rt::RuntimeError(380, QString::fromLatin1(error)));
}

}  // namespace

TEST(UserActions, AnActionTellsItsErrorsOnceInOneMessageAndTheNextGoesOn) {
    testsupport::ScriptedDialogs dialogs;
    shell::UserActions actions(dialogs);
    actions.run([] {});
    EXPECT_TRUE(dialogs.messages.empty());
    // A handler run by another one (a box it sets) is part of its action: its errors are told
    // with the action's, each once.
    actions.run([&actions] {
        actions.run([] { throw rt::RuntimeError(380, "first"); });
        actions.run([] { throw rt::RuntimeError(380, "first"); });
        throw rt::RuntimeError(380, "second");
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, shown("first") + "\r\n" + shown("second"));
    EXPECT_EQ(dialogs.messages[0].title, "QM-73");
    EXPECT_EQ(dialogs.messages[0].icon, platform::MsgIcon::Critical);
    // The window goes on: the next action is one of its own.
    actions.run([] { throw rt::RuntimeError(380, "third"); });
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, shown("third"));
}
