#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Every step of the program's databases runs on one thread of their own: the opening and
// closing of a connection, the making of a new database file, each statement and COMMIT, the
// look at what stands at a database's place. The engine's connection belongs to the thread that
// opened it, and a slow or hung disk holds that thread, never the window: the window thread
// waits for the work with its events going on and the user's input held, and a wait that lasts
// is shown (platform/Waiting.h). Work asked on the database thread itself (a statement of a
// store already running there) runs at once; other work is done one piece at a time, in the
// order asked. The thread starts at first use and lives as long as the process.
namespace platform {

// Runs `work` on the database thread and returns once it has ended; what it raises reaches the
// caller. `work` must not touch the window's objects: it runs on another thread.
void RunOnDatabaseThread(const std::function<void()>& work);

// The same for work that answers a value.
template <class F>
auto OnDatabaseThread(F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        RunOnDatabaseThread(std::forward<F>(work));
    } else {
        std::optional<Result> result;
        RunOnDatabaseThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Whether the calling thread is the database thread.
bool IsDatabaseThread();

// How deep in waits the window thread was (WaitDepth) when it asked for the work that runs on
// the database thread now; elsewhere, WaitDepth itself. A transaction knows its owner by it.
int CallerWaitDepth();

}  // namespace platform
