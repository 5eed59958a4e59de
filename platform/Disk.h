#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

// The one disk layer: every step by which the program changes what the disk keeps, or reads a
// file of it, is taken here, and nowhere else. A file made, opened for writing, written (at its
// end or at a position), given its mode, synced, renamed, removed; a folder made, synced or
// removed; a file locked; a file opened for reading, and read. A written file's close passes
// here too, for a writer that must hear what the close tells. Each step first passes the
// file-step watcher (platform/FileSteps.h), so that tests see every step by construction, and
// may refuse or delay it; then it makes the system's call. A step that fails carries the
// system's error number, which platform/Causes turns into the cause the user is told.
//
// The steps run on the thread that calls them. The window thread never calls them directly: the
// work that takes them runs on a worker (RunOffWindowThread, the trend writer's thread, the log
// writer), so that a disk that hangs never holds the window; a read as much as a write.
namespace platform {

// ---- files ---------------------------------------------------------------------------------

// Makes a new file by this process alone: never an existing file, never through a link, with
// `mode` less the umask, open for writing. The descriptor, or -1 with the system's reason in
// errno.
int CreateNewFile(const QString& path, mode_t mode);
// What opening a file does with a symbolic link at its path.
enum class AtLink {
    Refuse,  // the open fails (ELOOP): the program's own files are never written through a link
    Follow,  // the file it leads to is opened (a file the user may keep elsewhere)
};
// Opens a file for writing, made when missing with `mode` less the umask; `append` writes at its
// end. The descriptor, or -1 with the system's reason in errno.
int OpenForWriting(const QString& path, mode_t mode, bool append, AtLink atLink = AtLink::Refuse);
// Opens a file for writing from its start, emptied (made when missing with `mode` less the
// umask). The descriptor, or -1 with the system's reason in errno.
int OpenEmptied(const QString& path, mode_t mode, AtLink atLink = AtLink::Refuse);
// Opens a file for reading and writing, made when missing with `mode` less the umask (a link at
// the path is refused); `empty` empties it. The descriptor, or -1 with the system's reason in
// errno.
int OpenForUpdate(const QString& path, mode_t mode, bool empty);
// Gives an open file the permission bits `mode`; 0, or the system's error number.
int SetFileMode(int fd, const QString& path, mode_t mode);
// Writes bytes after those written before, whole, or raises error 75 with the system's reason.
void WriteAll(int fd, const QString& path, const QByteArray& bytes);
// Writes `size` bytes at `position`, whole; 0, or the system's error number (a write that takes
// nothing is a disk without room).
int WriteAt(int fd, const QString& path, const char* bytes, qint64 size, qint64 position);
// Syncs a file's content to the disk. Raises error 75 with the system's reason.
void SyncFile(const QString& path);
// Closes a file opened for writing: 0, or the system's error number. A file system may tell of
// a write it could not keep only here (a network disk, a quota), so a writer that must know its
// file is whole looks at the answer. The descriptor is let go whatever the answer, as the system
// lets it go: it is never closed again.
int CloseFile(int fd, const QString& path);
// Syncs a folder's entries (the names created, renamed and removed in it) to the disk. Raises
// error 75 with the system's reason.
void SyncFolder(const QString& folder);
// The same without raising: 0, or the system's error number. A folder that cannot be opened has
// nothing of this process's to sync: 0 when `missingIsSynced`.
int TrySyncFolder(const QString& folder, bool missingIsSynced);
// Renames a file in one step; a file at `to` is replaced whole (a link there is replaced as the
// link, never followed). Raises error 75 with the system's reason.
void RenameFile(const QString& from, const QString& to);
// Renames a file in one step to a name at which nothing stands: a file, a folder or a link that
// is there (however it came) is never replaced, and the rename fails with EEXIST.
void RenameToNewName(const QString& from, const QString& to);
// Removes a file, a link as the link; one that is not there counts as removed. False with the
// system's reason (and its error number) when it stays.
bool RemoveFile(const QString& path, QString* reason = nullptr, int* systemError = nullptr);
// The same for a file known by the system's own bytes of its name: a name that is not valid in
// the system's encoding (written by another program) is removed all the same, where its text
// would name another file or none.
bool RemoveFileNamed(const QByteArray& systemName, QString* reason = nullptr,
                     int* systemError = nullptr);

// ---- reads ---------------------------------------------------------------------------------

// Opens a file for reading only, without waiting on it (a FIFO's open does not wait for a
// writer) and never as the controlling terminal; a link at the path is followed. The
// descriptor, or -1 with the system's reason in errno. A reader opens through
// platform/RegularFile.h, which opens only what is a regular file.
int OpenForReading(const QString& path);
// Reads up to `size` bytes at `position` of an open file: the bytes read, fewer only where the
// file ends (0 at its end), or -1 with the system's reason in errno when not one could be read.
qint64 ReadAt(int fd, const QString& path, char* into, qint64 size, qint64 position);

// ---- folders -------------------------------------------------------------------------------

// Makes one folder, its parent being there; 0 when made, else the system's error number (EEXIST
// when something stands at the path).
int MakeFolder(const QString& path, mode_t mode = 0777);
// Makes a folder and every folder above it that is missing; true when it stands as a folder at
// the end, else false with the system's reason and error number.
bool MakeFolders(const QString& path, QString* reason = nullptr, int* systemError = nullptr);
// Removes an empty folder known by the system's bytes of its name; 0, or the system's error
// number.
int RemoveFolderNamed(const QByteArray& systemName);

// ---- locks ---------------------------------------------------------------------------------

// Takes the lock of an open file for this process, without waiting: 0, or the system's error
// number (EWOULDBLOCK while another holds it). It goes with the descriptor.
int LockFile(int fd, const QString& path);

}  // namespace platform
