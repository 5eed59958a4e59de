#pragma once

namespace platform {

// The name of the database engine's file layer that the program's own connections use: the
// system's default one, with each of the engine's syncs of the database, its journal or its
// log, the folder syncs the engine makes on its own, and each removal of such a file, taken
// through the file-step seam (platform/FileSteps.h) first. A folder's sync that the system
// refuses fails the engine's step, the COMMIT with it. Registered with the engine at the first
// call; any thread may call it.
const char* DatabaseVfsName();

// The system's error number of the last step of the engine that failed on this thread with an
// I/O error (refused by the system or the seam), kept as it failed; 0 when it had none (a short
// read). Read right after the engine's error, on the thread that ran the statement.
int LastStepSystemError();

}  // namespace platform
