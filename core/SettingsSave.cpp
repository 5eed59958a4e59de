// Writing and keeping the settings file: a save replaces the file whole, through a temporary
// file that is on the disk before it is renamed over it, so that the file is always the old one
// or the new one. A file the last reading could not read is never written over, and one whose
// reading stopped at damage is backed up first. What a save cut short leaves is removed.
#include <QFileInfo>
#include <QStringList>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/Settings.h"
#include "core/SettingsFiles.h"
#include "platform/FileReplacement.h"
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
// old one or the new one whole.
void replaceFile(const QString& path, const QByteArray& content) {
    try {
        platform::FileReplacement file(path, temporarySuffix());
        file.write(content);
        file.commit();
    } catch (const rt::RuntimeError& e) {
        // The file the user knows, never the one it is written through; the cause in the
        // user's words, the system's own in the serial log.
        throw rt::RuntimeError(rt::ErrPathAccess,
                               LoadResText(TextSaveFailed, {path, ShownCause(e)}));
    }
}

}  // namespace

QString SettingsTemporaryPath(const QString& path) {
    return path + temporarySuffix();
}

void RemoveTemporarySettingsFiles(const QString& path) {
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
            qWarning("The temporary settings file %s cannot be removed: %s", qPrintable(temporary),
                     qPrintable(reason));
    }
}

void SaveSettings(const QString& path, SettingsWindow& window, rt::OleDate now) {
    const QByteArray fileContent = settingsfile::content(window, now);
    // A file that could not be read holds settings this run does not know.
    if (unreadableFile == path)
        throw rt::RuntimeError(rt::ErrPathAccess, LoadResText(TextNotSaved, {path}));
    if (damagedFile == path) {
        settingsfile::keepDamagedFile(path);
        damagedFile.clear();
    }
    replaceFile(path, fileContent);
}

}  // namespace core
