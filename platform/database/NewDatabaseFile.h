#pragma once

#include <QString>
#include <QStringList>

// A new database file is made whole under a temporary name beside its place (see
// UnfinishedDatabasePath) and only then given its own: a kill or a power cut anywhere leaves no
// database or a whole one, never one the program refuses. What a creation cut short left under
// the temporary name is removed before the next one, so that the engine never reads an earlier
// start's log into the new file as its own.
namespace platform {

// Creates the database at `path` with what `statements` make, unless something stands at its
// place (a file, whose content is then not looked at, a folder or a link, even one whose target
// is missing). The statements run in one transaction under the temporary name; the log is
// folded into the file, which is synced, renamed into its place without replacing anything
// there, and the folder synced. When it fails, what was made is removed again and the error
// reaches the caller.
void CreateWholeDatabase(const QString& path, const QStringList& statements);

// The name the database of `path` is made under before it takes its own.
QString UnfinishedDatabasePath(const QString& path);
// Removes what a creation cut short left: the file of that name and the engine's files beside
// it (-wal, -shm, -journal), each only when it is a regular file, never through a link. Raises
// rt::RuntimeError with the system's reason when one of them stays.
void RemoveUnfinishedDatabase(const QString& path);

}  // namespace platform
