#pragma once

// The folders trend files are kept in, made when missing (through the disk layer, on the trend
// writer's thread while a record's lines are decoded) and known to be on the disk before a file
// is kept there. A folder made while a record's lines are decoded is not synced then (a sync
// waits with the window's events going on, the link's among them, in the middle of its answer):
// the folders above a month folder are synced by the first store of a trend file below them,
// whichever run made them, and then only when this process has made a folder in one of them
// since. A folder whose entries a start or a deletion changed, and whose sync failed, is
// mended by a later start: such syncs go on past a failure and tell it in the log.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/trendstore/TrendStoreError.h"
#include "runtime/OleDate.h"

namespace core {

// Makes DataFolder, DataFolder/yy and DataFolder/yy/mm, each level that is missing. The folders
// above a month folder (its year folder, the data folder and the folder that holds it) are
// synced by this process's first TrendWriter store of a trend file below them (prepare, mend),
// before the file is kept there, whichever run made them; after that only when this process
// has made a folder in one of them since. Links on the way are followed, never replaced.
// Raises when a level cannot be made: error 61 for a disk without room, else error 75 telling
// the folder and the cause in the user's words (refused, read-only, a link that leads nowhere,
// a file in the folder's place).
void CreateTrendFolders(const QString& dataFolder, rt::OleDate start);
// The same, on any thread, without raising: the refusal of the level that could not be made,
// to be raised (TrendStoreError) where it is told.
std::optional<TrendStoreRefusal> MakeTrendFolders(const QString& dataFolder, rt::OleDate start);
// The folders above a trend file's month folder (the year folder, the data folder, the folder
// that holds it): their entries reach the disk before the trend file is kept in the month
// folder, or a power cut could take the month folder with every file in it. Raises the store's
// error naming the folder that could not be synced.
void SyncFoldersAbove(const QString& trendPath);
// Syncs each folder in turn; the first that cannot be synced raises its FileStepError, and the
// folders after it are not synced.
void SyncFolders(const QStringList& folders);
// Syncs each folder in turn, going on past one that cannot be synced (told in the log): for
// changes a later start finishes should they not reach the disk. False when one could not be.
bool SyncFoldersTelling(const QStringList& folders);

}  // namespace core
