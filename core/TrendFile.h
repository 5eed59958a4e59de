#pragma once

// The trend store whole, for the code that takes it in one include. Each part has a header of
// its own, named for its concern; code includes the part it uses.

#include "core/BufferedTrendFile.h"
#include "core/DataFolderRemoval.h"
#include "core/FolderEntries.h"
#include "core/KeptAsideNames.h"
#include "core/KeptAsideScan.h"
#include "core/NothingKeptAside.h"
#include "core/TrendFileDeletion.h"
#include "core/TrendFolders.h"
#include "core/TrendPaths.h"
#include "core/TrendRecords.h"
#include "core/TrendTextCodec.h"
#include "core/TrendWriteThread.h"
#include "core/TrendWriter.h"
