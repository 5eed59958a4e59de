#pragma once

// What a start finds kept aside or left in the month folders DataFolder/yy/mm, in one pass:
// the temporary files a killed program left are never whole for sure and go at once; the files
// kept aside for a row are listed for their rows to decide. Each month folder is synced as it
// is looked through, before anything is removed: what an earlier run renamed or removed there
// without its sync is on the disk before the start notes that nothing is left. The temporary
// files go by their names' bytes, whatever the name.

#include <QString>
#include <set>
#include <vector>

#include "core/trendstore/KeptAsideNames.h"

namespace core {

// What a start finds in one pass over DataFolder/yy/mm. Links are neither followed nor listed.
struct KeptAside {
    std::vector<KeptTrendFile> kept;
    std::set<QString> changedFolders;  // the month folders a temporary file was removed from
    bool whole = true;  // every folder read and synced, and every temporary file removed
};
KeptAside FindKeptAside(const QString& dataFolder);

}  // namespace core
