#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

// Every fsync and fdatasync this test program makes, the database engine's among them, as the
// system sees it: each test program defines both calls and passes them on to the system's, so
// that a test of durability sees the syncs that reach the disk, not only those a seam was told.
// A file is named by the path /proc/self/fd gives for it at the sync.
class RealSyncs {
  public:
    // Records from now on (what was recorded before is dropped) until the recorder is gone.
    RealSyncs();
    ~RealSyncs();
    RealSyncs(const RealSyncs&) = delete;
    RealSyncs& operator=(const RealSyncs&) = delete;

    // The paths synced, in order (a path once per sync).
    QStringList paths() const;
    // How often `path` was synced.
    int count(const QString& path) const;
    void clear();
    // Called before each sync reaches the system (from the thread that syncs; one at a time),
    // with the path; returning an error number fails the sync with it instead.
    void setBeforeSync(std::function<int(const QString& path)> before);
};

}  // namespace testsupport
