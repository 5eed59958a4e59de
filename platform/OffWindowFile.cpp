#include "platform/OffWindowFile.h"

#include <thread>

namespace platform {

void EndInBackground(OwnedFile file) noexcept {
    try {
        std::thread([file = std::move(file)]() mutable { file.reset(); }).detach();
    } catch (...) {
        // No thread to be had: the file, taken by the thread that could not start, has been
        // ended here as it went.
    }
}

}  // namespace platform
