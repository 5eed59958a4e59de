#include "core/trendstore/KeptAsideScan.h"

#include <QFile>

#include "core/trendstore/FolderEntries.h"
#include "core/trendstore/TrendFolders.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/FileReplacement.h"
#include "platform/Waiting.h"

namespace core {

namespace {

// What one pass over the month folders DataFolder/yy/mm finds kept aside or left.
struct KeptScan {
    std::vector<KeptTrendFile> kept;
    std::vector<QByteArray> leftovers;  // temporary files, by their names' bytes
    std::vector<QByteArray> months;     // the month folders looked through
    bool read = true;                   // every folder read whole
};

void scanMonth(const QByteArray& month, KeptScan& scan) {
    scan.months.push_back(month);
    for (const FolderEntry& file : FolderEntries(month, &scan.read)) {
        if (!file.file) continue;
        if (IsTrendTempName(file.name)) {
            scan.leftovers.push_back(file.name);
            continue;
        }
        // Only a kept file's name says its row: the trend files' names are not decoded.
        if (!IsKeptAsideName(file.name)) continue;
        if (const auto one = KeptTrendFileAt(QFile::decodeName(file.name)))
            scan.kept.push_back(*one);
    }
}

KeptScan scanKept(const QString& dataFolder) {
    KeptScan scan;
    for (const FolderEntry& year : FolderEntries(QFile::encodeName(dataFolder), &scan.read))
        if (year.folder)
            for (const FolderEntry& month : FolderEntries(year.name, &scan.read))
                if (month.folder) scanMonth(month.name, scan);
    return scan;
}

// Syncs each month folder looked through. A run killed between a rename or a removal there and
// the sync of its folder (a store, a deletion, a start), or whose sync failed, left a change
// that only the cache holds: a start that finds nothing left there still has to put it on the
// disk before it notes that nothing is left, or a power cut after the note brings back what it
// had finished. False when a folder cannot be synced. A folder whose name is no valid text is
// none of the program's: nothing of it is ever put in place.
bool syncMonths(const std::vector<QByteArray>& months) {
    QStringList folders;
    for (const QByteArray& name : months) {
        const QString month = QFile::decodeName(name);
        if (QFile::encodeName(month) == name) folders << month;
    }
    return SyncFoldersTelling(folders);
}

}  // namespace

KeptAside FindKeptAside(const QString& dataFolder) {
    KeptAside found;
    if (!IsAbsoluteFolder(dataFolder)) {
        found.whole = false;
        return found;
    }
    // A data folder of many years' files: the window goes on while it is looked through.
    platform::RunOffWindowThread([&] {
        KeptScan scan = scanKept(dataFolder);
        found.kept = std::move(scan.kept);
        found.whole = scan.read && syncMonths(scan.months);
        // By the names' own bytes: a leftover whose name is not valid text is removed too.
        for (const QByteArray& name : scan.leftovers) {
            QString reason;
            if (platform::RemoveFileNamed(name, &reason)) {
                found.changedFolders.insert(FolderOf(QFile::decodeName(name)));
            } else {
                qWarning("The temporary trend file %s could not be removed: %s", name.constData(),
                         qPrintable(reason));
                found.whole = false;
            }
        }
    });
    return found;
}

}  // namespace core
