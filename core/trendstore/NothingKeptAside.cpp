#include "core/trendstore/NothingKeptAside.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "core/trendstore/FolderEntries.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/Disk.h"
#include "platform/FileSteps.h"
#include "platform/Waiting.h"

namespace core {

namespace {

QString noteIn(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder) + QLatin1Char('/') + QLatin1String(NothingKeptAsideNote);
}

// What this process knows of the note of each data folder, and the month folders it has kept
// trend files aside in since it removed the note.
enum class NoteState {
    Unknown,   // not looked at, or a start found something it could not finish
    Standing,  // seen or written by this process: nothing is kept aside
    Removed,   // removed on the disk by this process after it stood
    Unclean,   // removed on the disk while not known to stand
};
struct NoteBook {
    std::mutex mutex;
    std::map<QString, NoteState> states;
    std::map<QString, std::set<QString>> touched;
};
NoteBook& noteBook() {
    static NoteBook book;
    return book;
}

NoteState noteState(const QString& dataFolder) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    const auto found = book.states.find(QDir::cleanPath(dataFolder));
    return found == book.states.end() ? NoteState::Unknown : found->second;
}

void setNoteState(const QString& dataFolder, NoteState state) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.states[QDir::cleanPath(dataFolder)] = state;
    if (state == NoteState::Standing) book.touched.erase(QDir::cleanPath(dataFolder));
}

std::set<QString> touchedFolders(const QString& dataFolder) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    return book.touched[QDir::cleanPath(dataFolder)];
}

void tellNextStartLooks(const rt::RuntimeError& e) {
    qWarning("The next start looks for kept trend files again: %s", qPrintable(e.description()));
}

}  // namespace

bool NothingKeptAside(const QString& dataFolder) {
    if (!IsAbsoluteFolder(dataFolder)) return false;
    struct stat st {};
    const bool stands =
        ::lstat(QFile::encodeName(noteIn(dataFolder)).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // Seen standing: this process may write it again once what it keeps aside is gone.
    if (stands && noteState(dataFolder) == NoteState::Unknown)
        setNoteState(dataFolder, NoteState::Standing);
    return stands;
}

void NoteNothingKeptAside(const QString& dataFolder) {
    const QString note = noteIn(dataFolder);
    platform::RunOffWindowThread([&] {
        // Empty: it says all by standing there.
        const int fd = platform::OpenForWriting(note, 0666, false);
        if (fd < 0) {
            const int error = errno;
            throw platform::FileStepError(
                QStringLiteral("Cannot write %1: %2").arg(note, qt_error_string(error)), error);
        }
        ::close(fd);
        platform::SyncFile(note);
        platform::SyncFolder(QDir::cleanPath(dataFolder));
    });
    setNoteState(dataFolder, NoteState::Standing);
}

bool TryNoteNothingKeptAside(const QString& dataFolder) {
    try {
        NoteNothingKeptAside(dataFolder);
        return true;
    } catch (const rt::RuntimeError& e) {
        tellNextStartLooks(e);
        return false;
    }
}

void ForgetNothingKeptAside(const QString& dataFolder) {
    if (!IsAbsoluteFolder(dataFolder)) return;
    const NoteState state = noteState(dataFolder);
    if (state == NoteState::Removed || state == NoteState::Unclean) return;
    const QString folder = QDir::cleanPath(dataFolder);
    platform::RunOffWindowThread([&] {
        // Not seen by this process and not there: only this process writes it, and a start
        // that does not find it writes it only once it is on the disk.
        struct stat st {};
        if (state == NoteState::Unknown &&
            ::lstat(QFile::encodeName(noteIn(folder)).constData(), &st) != 0 && errno == ENOENT)
            return;
        QString reason;
        int error = 0;
        if (!platform::RemoveFile(noteIn(folder), &reason, &error))
            throw platform::FileStepError(
                QStringLiteral("Cannot remove %1: %2").arg(noteIn(folder), reason), error);
        // Also when the note was gone: a removal not yet on the disk (a deletion of
        // everything) must not come back after a power cut beside the files kept aside now.
        platform::SyncFolder(folder);
    });
    setNoteState(folder, state == NoteState::Standing ? NoteState::Removed : NoteState::Unclean);
}

void KeepingAsideBeside(const QString& trendPath) {
    NoteBook& book = noteBook();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.touched[DataFolderOfTrendFile(trendPath)].insert(FolderOf(QDir::cleanPath(trendPath)));
}

bool RenewNothingKeptAside(const QString& dataFolder) {
    if (!IsAbsoluteFolder(dataFolder) || noteState(dataFolder) != NoteState::Removed) return false;
    const std::set<QString> folders = touchedFolders(dataFolder);
    bool nothing = true;
    try {
        platform::RunOffWindowThread([&] {
            for (const QString& folder : folders) {
                const QByteArray name = QFile::encodeName(folder);
                for (const FolderEntry& entry : FolderEntries(name, &nothing))
                    if (entry.file && IsKeptAsideName(entry.name)) nothing = false;
                if (!nothing) return;
                // What left the folder is on the disk before the note says it is gone.
                struct stat st {};
                if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                    platform::SyncFolder(folder);
            }
        });
    } catch (const rt::RuntimeError& e) {
        tellNextStartLooks(e);
        return false;
    }
    return nothing && TryNoteNothingKeptAside(dataFolder);
}

}  // namespace core
