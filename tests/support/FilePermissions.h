#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/database/DatabaseThread.h"

namespace testsupport {

// While it lives, the calling thread is held to the permissions of files and folders as any
// user is. A process running as root (a container, a build machine) reads every file, whatever
// its mode, through two capabilities of its threads; this thread lets them go, so that a file
// of mode 000 is refused to it with the system's own "Permission denied". Without them to
// begin with, nothing changes. Capabilities belong to each thread: the others keep theirs.
class FilePermissionsEnforced {
  public:
    // The database thread, which takes the database's steps for the calling thread, is held to
    // them as well (a thread started later inherits what its starter holds).
    FilePermissionsEnforced() {
        calling_.drop();
        platform::RunOnDatabaseThread([this] { database_.drop(); });
    }
    ~FilePermissionsEnforced() {
        calling_.restore();
        platform::RunOnDatabaseThread([this] { database_.restore(); });
    }
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

  private:
    // One thread's capabilities, let go and given back.
    struct Held {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct saved[2]{};
        bool changed = false;

        void drop() {
            if (::syscall(SYS_capget, &header, saved) != 0) return;
            __user_cap_data_struct dropped[2] = {saved[0], saved[1]};
            dropped[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH));
            changed = ::syscall(SYS_capset, &header, dropped) == 0;
        }
        // What was let go comes back: it was kept among the thread's permitted capabilities.
        void restore() {
            if (changed) ::syscall(SYS_capset, &header, saved);
        }
    };
    static uint32_t bit(int capability) { return uint32_t(1) << capability; }

    Held calling_, database_;
};

}  // namespace testsupport
