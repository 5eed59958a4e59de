#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ResultSet.h"
#include "platform/database/DatabaseErrors.h"
#include "platform/database/DatabaseValues.h"

// Every handle of a database file shares one connection, opened only for a database of this
// program and set up for durable COMMITs (platform/database/DatabaseEngine.h). Every step of it
// runs on the database thread, the window waiting with its events going on
// (platform/database/DatabaseThread.h). Its statements run as
// platform/database/DatabaseStatements.h has them: they wait for another program's lock, and
// work that is not the open transaction's own is refused (platform/database/DatabaseTransaction.h).
namespace platform {

// The program's database. Handles are cheap: every handle of one file shares one connection.
// The engine keeps a write-ahead log beside the file while it is open (see Transaction).
// Errors are raised as DatabaseError (number rt::ErrDatabase) naming the statement. A statement
// that finds the file locked by another program waits for it in short slices, about 5 s in
// all, letting the window's events through between the slices (platform/Waiting.h), then
// fails.
class Database {
  public:
    // Opens an existing database; never creates a file. Raises when the file is missing (a
    // link whose target is missing is told as such) or is not a database of this program.
    static Database open(const QString& path);
    // Creates a new, empty database file (nothing may stand at the path, not even a link).
    static Database create(const QString& path);
    // Closes the shared connection of a file (before the file is removed or replaced).
    static void close(const QString& path);
    // Closes the shared connection of every file, on the database thread: the program's end,
    // before the window and the toolkit go (their own clean-up would close it on the window
    // thread, after the end's limit). Raises what the first close that failed raised, once
    // every close was tried.
    static void closeAll();

    void exec(const QString& sql, std::initializer_list<DbParam> params = {}) const;
    void exec(const QString& sql, const std::vector<DbParam>& params) const;
    ResultSet query(const QString& sql, std::initializer_list<DbParam> params = {}) const;
    ResultSet query(const QString& sql, const std::vector<DbParam>& params) const;
    // Runs a query and hands its rows to `each` one at a time, as they are read, keeping none:
    // a large table is read once without a copy of it in memory. `each` reads row 0 of the
    // result set it is given (leniently when `lenient`), which holds that row during the call
    // only.
    void forEachRow(const QString& sql, const std::vector<DbParam>& params, bool lenient,
                    const std::function<void(const ResultSet& row)>& each) const;
    // Runs a query that only reads on a read-only connection of its own, off the window thread
    // (see RunOffWindowThread), and hands its rows to `use` there: the window goes on while a
    // large table is sorted and read. `use` runs off the window thread and must not touch the
    // window's objects; what it raises reaches the caller. False, with `use` not called, when
    // the rows cannot be read so (a connection that cannot be opened, a file another program
    // keeps locked, this program's own transaction open on the file, whose rows only its own
    // connection sees): the caller then reads them through query(), which waits and tells as
    // it does.
    bool readOffWindowThread(const QString& sql,
                             const std::function<void(const ResultSet& rows)>& use) const;
    // False when the statement cannot run (a probe for a missing table or column).
    bool probe(const QString& sql) const;

    // The key (SeqNo) a new row of a table takes: the largest key below the end of a Long plus
    // 1 (1 for a table without one), or, when that is past a Long, the lowest free key from 1.
    // Keys beyond a Long that a damaged database holds are left alone, never counted on.
    // Raises rt::RuntimeError when no key of a Long is free.
    int32_t MaxSeq(const QString& table) const;

    QString path() const { return path_; }
    QString connectionName() const { return connection_; }
    // Whether the engine opened the file for reading only (this user may not write it): every
    // write then fails with a DatabaseError of kind ReadOnly.
    bool readOnly() const;

  private:
    // The same steps, on the database thread (platform/database/DatabaseThread.h).
    static Database openHere(const QString& path);
    static Database createHere(const QString& path);
    static void closeHere(const QString& path);
    // The rows forEachRow reads on the database thread before it hands them on.
    static constexpr size_t RowsASlice = 512;

    Database(QString path, QString connection)
        : path_(std::move(path)), connection_(std::move(connection)) {}
    QString path_;
    QString connection_;
};

}  // namespace platform
