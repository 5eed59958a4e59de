#pragma once

// The serial logs of earlier runs, kept beside the log of this run. Their steps are taken by
// the log writer (core::QueueLogJob), in order with the lines, never on the window thread: the
// functions here run on the thread that calls them, the writer's.

#include <QString>

namespace shell {

// Deletes a file and waits until it is gone, at most `waitMs`; false when it is still there,
// which is logged.
bool DeleteAndWait(const QString& path, int waitMs = 2000);

// Saves the serial logs of earlier runs in `folder`: SerialLog1.log .. SerialLog8.log move up by
// one (the oldest, 9, is replaced only by an 8), then SerialLog.log becomes SerialLog1.log.
// Raises rt::RuntimeError when a file cannot be moved; files already moved stay moved.
void RotateSerialLogFiles(const QString& folder);

// Hands the start of this run's log to the log writer, after the lines handed on before: the
// logs of earlier runs rotated (when `rotate`), then the log of the last run deleted unless
// `keepCurrent` (a link that leads nowhere stays as it is). The lines of this run come after.
void BeginSerialLog(const QString& folder, bool rotate, bool keepCurrent);

}  // namespace shell
