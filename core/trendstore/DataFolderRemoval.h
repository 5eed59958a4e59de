#pragma once

// Removing the data folder's content, and no more: only a data folder inside the program
// folder (or the folder a link there leads to) is emptied, links inside are removed as links
// and never followed, and what could not be removed is told entry by entry. The removals are the
// disk layer's, taken off the window thread, which waits with its events going on.

#include <QString>
#include <vector>

#include "core/trendstore/FolderEntries.h"

namespace core {

// Deletes a folder with everything in it; failures are ignored. An empty or relative path and
// a filesystem root are refused (nothing is deleted): an empty path would name the folder the
// program was started from.
void DeleteFolder(const QString& path);
// Removes everything in the data folder and leaves it empty (made again when missing). Only a
// data folder inside the program folder is touched, or the folder a link there leads to (the
// link stays): an empty, relative or misplaced path, the program folder itself, a link that
// leads nowhere or to a folder holding the program folder, is refused (false, nothing removed,
// nothing in `kept`).
// Links inside are removed as links, never followed. False as well when something could not be
// removed; `kept`, when given, then receives each entry that stayed for a reason of its own (a
// folder that stays only because something in it stayed is not named again).
bool EmptyDataFolder(const QString& dataFolder, const QString& programFolder,
                     std::vector<RemovalFailure>* kept = nullptr);

}  // namespace core
