#pragma once

// A note in the data folder that nothing is kept aside there (no temporary, ready or deleted
// trend file), so that a start costs what there is to finish, not what the folder holds. The
// note may stand only while it is true on the disk: it is removed, on the disk, before a file
// is kept aside for a row, and written, on the disk, by a start that found nothing left to
// finish, or at the end of a run whose month folders hold nothing kept aside any more.

#include <QString>

namespace core {

inline constexpr char NothingKeptAsideNote[] = ".QM73-nothing-kept-aside";
// Whether the note stands (a regular file) in `dataFolder`.
bool NothingKeptAside(const QString& dataFolder);
// Writes the note and syncs it and its folder. Raises error 75 with the system's reason.
void NoteNothingKeptAside(const QString& dataFolder);
// The same, telling in the log why the note could not be written (the next start then looks
// for itself): false then.
bool TryNoteNothingKeptAside(const QString& dataFolder);
// Removes the note and syncs its folder, once until the note is written again; a store or a
// deletion calls it before its first file is kept aside. Raises error 75 with the system's
// reason (the store or deletion then does not start).
void ForgetNothingKeptAside(const QString& dataFolder);
// A file is kept aside beside the trend file at `trendPath` (or is about to be): its month
// folder is looked through before the note is written again.
void KeepingAsideBeside(const QString& trendPath);
// Writes the note again when this process removed it after it stood and the month folders it
// has kept files aside in since hold none of them any more (looked at and synced off the window
// thread). False when the note is not written: the next start then looks for itself.
bool RenewNothingKeptAside(const QString& dataFolder);

}  // namespace core
