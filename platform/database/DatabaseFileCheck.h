#pragma once

#include <QString>

// What a file at the database's place is, told without changing it and without waiting on it:
// a database of this program is a file of the engine that has the table Log_head; every other
// one, whatever it holds, is someone else's.
namespace platform {

// What stands at a database's place, as far as this program can tell without changing it.
enum class DatabaseFile {
    Missing,       // nothing there
    Folder,        // a folder of that name
    NotDatabase,   // a file that is no database of this program (text, empty, another's, a FIFO)
    NoPermission,  // a file this user may not read (the system's reason given)
    Damaged,       // a database file that cannot be read (its reason given)
    Locked,        // a database file that another program keeps locked (its reason given)
    Ours,          // a database of this program
};
struct DatabaseFileCheck {
    DatabaseFile state = DatabaseFile::Missing;
    QString reason;  // for NoPermission and Damaged: the system's or the engine's own words
};
// Looks at the file at `path` read-only, never waiting on it: nothing is created, written or
// removed.
DatabaseFileCheck CheckDatabaseFile(const QString& path);

// The query that finds the table every database of this program has: one row when it is there.
QString OwnTableQuery();

}  // namespace platform
