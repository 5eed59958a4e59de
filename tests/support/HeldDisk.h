#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>

#include "platform/FileSteps.h"

namespace testsupport {

// A disk that takes nothing in a folder: the first step on a path of the folder, and every one
// after it, lasts until the test lets them go, as a hung disk would.
class HeldDisk {
  public:
    explicit HeldDisk(const QString& folder) {
        platform::setFileStepDelay([this, folder](platform::FileStep, const QString& path) {
            if (!path.startsWith(folder)) return;
            std::unique_lock<std::mutex> held(lock_);
            reached_ = true;
            changed_.notify_all();
            changed_.wait(held, [this] { return released_; });
        });
    }
    ~HeldDisk() {
        release();
        platform::setFileStepDelay({});
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    // Until a step of the folder is held.
    void waitTillReached() {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [this] { return reached_; });
    }
    void release() {
        const std::lock_guard<std::mutex> held(lock_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool reached_ = false, released_ = false;
};

}  // namespace testsupport
