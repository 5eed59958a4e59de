#pragma once

#include <memory>

#include "platform/Waiting.h"

// A file object whose making and whose end touch the disk (a temporary file made, locked and
// given its mode, what killed writers left removed; at its end, what was not put in place
// removed) is made and ended off the window thread, the window waiting for it with its events
// going on, as for a write: a disk that hangs never freezes the window at the start or at the
// end of the work that writes it.
//
// Its end is a step of its own, taken on every way out of that work. A wait lets the window's
// events through, and the failure of a handler run from them out to the caller, which a stack
// that unwinds cannot take: so a holder that goes without its end (a failure unwinding past
// it) hands the file to a thread of its own, which ends it there, and does not wait. A process
// that ends first leaves the file as a kill does, to the next writer for the same file.
namespace platform {

// What a holder hands on to be ended: the object, with the deleter that ends it.
using OwnedFile = std::unique_ptr<void, void (*)(void*)>;
// Ends `file` on a thread of its own, not waited for; where no thread can be had, at once.
void EndInBackground(OwnedFile file) noexcept;

template <class File>
class OffWindowFile {
  public:
    OffWindowFile() = default;
    ~OffWindowFile() {
        if (file_)
            EndInBackground(
                OwnedFile(file_.release(), [](void* file) { delete static_cast<File*>(file); }));
    }
    OffWindowFile(const OffWindowFile&) = delete;
    OffWindowFile& operator=(const OffWindowFile&) = delete;

    // Makes the file from `args` on a worker while the window waits (one held before ends
    // there). Raises what making it raises; a handler's failure from the wait is raised once
    // the file is made, and the holder has it.
    template <class... Args>
    void make(const Args&... args) {
        RunOffWindowThread([&] { file_ = std::make_unique<File>(args...); });
    }

    // Ends the file (its destructor) on a worker while the window waits; nothing when none is
    // held. A handler's failure from the wait is raised once the file has ended.
    void end() {
        if (file_) RunOffWindowThread([this] { file_.reset(); });
    }

    explicit operator bool() const { return file_ != nullptr; }
    File& operator*() const { return *file_; }
    File* operator->() const { return file_.get(); }

  private:
    std::unique_ptr<File> file_;
};

}  // namespace platform
