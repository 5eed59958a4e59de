/*
 * Lists a folder's entries by the bytes of their names through opendir and readdir, skipping "."
 * and ".." and giving each its path as the folder, "/" and the name. The kind readdir reports
 * decides folder or regular file, lstat only when it reports none, so a link counts as neither and
 * is never followed.
 */
#include "core/trendstore/FolderEntries.h"

#include <QScopeGuard>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace core {

std::vector<FolderEntry> FolderEntries(const QByteArray& folder, bool* read) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        // A missing folder gives an empty list with *read left as it was.
        if (read && errno != ENOENT) *read = false;
        return entries;
    }
    const auto close = qScopeGuard([dir] { ::closedir(dir); });
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (read && errno != 0) *read = false;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = folder + '/' + name;
        // The kind the folder tells spares a look at each of many trend files.
        if (entry->d_type != DT_UNKNOWN) {
            entries.push_back({path, entry->d_type == DT_DIR, entry->d_type == DT_REG});
            continue;
        }
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) continue;
        entries.push_back({path, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
    }
    return entries;
}

}  // namespace core
