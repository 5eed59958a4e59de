#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The measures of a frame: how long the window thread is held by an action, beside a fixed
// piece of work timed in the same run, so that figures taken on machines of other speeds compare.
namespace framebench {

// The fixed reference: 150 000 pseudo-random numbers formatted as text and the texts sorted,
// always the same ones. Its least time of a few runs, in milliseconds.
inline double ReferenceMs() {
    double least = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        std::vector<std::string> texts;
        texts.reserve(150000);
        uint32_t x = 2463534242u;
        char buffer[32];
        for (int i = 0; i < 150000; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(x) / 7919.0);
            texts.emplace_back(buffer);
        }
        std::sort(texts.begin(), texts.end());
        volatile size_t keep = texts.front().size() + texts.back().size();
        (void)keep;
        least = std::min(least, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return least;
}

// A 5 ms timer in the event loop: the longest time between two of its ticks is the longest the
// window thread could not react.
class BlockWatch {
  public:
    BlockWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    // Runs `action` from inside the event loop with the timer ticking before and after it,
    // until `done` (looked at after each tick) holds and 60 ms more have passed: the work the
    // action leaves to the later turns of the loop is counted too.
    void run(const std::function<void()>& action, const std::function<bool()>& done = {}) {
        QEventLoop loop;
        longest_ = 0;
        bool acted = false;
        clock_.start();
        last_ = 0;
        timer_.start();
        QTimer::singleShot(20, &loop, [&] {
            action();
            acted = true;
        });
        QTimer poll;
        poll.setInterval(5);
        qint64 doneAt = -1;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!acted) return;
            if (doneAt < 0 && (!done || done())) doneAt = clock_.nsecsElapsed();
            if (doneAt >= 0 && clock_.nsecsElapsed() - doneAt > 60'000'000) loop.quit();
        });
        poll.start();
        loop.exec();
        timer_.stop();
    }
    double longestMs() const { return static_cast<double>(longest_) / 1e6; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

}  // namespace framebench
