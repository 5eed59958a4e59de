#include "core/trendstore/TrendFolders.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include <sys/stat.h>

#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendStoreError.h"
#include "platform/Disk.h"
#include "platform/FileSteps.h"

namespace core {

namespace {

// The folders above the month folders (the year folders, the data folder, the folder that holds
// it) that this process knows to be on the disk with their entries. A folder is known by its
// path: a data folder this process has not stored in is synced, whoever made what is in it.
class FoldersOnDisk {
  public:
    // A folder was made in `folder`: its new entry is not on the disk yet.
    void madeIn(const QString& folder) {
        const std::lock_guard<std::mutex> held(lock_);
        ++folders_[folder].made;
    }
    // Syncs those of `folders` not known to be on the disk with every entry this process made
    // in them, in their order. Raises the store's error naming the folder that could not be
    // synced; it stays unknown.
    void sync(const QStringList& folders) {
        for (const QString& folder : folders) {
            uint64_t made = 0;
            {
                const std::lock_guard<std::mutex> held(lock_);
                const State& state = folders_[folder];
                if (state.synced && *state.synced == state.made) continue;
                made = state.made;
            }
            try {
                platform::SyncFolder(folder);
            } catch (const platform::FileStepError& e) {
                throw TrendStoreError(folder, e);
            }
            // A folder made in it while the sync went on may have come too late for it: only
            // what was made before counts as synced.
            const std::lock_guard<std::mutex> held(lock_);
            State& state = folders_[folder];
            state.synced = std::max(state.synced.value_or(0), made);
        }
    }

  private:
    struct State {
        uint64_t made = 0;               // how many folders this process made in it
        std::optional<uint64_t> synced;  // of those, how many a sync of it saw
    };
    std::mutex lock_;
    std::map<QString, State> folders_;
};

FoldersOnDisk& foldersOnDisk() {
    static FoldersOnDisk known;
    return known;
}

// Makes the folder at `path` when it is missing: whether it was made, or why it could not be.
// A folder that is there is left as it is; a link is followed, never replaced.
struct Made {
    bool made = false;
    std::optional<TrendStoreRefusal> refused;
};
Made makeFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString parent = FolderOf(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return {false, TrendStoreRefusal{path, ENOTDIR, QString()}};
    }
    const int missing = errno;
    // A link whose target is not there (a disk that is not mounted): nothing is made in its
    // place.
    if (missing == ENOENT && ::lstat(name.constData(), &st) == 0)
        return {false, TrendStoreRefusal{path, ENOENT, QString()}};
    if (missing != ENOENT) return {false, TrendStoreRefusal{parent, missing, QString()}};
    const int error = platform::MakeFolder(path, 0777);
    if (error == 0) return {true, std::nullopt};
    // Made meanwhile by someone else: it is there.
    if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    if (error == EEXIST) return {false, TrendStoreRefusal{path, ENOTDIR, QString()}};
    return {false,
            TrendStoreRefusal{
                parent, error,
                QStringLiteral("Cannot make the folder %1: %2").arg(path, qt_error_string(error))}};
}

}  // namespace

std::optional<TrendStoreRefusal> MakeTrendFolders(const QString& dataFolder, rt::OleDate start) {
    const QString month = QDir::cleanPath(TrendFolder(dataFolder, start));
    const QString year = FolderOf(month), data = FolderOf(year);
    for (const QString& folder : {data, year, month}) {
        const Made made = makeFolder(folder);
        if (made.refused) return made.refused;
        if (made.made) foldersOnDisk().madeIn(FolderOf(folder));
    }
    return std::nullopt;
}

void CreateTrendFolders(const QString& dataFolder, rt::OleDate start) {
    if (const auto refused = MakeTrendFolders(dataFolder, start)) throw TrendStoreError(*refused);
}

void SyncFoldersAbove(const QString& trendPath) {
    const QString month = FolderOf(QDir::cleanPath(trendPath));
    const QString year = FolderOf(month), data = FolderOf(year);
    foldersOnDisk().sync({FolderOf(data), data, year});
}

namespace {

// Syncs each folder in turn. A folder that cannot be synced raises at once, or, with `goOn`, is
// told in the log while the others are still synced; false then.
bool syncEach(const QStringList& folders, bool goOn) {
    bool all = true;
    for (const QString& folder : folders) {
        try {
            platform::SyncFolder(folder);
        } catch (const rt::RuntimeError& e) {
            if (!goOn) throw;
            qWarning("%s", qPrintable(e.description()));
            all = false;
        }
    }
    return all;
}

}  // namespace

void SyncFolders(const QStringList& folders) {
    syncEach(folders, false);
}

bool SyncFoldersTelling(const QStringList& folders) {
    return syncEach(folders, true);
}

}  // namespace core
