#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/Waiting.h"
#include "platform/gui/InputGate.h"
#include "tests/support/UserInput.h"

// The gate of the user's input to the controls that start commands: while a command waits, what
// the user gives on them never reaches them and is told once; what only shows what is there
// goes on.

namespace {

// A window of guarded controls beside a button that is not, shown as the user sees them. The
// refusals the gate tells and the clicks that came through are counted.
struct GatedWindow {
    QWidget window;
    QPushButton* command = new QPushButton(QStringLiteral("Command"), &window);
    QCheckBox* box = new QCheckBox(QStringLiteral("Box"), &window);
    QComboBox* list = new QComboBox(&window);
    QListWidget* rows = new QListWidget(&window);
    QPushButton* view = new QPushButton(QStringLiteral("View"), &window);
    QLineEdit* edit = new QLineEdit(&window);
    int refusals = 0;
    int commandClicks = 0;
    int viewClicks = 0;
    int taken = 0;  // presses and keys that went through
    platform::InputGate gate{{[this](QWidget*) { ++refusals; }, [this] { ++taken; }}};

    // `modal`: a window of its own shown modally, as one that asks the user is.
    explicit GatedWindow(bool modal = false) {
        if (modal) window.setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* each : std::initializer_list<QWidget*>{command, box, list, rows, view, edit})
            layout->addWidget(each);
        list->addItems({"1", "3", "5", "10"});
        for (int i = 0; i < 200; ++i)
            rows->addItem(QString::number(i));
        rows->setFixedHeight(120);
        QObject::connect(command, &QPushButton::clicked, [this] { ++commandClicks; });
        QObject::connect(view, &QPushButton::clicked, [this] { ++viewClicks; });
        for (QWidget* each : std::initializer_list<QWidget*>{command, box, list, rows, edit})
            gate.guard(each);
        window.resize(300, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::processEvents();
    }
};

// A command that has locked its own controls waits, letting the user's input through: `give`
// queues what the user gives, and the wait passes it on.
void duringACommand(const std::function<void()>& give) {
    const platform::CommandScope command(platform::UserInput::Allowed);
    give();
    int passes = 0;
    platform::PassWhile([&passes] { return ++passes < 8; });
}

void flush() {
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

}  // namespace

TEST(InputGate, WhatTheUserGivesOnAGuardedControlDuringACommandNeverReachesItAndIsToldOnce) {
    using W = GatedWindow;
    const struct {
        const char* name;
        std::function<void(W&)> give;   // during the command
        int refusals;                   // told
        std::function<void(W&)> check;  // what stays, or what went on
    } cases[] = {
        {"a click on a command", [](W& w) { testsupport::QueueClick(w.command); }, 1,
         [](W& w) { EXPECT_EQ(w.commandClicks, 0); }},
        {"a double click on a box", [](W& w) { testsupport::QueueDoubleClick(w.box); }, 1,
         [](W& w) { EXPECT_FALSE(w.box->isChecked()); }},
        {"Space held down on a box",
         [](W& w) {
             w.box->setFocus();
             testsupport::QueueKey(w.box, Qt::Key_Space, " ", 3);
         },
         1, [](W& w) { EXPECT_FALSE(w.box->isChecked()); }},
        {"the wheel turned over a list box", [](W& w) { testsupport::QueueWheel(w.list, 3); }, 1,
         [](W& w) { EXPECT_EQ(w.list->currentIndex(), 0); }},
        {"a right click on a list",
         [](W& w) {
             testsupport::QueueClick(w.rows, {20, 20}, Qt::RightButton);
         },
         1, [](W& w) { EXPECT_EQ(w.rows->currentRow(), -1); }},
        // The window system hands a drop over at once: while the command waits.
        {"text dropped on an edit",
         [](W& w) {
             QTimer::singleShot(0, w.edit, [&w] { testsupport::DropText(w.edit, "dropped"); });
         },
         1, [](W& w) { EXPECT_EQ(w.edit->text(), QString()); }},
        // A button pressed before the command began and let go during it is not clicked.
        {"a press before the command, its release during it",
         [](W& w) {
             QWidget* top = &w.window;
             const QPoint at = w.command->rect().center();
             const auto mouse = [&](Qt::MouseButtons state, QEvent::Type type, auto delivery) {
                 QWindowSystemInterface::handleMouseEvent<decltype(delivery)>(
                     top->windowHandle(), w.command->mapTo(top, at), w.command->mapToGlobal(at),
                     state, Qt::LeftButton, type);
             };
             // Pressed while no command ran; let go once it runs.
             mouse(Qt::LeftButton, QEvent::MouseButtonPress,
                   QWindowSystemInterface::SynchronousDelivery());
             mouse(Qt::NoButton, QEvent::MouseButtonRelease,
                   QWindowSystemInterface::AsynchronousDelivery());
         },
         0,
         [](W& w) {
             EXPECT_EQ(w.commandClicks, 0);
             EXPECT_FALSE(w.command->isDown());
         }},
        // What only moves the focus or shows what is there goes on, untold.
        {"Tab on a box",
         [](W& w) {
             w.box->setFocus();
             testsupport::QueueKey(w.box, Qt::Key_Tab);
         },
         0, [](W& w) { EXPECT_EQ(QApplication::focusWidget(), w.list); }},
        {"a list's scroll bar",
         [](W& w) {
             QScrollBar* bar = w.rows->verticalScrollBar();
             testsupport::QueueClick(bar, {bar->width() / 2, bar->height() - 30});
         },
         0, [](W& w) { EXPECT_GT(w.rows->verticalScrollBar()->value(), 0); }},
        {"the wheel turned over a list", [](W& w) { testsupport::QueueWheel(w.rows, 2); }, 0,
         [](W& w) { EXPECT_GT(w.rows->verticalScrollBar()->value(), 0); }},
        {"a control not guarded", [](W& w) { testsupport::QueueClick(w.view); }, 0,
         [](W& w) { EXPECT_EQ(w.viewClicks, 1); }},
        {"a command switched off",
         [](W& w) {
             w.command->setEnabled(false);
             testsupport::QueueClick(w.command);
         },
         0, [](W& w) { EXPECT_EQ(w.commandClicks, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatedWindow w;
        duringACommand([&] { c.give(w); });
        flush();
        EXPECT_EQ(w.refusals, c.refusals);
        c.check(w);
    }
}

// The input a wait held back (a statement, a read off the window thread) is taken in as the
// command ends, while it still counts as running: a click then on a command is refused, not run
// once the command has ended; a click on what only shows goes on.
TEST(InputGate, TheClicksAWaitHeldAreTakenInWhileTheCommandStillRunsAndRefused) {
    GatedWindow w;
    testsupport::QueueClick(w.command);
    testsupport::QueueClick(w.view);
    platform::RunOffWindowThread(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    EXPECT_EQ(w.viewClicks, 0);
    // As the command's action ends.
    platform::TakeHeldInput();
    EXPECT_EQ(w.refusals, 1);
    EXPECT_EQ(w.viewClicks, 1);
    flush();
    EXPECT_EQ(w.commandClicks, 0);
    EXPECT_EQ(w.refusals, 1);
}

// A window of its own shown modally counts as a wait while it is on screen, yet it is no command
// itself: its guarded controls take the user's clicks, until a command started from it waits.
TEST(InputGate, AWindowShownModallyTakesClicksUntilACommandRunsFromIt) {
    GatedWindow w(true);
    ASSERT_GT(platform::WaitDepth(), 0);
    testsupport::QueueClick(w.command);
    flush();
    EXPECT_EQ(w.commandClicks, 1);
    EXPECT_EQ(w.refusals, 0);
    duringACommand([&] { testsupport::QueueClick(w.box); });
    flush();
    EXPECT_FALSE(w.box->isChecked());
    EXPECT_EQ(w.refusals, 1);
    // Its list box's popup belongs to it: a choice there goes through.
    w.list->showPopup();
    flush();
    QWidget* popup = w.list->view()->viewport();
    ASSERT_TRUE(popup->isVisible());
    testsupport::QueueClick(popup,
                            w.list->view()->visualRect(w.list->model()->index(2, 0)).center());
    flush();
    EXPECT_EQ(w.list->currentIndex(), 2);
    EXPECT_EQ(w.refusals, 1);
}

// Each press and key that goes through while no command runs is told as taken (the line of a
// refusal goes with it): also a press the window system gives as the second of a double click,
// the first one having been on a window closed since.
TEST(InputGate, EveryPressThatGoesThroughIsTaken) {
    QPoint at;
    {
        GatedWindow first;
        testsupport::QueueClick(first.view);
        flush();
        at = first.view->mapToGlobal(first.view->rect().center());
    }
    GatedWindow w;
    ASSERT_EQ(w.view->mapToGlobal(w.view->rect().center()), at);
    const int before = w.taken;
    testsupport::QueueClick(w.view);
    flush();
    EXPECT_EQ(w.taken, before + 1);
    testsupport::QueueKey(w.view, Qt::Key_A, "a");
    flush();
    EXPECT_EQ(w.taken, before + 2);
}
