/*
 * Every disk step passes through three process-wide hooks that tests may set: a delay, a watcher
 * and a write limit, each kept behind its own lock. FileStepRefusal runs the delay first, outside
 * the watcher's lock, and then asks the watcher under a recursive lock. A watcher that takes steps
 * itself therefore does not deadlock, and a step made to last holds up no other thread.
 */
#include "platform/FileSteps.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "runtime/RuntimeError.h"

namespace platform {

namespace {

// Held while the watcher runs: it sees one step at a time, and may itself take steps.
std::recursive_mutex& watcherLock() {
    static std::recursive_mutex lock;
    return lock;
}

FileStepWatcher& watcher() {
    static FileStepWatcher installed;
    return installed;
}

// The delay set, and how many steps are in it now.
struct Delay {
    std::mutex lock;
    std::condition_variable left;
    std::shared_ptr<const FileStepDelay> delay;
    int running = 0;
};

Delay& delayed() {
    static Delay d;
    return d;
}

// The delay is copied out under the lock and run without it, so several threads can be inside it
// at once. The count of running steps lets setFileStepDelay know when every step in the old delay
// has come out.
void delayStep(FileStep step, const QString& path) {
    Delay& d = delayed();
    std::shared_ptr<const FileStepDelay> current;
    {
        const std::lock_guard<std::mutex> held(d.lock);
        if (!d.delay) return;
        current = d.delay;
        ++d.running;
    }
    (*current)(step, path);
    const std::lock_guard<std::mutex> held(d.lock);
    --d.running;
    d.left.notify_all();
}

// The part of each write the system is let take, asked one write at a time.
struct WriteTaken {
    std::mutex lock;
    FileWriteTaken taken;
};

WriteTaken& writeTaken() {
    static WriteTaken w;
    return w;
}

}  // namespace

void setFileWriteTaken(FileWriteTaken taken) {
    WriteTaken& w = writeTaken();
    const std::lock_guard<std::mutex> held(w.lock);
    w.taken = std::move(taken);
}

qint64 FileWriteTakes(const QString& path, qint64 size) {
    WriteTaken& w = writeTaken();
    const std::lock_guard<std::mutex> held(w.lock);
    // The answer is held to the call's size: an answer of 500 for a 100-byte write gives 100, and
    // -3 gives 0.
    return w.taken ? std::clamp<qint64>(w.taken(path, size), 0, size) : size;
}

void setFileStepWatcher(FileStepWatcher w) {
    const std::lock_guard<std::recursive_mutex> held(watcherLock());
    watcher() = std::move(w);
}

void setFileStepDelay(FileStepDelay delay) {
    Delay& d = delayed();
    std::unique_lock<std::mutex> held(d.lock);
    d.delay = delay ? std::make_shared<const FileStepDelay>(std::move(delay)) : nullptr;
    // The shared pointer keeps a replaced delay alive for the steps still inside it, and this wait
    // returns only once all of them have left.
    d.left.wait(held, [&d] { return d.running == 0; });
}

int FileStepRefusal(FileStep step, const QString& path) {
    delayStep(step, path);
    const std::lock_guard<std::recursive_mutex> held(watcherLock());
    const FileStepWatcher& w = watcher();
    return w ? w(step, path) : 0;
}

void RaiseFileStepError(const QString& what, int systemError) {
    throw FileStepError(QStringLiteral("%1: %2").arg(what, qt_error_string(systemError)),
                        systemError);
}

void PassFileStep(FileStep step, const QString& path) {
    if (const int error = FileStepRefusal(step, path)) RaiseFileStepError(path, error);
}

}  // namespace platform
