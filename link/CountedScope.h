#pragma once

namespace comm {

// Counts itself in a depth while it lives, so that a depth above zero says that some scope of
// its kind is running (a handler of the link, the steps of a command that asked already).
struct CountedScope {
    explicit CountedScope(int& depth) : depth_(depth) { ++depth_; }
    ~CountedScope() { --depth_; }
    CountedScope(const CountedScope&) = delete;
    CountedScope& operator=(const CountedScope&) = delete;
    int& depth_;
};

}  // namespace comm
