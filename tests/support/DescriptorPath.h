#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace testsupport {

// The path of an open file of this process, as /proc/self/fd names it ("" when it cannot).
// Safe to call from inside the system calls the test programs define themselves.
inline std::string PathOfDescriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[4096];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

}  // namespace testsupport
