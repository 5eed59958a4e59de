#include "platform/Waiting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What the waits of the window thread share. Only the window thread touches it.
struct WaitState {
    // The command scopes and the waits that are open, outermost first: whether each lets the
    // user's input through.
    std::vector<bool> frames;
    int depth = 0;  // waits letting events through now, the boxes open included
    WaitObserver observer;
};

WaitState& state() {
    static WaitState s;
    return s;
}

// Whether a wait begun now would let the user's input through: only while every open scope
// allows it, and never outside any.
bool userInputGoesThrough() {
    const std::vector<bool>& frames = state().frames;
    return !frames.empty() && std::all_of(frames.begin(), frames.end(), [](bool f) { return f; });
}

bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The boxes and menus that ask the user now. Each one's own loop (a dialog's exec, a popup
// menu's) lets the window's events through until it is answered, exactly as a wait does: so
// while it is on screen it counts as one, for the depth and for the observer, and nothing the
// program starts on its own begins inside it. It is found by what is shown, not by who shows
// it, so that no box escapes the rule. Its frame of the user's input is the box's own: the box
// takes the user's input, and what it leaves of the rule around it stays as it was.
class AskingWatch : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        // A box minimized and shown again by the window system is the same question.
        if (event->spontaneous() || !object->isWidgetType()) return false;
        if (event->type() == QEvent::Show && asks(object))
            begin(object);
        else if (event->type() == QEvent::Hide)
            end(object);
        return false;
    }

    // The depth `window` counts at while it is a box on screen, else 0.
    int depthOf(const QObject* window) const {
        const auto at = find(window);
        return at == open_.end() ? 0 : at->depth;
    }

  private:
    struct Open {
        QObject* box;
        int depth;  // the wait depth with the box counted
        bool observed;
        QMetaObject::Connection destroyed;
    };

    // A window that holds the rest of the program until it is answered: a modal box, or a
    // popup menu (a menu's exec runs its own loop too).
    static bool asks(const QObject* widget) {
        return widget->property("modal").toBool() || widget->inherits("QMenu");
    }

    std::vector<Open>::const_iterator find(const QObject* widget) const {
        return std::find_if(open_.begin(), open_.end(),
                            [widget](const Open& o) { return o.box == widget; });
    }

    void begin(QObject* widget) {
        if (find(widget) != open_.end()) return;
        WaitState& s = state();
        ++s.depth;
        const bool observed = static_cast<bool>(s.observer);
        // A box destroyed while shown has ended as well, whether or not it was hidden first.
        open_.push_back(
            {widget, s.depth, observed,
             connect(widget, &QObject::destroyed, this, [this, widget] { end(widget); })});
        if (observed) {
            const WaitObserver observer = s.observer;
            observer(true);
        }
    }

    void end(const QObject* widget) {
        const auto at = find(widget);
        if (at == open_.end()) return;
        const bool observed = at->observed;
        disconnect(at->destroyed);
        open_.erase(at);
        WaitState& s = state();
        --s.depth;
        if (observed && s.observer) {
            const WaitObserver observer = s.observer;
            observer(false);
        }
    }

    std::vector<Open> open_;
};

QPointer<AskingWatch>& boxWatch() {
    static QPointer<AskingWatch> watch;
    return watch;
}

}  // namespace

// Watches the application's windows for boxes from the first use of the rule on, once per
// application.
void WatchBoxes() {
    QPointer<AskingWatch>& watch = boxWatch();
    if (watch || !onWindowThread()) return;
    QCoreApplication* app = QCoreApplication::instance();
    watch = new AskingWatch(app);
    app->installEventFilter(watch);
}

namespace {

// One wait: its frame of the rule and its count, for as long as it lasts.
class Wait {
  public:
    // `taken`: the user's input goes through whatever the rule says (TakeHeldInput).
    Wait(UserInput most, bool observed, bool taken = false)
        : input_(taken || (most == UserInput::Allowed && userInputGoesThrough())) {
        WaitState& s = state();
        s.frames.push_back(input_);
        ++s.depth;
        if (observed && s.observer) {
            observed_ = true;
            const WaitObserver observer = s.observer;
            observer(true);
        }
    }
    ~Wait() {
        WaitState& s = state();
        if (observed_ && s.observer) {
            const WaitObserver observer = s.observer;
            observer(false);
        }
        --s.depth;
        s.frames.pop_back();
        // The user's input held back waits among the window system's events, which the event
        // loop looks at again only once it is woken: without this a click made during the wait
        // would wait for the next movement of the mouse.
        if (!input_)
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->wakeUp();
    }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    // One pass of the events the rule lets through; `sleep` waits for the next event first.
    void pass(bool sleep) const {
        QEventLoop::ProcessEventsFlags flags =
            input_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        if (sleep) flags |= QEventLoop::WaitForMoreEvents;
        QCoreApplication::processEvents(flags);
    }

  private:
    bool input_;
    bool observed_ = false;
};

}  // namespace

CommandScope::CommandScope(UserInput input) {
    state().frames.push_back(input == UserInput::Allowed);
}

CommandScope::~CommandScope() {
    state().frames.pop_back();
}

void TakeHeldInput() {
    if (!onWindowThread()) return;
    WatchBoxes();
    // A pass of a wait of its own: it counts as one (nothing the window starts on its own
    // begins inside it, and what the user asks for there is asked inside a wait), and it takes
    // the user's input whatever the rule around it, that input being the command's own past.
    const Wait wait(UserInput::Allowed, true, true);
    wait.pass(false);
}

int WaitDepth() {
    WatchBoxes();
    return state().depth;
}

int BoxDepth(const QObject* window) {
    WatchBoxes();
    const AskingWatch* watch = boxWatch();
    return watch ? watch->depthOf(window) : 0;
}

void WaitWhile(const std::function<bool()>& busy, UserInput most) {
    WatchBoxes();
    if (!busy()) return;
    const Wait wait(most, true);
    // A slow heartbeat makes sure the predicate is looked at again even when the state it
    // reads changed without an event of its own.
    QTimer heartbeat;
    heartbeat.setInterval(50);
    heartbeat.start();
    while (busy())
        wait.pass(true);
}

void PassWhile(const std::function<bool()>& busy) {
    if (!busy()) return;
    const Wait wait(UserInput::Allowed, true);
    do
        wait.pass(false);
    while (busy());
}

void RetryWhile(const std::function<bool()>& again) {
    if (!onWindowThread()) {
        while (again()) {
        }
        return;
    }
    const Wait wait(UserInput::Held, true);
    while (again())
        wait.pass(false);
}

namespace {

// What a piece of work run off the window thread shares with the wait for it. Held by both:
// the thread that ran the work may still be on its way out of it when the wait has ended.
struct OffWindowWork {
    std::exception_ptr error;
    std::atomic<bool> done{false};
};

// The waits off the window thread that have lasted long enough to be shown, and whom to tell.
struct LongWaits {
    int shown = 0;
    WaitObserver observer;
};

LongWaits& longWaits() {
    static LongWaits waits;
    return waits;
}

// Shows a wait once it has lasted LongWaitMs, for as long as it lasts after that: the first of
// several nested ones is told as it begins to show, the last as it ends.
class LongWaitShown {
  public:
    LongWaitShown() {
        timer_.setSingleShot(true);
        // A coarse timer may fire a twentieth early: a wait is shown only once it has lasted.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(LongWaitMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { show(); });
        timer_.start();
    }
    ~LongWaitShown() {
        if (!shown_) return;
        LongWaits& waits = longWaits();
        if (--waits.shown == 0 && waits.observer) {
            const WaitObserver observer = waits.observer;
            observer(false);
        }
    }
    LongWaitShown(const LongWaitShown&) = delete;
    LongWaitShown& operator=(const LongWaitShown&) = delete;

  private:
    void show() {
        shown_ = true;
        LongWaits& waits = longWaits();
        if (waits.shown++ == 0 && waits.observer) {
            const WaitObserver observer = waits.observer;
            observer(true);
        }
    }
    QTimer timer_;
    bool shown_ = false;
};

}  // namespace

void RunOffWindowThread(const std::function<void()>& work) {
    // A thread of its own, ended before the caller goes on, however the work ended.
    std::thread worker;
    const auto joined = qScopeGuard([&worker] {
        if (worker.joinable()) worker.join();
    });
    RunOffWindowThreadVia(
        [&worker](std::function<void()> task) { worker = std::thread(std::move(task)); }, work);
}

void RunOffWindowThreadVia(const std::function<void(std::function<void()>)>& post,
                           const std::function<void()>& work) {
    if (!onWindowThread()) {
        work();
        return;
    }
    WatchBoxes();
    QCoreApplication* app = QCoreApplication::instance();
    const auto shared = std::make_shared<OffWindowWork>();
    const Wait wait(UserInput::Held, true);
    const LongWaitShown shown;
    post([shared, app, &work] {
        try {
            work();
        } catch (...) {
            shared->error = std::current_exception();
        }
        // From here on nothing of the caller's is touched: its wait may end at once.
        shared->done = true;
        // Wakes the wait below, which sleeps until an event comes.
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    });
    // A handler run from the wait's events that fails ends the wait for its caller, as in
    // WaitWhile; but `work` still runs on the caller's data, so the wait goes on until it has
    // ended, and only then is the handler's failure raised. The work's own failure comes first:
    // it is what the caller asked for.
    std::exception_ptr handlerError;
    while (!shared->done) {
        try {
            wait.pass(true);
        } catch (...) {
            if (!handlerError) handlerError = std::current_exception();
        }
    }
    if (shared->error) {
        if (handlerError) {
            try {
                std::rethrow_exception(handlerError);
            } catch (const std::exception& e) {
                qWarning("A handler failed while the work it waited for failed: %s", e.what());
            } catch (...) {
                qWarning("A handler failed while the work it waited for failed");
            }
        }
        std::rethrow_exception(shared->error);
    }
    if (handlerError) std::rethrow_exception(handlerError);
}

void setLongWaitObserver(WaitObserver observer) {
    longWaits().observer = std::move(observer);
}

Breather::Breather(int intervalMs) : intervalMs_(intervalMs) {
    since_.start();
}

void Breather::operator()() {
    // Work run off the window thread has no window to keep drawn.
    if (!onWindowThread() || since_.elapsed() < intervalMs_) return;
    {
        const Wait wait(UserInput::Allowed, false);
        wait.pass(false);
    }
    since_.restart();
}

void setWaitObserver(WaitObserver observer) {
    WatchBoxes();
    state().observer = std::move(observer);
}

}  // namespace platform
