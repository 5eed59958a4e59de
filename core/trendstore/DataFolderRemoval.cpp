#include "core/trendstore/DataFolderRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/SerialLog.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/Causes.h"
#include "platform/Disk.h"
#include "platform/Waiting.h"

namespace core {

namespace {

// Removes a folder's entries: links and files are removed themselves, sub-folders with all
// they hold. False when anything stays; each entry that stayed for a reason of its own goes to
// `kept`, its cause in the user's words (the system's own go to the serial log). By the names'
// own bytes: an entry whose name is not valid text is removed like any other.
bool removeEntries(const QByteArray& folder, std::vector<RemovalFailure>& kept) {
    bool all = true;
    for (const FolderEntry& entry : FolderEntries(folder)) {
        const QString path = QFile::decodeName(entry.name);
        QString reason;
        int error = 0;
        if (entry.folder) {
            // A folder that keeps something stays because of it: what it keeps is named.
            if (!removeEntries(entry.name, kept)) {
                all = false;
                continue;
            }
            error = platform::RemoveFolderNamed(entry.name);
            if (error == 0) continue;
            reason = qt_error_string(error);
        } else if (platform::RemoveFileNamed(entry.name, &reason, &error)) {
            continue;
        }
        LogDetail(QStringLiteral("Cannot remove %1: %2").arg(path, reason));
        kept.push_back({path, platform::SystemCauseText(error)});
        all = false;
    }
    return all;
}

// Empties the data folder found at the real path `folder`; false when something stayed, each
// entry that stayed for a reason of its own then going to `kept` when given.
bool emptyFolder(const QString& folder, std::vector<RemovalFailure>* kept) {
    std::vector<RemovalFailure> stayed;
    bool all = false;
    // Many files may go: the window waits with its events going on.
    platform::RunOffWindowThread([&] { all = removeEntries(QFile::encodeName(folder), stayed); });
    if (all) return true;
    qWarning("The data folder %s could not be emptied whole", qPrintable(folder));
    if (kept) kept->insert(kept->end(), stayed.begin(), stayed.end());
    return false;
}

}  // namespace

void DeleteFolder(const QString& path) {
    if (!IsAbsoluteFolder(path) || QDir(path).isRoot() || !QFileInfo::exists(path)) return;
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(path));
    platform::RunOffWindowThread([&] {
        std::vector<RemovalFailure> stayed;
        if (removeEntries(folder, stayed)) platform::RemoveFolderNamed(folder);
    });
}

bool EmptyDataFolder(const QString& dataFolder, const QString& programFolder,
                     std::vector<RemovalFailure>* kept) {
    if (!IsAbsoluteFolder(dataFolder) || !IsAbsoluteFolder(programFolder)) return false;
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (program.isEmpty() || QDir(program).isRoot()) return false;
    const QFileInfo data(QDir::cleanPath(dataFolder));
    if (data.isSymLink()) {
        // The user's data folder kept elsewhere (another disk) through a link that stands in the
        // program folder: what it leads to is emptied like the folder itself, and the link
        // stays. Never a folder that holds the program folder, nor the system's root.
        if (QFileInfo(data.absolutePath()).canonicalFilePath() != program) return false;
        const QString target = data.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isDir() || QDir(target).isRoot() ||
            (program + QLatin1Char('/')).startsWith(target + QLatin1Char('/')))
            return false;
        return emptyFolder(target, kept);
    }
    if (data.exists()) {
        const QString canonical = data.canonicalFilePath();
        if (!data.isDir() || canonical == program ||
            !canonical.startsWith(program + QLatin1Char('/')))
            return false;
        return emptyFolder(canonical, kept);
    }
    // Gone already: made again, inside the program folder only.
    if (QFileInfo(data.absolutePath()).canonicalFilePath() != program) return false;
    bool made = false;
    platform::RunOffWindowThread([&] { made = platform::MakeFolders(data.absoluteFilePath()); });
    return made;
}

}  // namespace core
