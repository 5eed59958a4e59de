#include "core/trendstore/TrendStoreError.h"

#include <cerrno>

#include "core/trendstore/TrendPaths.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"

namespace core {

namespace {

enum Text : int {
    TextCannotStore = 5870,
    TextNotPermitted = 5871,
    TextReadOnly = 5872,
    TextNotThere = 5873,
    TextNoFolder = 5874,
};

// The cause of a refused store in the user's words, with what the user can do about it.
QString storeCause(int systemError) {
    // A file where a folder must stand is the one cause a store has words of its own for; the
    // system's own words are the download's serial log's.
    if (systemError == ENOTDIR || systemError == EEXIST) return platform::LoadResText(TextNoFolder);
    switch (platform::CauseOfSystemError(systemError)) {
        case platform::Cause::Permission:
            return platform::LoadResText(TextNotPermitted);
        case platform::Cause::ReadOnlyDisk:
            return platform::LoadResText(TextReadOnly);
        case platform::Cause::NotThere:
            return platform::LoadResText(TextNotThere);
        default:
            return platform::SystemCauseText(systemError);
    }
}

}  // namespace

rt::RuntimeError TrendStoreError(const QString& folder, int systemError,
                                 const QString& description) {
    if (platform::CauseOfSystemError(systemError) == platform::Cause::NoRoom)
        return rt::RuntimeError(rt::ErrDiskFull, description);
    return rt::RuntimeError(
        rt::ErrPathAccess,
        platform::LoadResText(TextCannotStore, {folder, storeCause(systemError)}));
}

rt::RuntimeError TrendStoreError(const TrendStoreRefusal& refusal) {
    return TrendStoreError(refusal.folder, refusal.systemError, refusal.description);
}

rt::RuntimeError TrendStoreError(const QString& folder, const platform::FileStepError& e) {
    return TrendStoreError(folder, e.systemError(), e.description());
}

// "Disk full" when the file system has no room for it (a full disk, a quota, a file size
// limit), else the folder's cause, so that the user is told what to do.
rt::RuntimeError TrendWriteError(const QString& file, int systemError, const QString& reason) {
    return TrendStoreError(FolderOf(file), systemError,
                           QStringLiteral("Cannot write the trend file %1: %2").arg(file, reason));
}

}  // namespace core
