#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace platform {

// Why the system or the database engine refused something, as far as the user can act on it.
// The system's and the engine's own words are for the serial log; the user reads the words of
// the cause in the language of the program.
enum class Cause {
    Locked,          // another program keeps the file locked
    Permission,      // this user may not read or write it
    ReadOnlyDisk,    // its file system is mounted read-only
    NotRegularFile,  // a folder, a FIFO or a device stands where a file is expected
    NoRoom,          // the disk (or the user's quota) is full
    NotThere,        // it, or a folder on its way, is not there
    Damaged,         // the engine cannot make sense of the file
    DiskError,       // the disk could not read or write it
    Other,           // none of these: the serial log holds the details
};

// The cause of a system error number (errno); Other for 0 and for numbers without one.
Cause CauseOfSystemError(int systemError);
// The cause of an error raised by the program's file and database layers (a refused file step,
// a database error, a Basic error 53 or 61); Other when it says none.
Cause CauseOf(const std::exception& error);
// The same, knowing where it was met: a disk that could not write (an engine's or the system's
// I/O error, or one without a cause) on a file system with next to no room left was full.
Cause CauseOf(const std::exception& error, const QString& where);
// Whether the file system that holds `path` (or would hold it) has next to no room left.
bool DiskIsFull(const QString& path);
// Tests only: the free bytes of the file system that holds a path (nullopt: not known); empty
// for the system's own count.
void setFreeSpaceProbe(std::function<std::optional<qint64>(const QString& path)> probe);
// The cause in the user's words, a part of a sentence ("its file system is read-only").
QString CauseText(Cause cause);
// The same of an error, raised or a system error number.
inline QString CauseText(const std::exception& error) {
    return CauseText(CauseOf(error));
}
inline QString SystemCauseText(int systemError) {
    return CauseText(CauseOfSystemError(systemError));
}
// The words that stand where the system's own would: its details are in the serial log.
QString DetailsInSerialLogText();

}  // namespace platform
