#pragma once

#include <QString>
#include <functional>

#include "runtime/RuntimeError.h"

namespace platform {
class Database;
}

namespace shell {

// The database at the start: made at the first start, brought up to date at the others; what
// cannot be used of it is told (`tell` puts a line in red in the status log) and raised, so
// that the start goes on to its next step. The engine's own words go to the serial log.
using TellFailure = std::function<void(const QString& line)>;

// What a first start cut short left under the temporary name is removed first; a symbolic
// link at `path` that leads nowhere is told and kept, and nothing is made.
void LoadDatabase(const QString& path, const TellFailure& tell);

// A symbolic link at one of the program's files (or folders) whose target is missing is the
// user's, kept as it is: told with where it leads. True when it was one.
bool TellLinkLeadingNowhere(const QString& path, const TellFailure& tell);

// A database file that cannot be opened (`refusal`) is told with what is wrong with it.
void TellUnusableDatabase(const QString& path, const rt::RuntimeError& refusal,
                          const TellFailure& tell);

// Each table of the database that lacks columns of the schema is told.
void TellMissingColumns(const platform::Database& db, const TellFailure& tell);

}  // namespace shell
