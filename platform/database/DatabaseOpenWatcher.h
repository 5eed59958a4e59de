#pragma once

// Tests only: every open of a database handle (Database::open) seen, whether it makes the
// connection or shares the one there is. The engine's own open of the file is a file step
// (platform/FileSteps.h), seen only when the connection is made.

#include <QString>
#include <functional>

namespace platform {

// Told of every open of a database, on the thread that asks for it, before the open is taken.
using DatabaseOpenWatcher = std::function<void(const QString& path)>;
// Tests only: an empty watcher removes the one set.
void setDatabaseOpenWatcher(DatabaseOpenWatcher watcher);

}  // namespace platform
