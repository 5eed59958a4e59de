#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include "platform/FileSteps.h"

namespace testsupport {

// A disk on which each step of a kind (of the paths that contain `pathPart`) lasts until the
// window's event loop has gone round (`mostMs` at most): a step taken on the window thread
// holds it, and is seen so. The thread of each such step is recorded. The watcher sees one
// step at a time: a step the window thread takes meanwhile waits for the slow one; unless the
// slow steps are of one file alone (Others::GoOn), which hold no other thread's step.
class SlowSteps {
  public:
    using Which = std::function<bool(platform::FileStep step, const QString& path)>;
    // Whether the steps of other threads wait for a slow one (the watcher's one at a time), or
    // go on meanwhile: a slow step then lasts before the watcher sees it (platform's step
    // delay), and `onStep` is called once it has.
    enum class Others { Wait, GoOn };

    explicit SlowSteps(platform::FileStep slow, QString pathPart = QString(), int mostMs = 5000)
        : SlowSteps(
              [slow, pathPart](platform::FileStep step, const QString& path) {
                  return step == slow && path.contains(pathPart);
              },
              mostMs) {}
    // Every step, of any kind, for which `which` holds; one of the kind `refused`, when given,
    // then fails with EIO, as the system would refuse it.
    explicit SlowSteps(Which which, int mostMs = 5000,
                       std::optional<platform::FileStep> refused = std::nullopt,
                       Others others = Others::Wait)
        : others_(others) {
        QObject::connect(&tick_, &QTimer::timeout, [this] { ticked_ = true; });
        tick_.start(0);
        if (others == Others::GoOn)
            platform::setFileStepDelay(
                [this, which, mostMs](platform::FileStep step, const QString& path) {
                    if (which(step, path)) last(mostMs);
                });
        platform::setFileStepWatcher(
            [this, which, mostMs, refused, others](platform::FileStep step, const QString& path) {
                if (!which(step, path)) return 0;
                ++steps_;
                taken_.push_back(step);
                if (onStep) onStep(path);
                if (others == Others::Wait) last(mostMs);
                return step == refused ? EIO : 0;
            });
    }
    ~SlowSteps() {
        platform::setFileStepWatcher({});
        if (others_ == Others::GoOn) platform::setFileStepDelay({});
    }
    SlowSteps(const SlowSteps&) = delete;
    SlowSteps& operator=(const SlowSteps&) = delete;

    // Called with the path of each slow step as it begins, from the thread that takes it; set
    // before the steps come.
    std::function<void(const QString& path)> onStep;

    int steps() const { return steps_; }
    // The kinds of the slow steps in the order taken (the watcher sees one at a time), a run of
    // writes as one: a document is written in as many pieces as its size makes. Read once they
    // are over.
    std::vector<platform::FileStep> kinds() const {
        std::vector<platform::FileStep> kinds = taken_;
        kinds.erase(std::unique(kinds.begin(), kinds.end(),
                                [](platform::FileStep a, platform::FileStep b) {
                                    return a == platform::FileStep::Write && a == b;
                                }),
                    kinds.end());
        return kinds;
    }
    int onWindowThread() const { return onWindowThread_; }
    // The steps during which the window's events did not go on.
    int windowHeld() const { return windowHeld_; }

  private:
    // The step lasts until the window's event loop has gone round, `mostMs` at most.
    void last(int mostMs) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onWindowThread_;
        ticked_ = false;
        QElapsedTimer waited;
        waited.start();
        while (!ticked_ && !waited.hasExpired(mostMs))
            QThread::msleep(1);
        if (!ticked_) ++windowHeld_;
    }

    Others others_;
    QTimer tick_;
    std::atomic<bool> ticked_{false};
    std::atomic<int> steps_{0}, onWindowThread_{0}, windowHeld_{0};
    std::vector<platform::FileStep> taken_;
};

// The steps of a file written through a temporary file of the program's own (a PDF, a spool
// file, an export) as SlowSteps::kinds() gives them, a killed writer's temporary file beside
// it: that one removed, the new one made and written, then...
namespace temporarysteps {
using S = platform::FileStep;
// ...synced and renamed into place, its folder synced;
// (what a killed writer left is first looked at under its lock, and the new file is locked
// as it is made)
inline const std::vector<S> placed = {S::Lock,  S::Remove,   S::Create, S::Lock,
                                      S::Write, S::SyncFile, S::Rename, S::SyncFolder};
// ...removed (not written whole, or a spool file the print system has had);
inline const std::vector<S> removed = {S::Lock, S::Remove, S::Create, S::Lock, S::Write, S::Remove};
// ...synced, its rename refused, and removed.
inline const std::vector<S> notRenamed = {S::Lock,  S::Remove,   S::Create, S::Lock,
                                          S::Write, S::SyncFile, S::Rename, S::Remove};
// The same for a file that replaces one: the new file takes its permissions once locked.
inline std::vector<S> replacing(std::vector<S> steps) {
    steps.insert(steps.begin() + 4, S::SetMode);
    return steps;
}
// The same for a print's document, looked at once written (its end read back: whether it is
// whole).
inline std::vector<S> readBack(std::vector<S> steps) {
    const auto written = std::find(steps.begin(), steps.end(), S::Write);
    steps.insert(written + 1, {S::OpenRead, S::Read});
    return steps;
}
}  // namespace temporarysteps

}  // namespace testsupport
