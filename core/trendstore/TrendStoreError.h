#pragma once

// How a refusal of the system is told when trend files are stored: the folder and the cause
// in the user's words, with what the user can do about it, so that the next download goes
// through. The cause is the one the system's error number has everywhere (platform/Causes.h);
// a disk without room keeps its own error (61), which the download tells as such.

#include <QString>

#include "runtime/RuntimeError.h"

namespace platform {
class FileStepError;
}

namespace core {

// The error of a trend folder, or of a file in it, that the system refuses with `systemError`;
// `description` is for the log of a disk without room.
rt::RuntimeError TrendStoreError(const QString& folder, int systemError,
                                 const QString& description);
// A refusal met on the trend writer's thread, kept as it was met: it is worded only when it is
// raised, on the thread that tells it, in the user's language then.
struct TrendStoreRefusal {
    QString folder;
    int systemError = 0;
    QString description;
};
rt::RuntimeError TrendStoreError(const TrendStoreRefusal& refusal);
// The same of a file step the system refused.
rt::RuntimeError TrendStoreError(const QString& folder, const platform::FileStepError& e);
// The error a refused write of the trend file `file` raises.
rt::RuntimeError TrendWriteError(const QString& file, int systemError, const QString& reason);

}  // namespace core
