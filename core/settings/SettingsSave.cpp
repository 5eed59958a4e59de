// Writing and keeping the settings file: a save replaces the file whole, through a temporary
// file that is on the disk before it is renamed over it, so that the file is always the old one
// or the new one. A file the last reading could not read is never written over, and one whose
// reading stopped at damage is backed up first. Every step on the disk runs on a worker while the
// window's events go on; what the save found is told on the caller's thread once it has ended.
// What a save cut short leaves is removed.
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <exception>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsFiles.h"
#include "platform/FileReplacement.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace core {

QString settingsfile::damagedFile;
QString settingsfile::unreadableFile;

QString settingsfile::temporarySuffix() {
    return QStringLiteral(".tmp");
}

namespace {

using settingsfile::damagedFile;
using settingsfile::temporarySuffix;
using settingsfile::unreadableFile;

constexpr int TextNotSaved = 5862;
constexpr int TextSaveFailed = 5954;

// Replaces the file at `path` with `content` so that the file is, whatever happens, either the
// old one or the new one whole. On the calling thread (the save's worker).
void replaceFile(const QString& path, const QByteArray& content) {
    platform::FileReplacement file(path, temporarySuffix());
    file.write(content);
    file.commit();
}

// What a failure of the save tells: the file the user knows, never the one it is written
// through; the cause in the user's words, the system's own in the serial log (the window
// thread's, as the caller's is).
[[noreturn]] void tellNotSaved(const QString& path, const std::exception_ptr& failure,
                               bool backupKept) {
    try {
        std::rethrow_exception(failure);
    } catch (const rt::RuntimeError& e) {
        if (!backupKept) throw settingsfile::backupNotKept(path, e);
        throw rt::RuntimeError(rt::ErrPathAccess,
                               platform::LoadResText(TextSaveFailed, {path, ShownCause(e)}));
    }
}

}  // namespace

QString SettingsTemporaryPath(const QString& path) {
    return path + temporarySuffix();
}

void RemoveTemporarySettingsFiles(const QString& path) {
    // A removal can take long on a slow disk: the window only waits.
    platform::RunOffWindowThread([&path] {
        QStringList temporaries = {SettingsTemporaryPath(path),
                                   SettingsTemporaryPath(SettingsBackupPath(path))};
        // A save through a link writes beside the file the link leads to.
        const QString target = platform::LinkTargetOf(path);
        if (target != path) temporaries << SettingsTemporaryPath(target);
        for (const QString& temporary : temporaries) {
            // Only a file of that name: never a folder, never what a link there leads to.
            const QFileInfo info(temporary);
            if (!info.isFile() && !info.isSymLink()) continue;
            QString reason;
            if (!platform::RemoveFile(temporary, &reason))
                qWarning("The temporary settings file %s cannot be removed: %s",
                         qPrintable(temporary), qPrintable(reason));
        }
    });
}

void SaveSettings(const QString& path, SettingsWindow& window, rt::OleDate now) {
    // What the window holds is read here, on its own thread; only the bytes go to the worker.
    const QByteArray fileContent = settingsfile::content(window, now);
    // A file that could not be read holds settings this run does not know.
    if (unreadableFile == path)
        throw rt::RuntimeError(rt::ErrPathAccess, platform::LoadResText(TextNotSaved, {path}));
    const bool keepDamaged = damagedFile == path;
    // Set by the worker; read once it has ended.
    bool backupKept = !keepDamaged;
    std::exception_ptr failure;
    {
        // A backup kept is kept once, whatever came after it.
        const auto kept = qScopeGuard([&] {
            if (keepDamaged && backupKept) damagedFile.clear();
        });
        // The backup and the replacement, made, written, committed and ended on a worker: a
        // disk that hangs never holds the window, whose events go on; the save's outcome is
        // known once it has ended. A handler run from the wait that fails is raised here.
        platform::RunOffWindowThread([&] {
            try {
                if (keepDamaged) {
                    settingsfile::keepDamagedFile(path);
                    backupKept = true;
                }
                replaceFile(path, fileContent);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }
    if (failure) tellNotSaved(path, failure, backupKept);
}

}  // namespace core
