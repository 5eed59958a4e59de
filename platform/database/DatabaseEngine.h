#pragma once

#include <QString>
#include <atomic>

struct sqlite3;

// The engine under the driver, as the program sets it up: a COMMIT returns only once what it
// stored is on the disk (write-ahead logging synced at each COMMIT, or the rollback journal
// where the log cannot be set), a transaction keeps its pages in memory until its COMMIT, and
// the log is copied into the file by the thread that ran the COMMIT, never by the window thread.
namespace platform {

// The engine's own handle of a connection (the driver's), or nullptr.
sqlite3* EngineHandleOf(const QString& connection);

// Sets up a connection of a database of this program for durable COMMITs (see above); the
// switch to the log runs off the window thread.
void SetUpDurableCommits(const QString& connection);

// The frames the log of a connection holds beyond its last checkpoint, as the engine tells
// them after each COMMIT (on whichever thread ran it); nullptr for a connection not set up.
const std::atomic<int>* LogFramesOf(const QString& connection);
// Forgets the count of a connection that closes.
void ForgetLogFrames(const QString& connection);

// Copies what the log holds into the database file, as far as no reader keeps it from that;
// the engine syncs both. Run off the window thread.
void Checkpoint(sqlite3* handle);
// The same once the log has grown long (`frames`, as LogFramesOf tells them), right after a
// COMMIT, on the thread that ran it.
void CheckpointWhenLong(sqlite3* handle, const std::atomic<int>* frames);

}  // namespace platform
