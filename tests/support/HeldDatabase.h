#pragma once

#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/database/DatabaseThread.h"

namespace testsupport {

// Holds the database's thread (as a disk that does not answer holds it) until released, at most
// 5 s: a thread of the test's own asks it for work that lasts until then; whatever the window
// asks of the database meanwhile waits behind it.
class HeldDatabase {
  public:
    HeldDatabase() = default;
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;
    void hold() {
        holding_ = true;
        holder_ = std::thread([this] {
            platform::RunOnDatabaseThread([this] {
                held_ = true;
                const QDeadlineTimer deadline(5000);
                while (holding_ && !deadline.hasExpired())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
        });
        while (!held_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void release() {
        holding_ = false;
        if (holder_.joinable()) holder_.join();
    }
    bool held() const { return held_; }

  private:
    std::atomic<bool> holding_{false}, held_{false};
    std::thread holder_;
};

}  // namespace testsupport
