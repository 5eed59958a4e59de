#include "platform/database/DatabaseThread.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Waiting.h"

namespace platform {

namespace {

thread_local bool databaseThread = false;
thread_local int callerDepth = 0;

// The thread and the work asked of it, in order. Never destroyed: work may be asked until the
// very end of the process, and a thread held on a hung disk is left behind, not joined.
class DatabaseThread {
  public:
    static DatabaseThread& instance() {
        static DatabaseThread* thread = new DatabaseThread();
        return *thread;
    }

    void post(std::function<void()> task) {
        {
            const std::lock_guard<std::mutex> held(lock_);
            queue_.push_back(std::move(task));
        }
        work_.notify_one();
    }

  private:
    DatabaseThread() {
        std::thread([this] { loop(); }).detach();
    }

    void loop() {
        databaseThread = true;
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> held(lock_);
                work_.wait(held, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex lock_;
    std::condition_variable work_;
    std::deque<std::function<void()>> queue_;
};

bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The caller's depth, kept for the work while it runs.
class CallerDepth {
  public:
    explicit CallerDepth(int depth) : before_(callerDepth) { callerDepth = depth; }
    ~CallerDepth() { callerDepth = before_; }
    CallerDepth(const CallerDepth&) = delete;
    CallerDepth& operator=(const CallerDepth&) = delete;

  private:
    int before_;
};

// From a thread that is neither the window's nor the database's: it blocks until the work has
// ended, letting nothing through, as every other step it takes does.
void runBlocking(const std::function<void()>& work) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    DatabaseThread::instance().post([&] {
        try {
            const CallerDepth depth(0);
            work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> held(lock);
        done = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> held(lock);
    ended.wait(held, [&] { return done; });
    if (error) std::rethrow_exception(error);
}

}  // namespace

void RunOnDatabaseThread(const std::function<void()>& work) {
    if (databaseThread) {
        work();
        return;
    }
    if (!onWindowThread()) {
        runBlocking(work);
        return;
    }
    const int depth = WaitDepth();
    RunOffWindowThreadVia(
        [](std::function<void()> task) { DatabaseThread::instance().post(std::move(task)); },
        [&work, depth] {
            const CallerDepth kept(depth);
            work();
        });
}

bool IsDatabaseThread() {
    return databaseThread;
}

int CallerWaitDepth() {
    return databaseThread ? callerDepth : WaitDepth();
}

}  // namespace platform
