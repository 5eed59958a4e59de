// The test programs' own fsync and fdatasync: each is recorded, then passed on to the system's.
#include "tests/support/RealSyncs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/DescriptorPath.h"

namespace {

using SyncCall = int (*)(int);

// One record shared by the whole program and guarded by `lock`. `paths` gets one entry per
// recorded sync, in order.
struct Recorder {
    std::mutex lock;
    bool on = false;
    std::vector<std::string> paths;
    std::function<int(const QString&)> before;
};

Recorder& recorder() {
    // A function-local static is built on first use, so a sync that comes before any RealSyncs
    // exists still finds a constructed record.
    static Recorder r;
    return r;
}

SyncCall systemCall(const char* name) {
    // RTLD_NEXT finds the next definition after this program's own, which is the system's, so the
    // call is passed on instead of coming back here.
    return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

int recorded(int fd, const char* name) {
    static const SyncCall fsyncCall = systemCall("fsync");
    static const SyncCall fdatasyncCall = systemCall("fdatasync");
    const SyncCall call = std::string(name) == "fsync" ? fsyncCall : fdatasyncCall;
    Recorder& r = recorder();
    std::function<int(const QString&)> before;
    {
        const std::lock_guard<std::mutex> held(r.lock);
        if (r.on) {
            const std::string path = testsupport::PathOfDescriptor(fd);
            r.paths.push_back(path);
            // The hook is copied under the lock, so a later setBeforeSync cannot change it
            // mid-call, and it runs only while recording is on.
            before = r.before;
        }
    }
    if (before) {
        // One at a time, outside the record's lock: the hook may read the record.
        static std::mutex oneAtATime;
        const std::lock_guard<std::mutex> held(oneAtATime);
        const int refused = before(QFile::decodeName(testsupport::PathOfDescriptor(fd).c_str()));
        // A nonzero number from the hook becomes errno, and -1 is returned without calling the
        // system at all.
        if (refused != 0) {
            errno = refused;
            return -1;
        }
    }
    return call(fd);
}

}  // namespace

extern "C" int fsync(int fd) {
    return recorded(fd, "fsync");
}

extern "C" int fdatasync(int fd) {
    return recorded(fd, "fdatasync");
}

namespace testsupport {

// Earlier paths and any old hook are dropped before `on` is set, so the new recorder starts empty.
RealSyncs::RealSyncs() {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.paths.clear();
    r.before = nullptr;
    r.on = true;
}

// Recording is turned off first, so syncs after this point are passed straight on.
RealSyncs::~RealSyncs() {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.on = false;
    r.before = nullptr;
    r.paths.clear();
}

QStringList RealSyncs::paths() const {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    QStringList out;
    for (const std::string& p : r.paths)
        out << QFile::decodeName(p.c_str());
    return out;
}

int RealSyncs::count(const QString& path) const {
    // Goes through paths(), so `path` is compared with the decoded names, and each sync of it adds
    // one.
    return static_cast<int>(paths().count(path));
}

void RealSyncs::clear() {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.paths.clear();
}

void RealSyncs::setBeforeSync(std::function<int(const QString& path)> before) {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.before = std::move(before);
}

}  // namespace testsupport
