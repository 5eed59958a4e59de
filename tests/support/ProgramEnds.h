#pragma once

// The ends of the program that a test records instead of taking them: the process's limit's
// (from its own thread), the window's end without the running work, and the window's own end
// (its close, after which main() returns). In the order they came, each with its status: the
// first one is where the process would have ended.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/TerminationSignals.h"
#include "tests/support/Files.h"

namespace testsupport {

inline qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every end of the program, in the order they came.
struct ProgramEnds {
    enum class By { Limit, Window, Close };
    struct End {
        By by;
        int status;
        // Whether the session's settings were on the disk as the end came.
        bool settingsSaved;
        qint64 msAfterSignal;
    };
    // Looked at as each end comes (from the limit's thread too).
    std::function<bool()> settingsSaved = [] { return false; };

    // The test sends the first signal now: the ends' times count from here.
    void signalSent() { signalAtMs_ = steadyNowMs(); }
    qint64 msAfterSignal() const { return signalAtMs_ == 0 ? -1 : steadyNowMs() - signalAtMs_; }

    void add(By by, int status) {
        const bool saved = settingsSaved();
        const std::lock_guard<std::mutex> lock(mutex_);
        ends_.push_back({by, status, saved, msAfterSignal()});
    }
    std::vector<End> taken() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }
    std::optional<End> first() const {
        const std::vector<End> ends = taken();
        return ends.empty() ? std::nullopt : std::optional<End>(ends.front());
    }
    // The window took an end of its own (it went on after the limit, which a test records only).
    bool windowEnded() const {
        for (const End& end : taken())
            if (end.by != By::Limit) return true;
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<End> ends_;
    std::atomic<qint64> signalAtMs_{0};
};

inline const char* nameOf(ProgramEnds::By by) {
    switch (by) {
        case ProgramEnds::By::Limit:
            return "the limit";
        case ProgramEnds::By::Window:
            return "the window without the running work";
        case ProgramEnds::By::Close:
            return "the window's close";
    }
    return "?";
}

// How the process's limit ended the program (from its own thread).
struct LimitEnds {
    std::mutex mutex;
    std::vector<int> statuses;
    std::vector<int> taken() {
        const std::lock_guard<std::mutex> lock(mutex);
        return statuses;
    }
    platform::TerminationSignals::EndProcess recorder(ProgramEnds& log) {
        return [this, &log](int status) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                statuses.push_back(status);
            }
            log.add(ProgramEnds::By::Limit, status);
        };
    }
};

}  // namespace testsupport
