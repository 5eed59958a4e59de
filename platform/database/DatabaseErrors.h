#pragma once

#include <QString>

#include "runtime/RuntimeError.h"

class QSqlError;

// How the database layer raises what the engine refuses: one DatabaseError (number
// rt::ErrDatabase) that keeps the file, the engine's own words and what kind of trouble it met,
// so that a caller tells the user what to do about it and never shows a statement. Which of the
// engine's errors is which kind is decided here alone.
namespace platform {

// An error of the database, with what kind of trouble it met, so that a caller can tell the
// user what to do about it.
class DatabaseError : public rt::RuntimeError {
  public:
    enum class Kind {
        Other,
        Locked,    // another program keeps the file locked, past the wait for it
        DiskFull,  // the disk (or the file system) has no room for what was to be written
        Busy,      // refused: this program's own store holds the database (see Transaction)
        ReadOnly,  // the database may only be read (its file or its folder refuses writes)
    };
    // `path`: the database's file; `engineText`: the engine's own words, without the statement.
    // `engineCode`: the engine's own number of the error, 0 when there is none.
    // `systemError`: the system's error number behind an I/O error of the engine, 0 when none.
    DatabaseError(Kind kind, const QString& description, const QString& path = QString(),
                  const QString& engineText = QString(), int engineCode = 0, int systemError = 0);
    Kind kind() const { return kind_; }
    int engineCode() const { return engineCode_; }
    int systemError() const { return systemError_; }
    // What the user is told of it names the file and the engine's words, never a statement.
    const QString& path() const { return path_; }
    const QString& engineText() const { return engineText_; }

  private:
    Kind kind_;
    QString path_;
    QString engineText_;
    int engineCode_ = 0;
    int systemError_ = 0;
};

// The database file is not there when it is opened: it could not be made at the start, or it
// was moved away since. Error 53, naming the file.
class MissingDatabase : public rt::RuntimeError {
  public:
    explicit MissingDatabase(const QString& path);
    const QString& path() const { return path_; }

  private:
    QString path_;
};

// The kind of an error number of the engine (its extended numbers included): Other for the
// numbers that are no kind of their own.
DatabaseError::Kind KindOfEngineError(int engineCode);
// Whether the engine met a lock that another connection holds, which a wait may see let go (a
// conflict inside one connection is none: no wait resolves it).
bool IsLockedByAnother(int engineCode);
bool IsLockedByAnother(const QSqlError& error);

// Raises what the driver met as a DatabaseError of the file at `path`; `what`, the statement
// (or the file) that failed, is for the program's own log. `systemError`: the system's error
// number the engine kept of it (SystemErrorOf), 0 when none.
[[noreturn]] void RaiseEngineError(const QString& path, const QString& what, const QSqlError& error,
                                   int systemError = 0);
// Raises the refusal of work asked while this program's own store holds the database (kind
// Busy), in the program's words.
[[noreturn]] void RaiseStoreRunning();

}  // namespace platform
