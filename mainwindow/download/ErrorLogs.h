#pragma once

// The serial log of a download whose records did not all decode, kept aside in the ErrorLogs
// folder under the time of the download, so that the next run's log does not replace it. The
// move is a job of the log writer: the log kept holds every line written before it, and none
// after; the window never waits for it.

#include <QString>

namespace download {

// Hands the move to the log writer: `log` becomes `folder`/SerialLog_<stamp>.log (with _1, _2,
// ... when the name is taken), the folder made when missing. No log, nothing moved; a move
// that fails is told in the program's warnings and changes no result.
void QueueKeepingLogAside(const QString& log, const QString& folder, const QString& stamp);

// The move itself, on the calling thread: the log writer's.
void KeepLogAside(const QString& log, const QString& folder, const QString& stamp);

}  // namespace download
