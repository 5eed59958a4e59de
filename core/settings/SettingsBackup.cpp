// The backup of a damaged settings file: before the first save after a reading that stopped
// at a damaged line, the file as it was (its beginning, at most SettingsBackupLimit bytes) is
// kept beside it, so that the settings after the damage are not lost with the rewrite. The copy
// takes its steps on the save's worker; its failure is told in the user's words by the caller.
#include <QFile>
#include <cerrno>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsFiles.h"
#include "platform/FileReplacement.h"
#include "platform/FileSteps.h"
#include "platform/RegularFile.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

constexpr int TextBackupNotKept = 5955;

}  // namespace

QString SettingsBackupPath(const QString& path) {
    return path + QStringLiteral(".bak");
}

// Copies a settings file that could not be read to the end to its backup (replacing an older
// backup whole), so that the settings after its damaged line are not lost with the rewrite. A
// settings file is a few kB: of a larger one only the beginning is kept, which is all a reader
// of it would look at, and the copy costs no more time or memory than a real one.
void settingsfile::keepDamagedFile(const QString& path) {
    if (!QFile::exists(path)) return;
    // Opened so that nothing waits: what is no regular file has no settings to keep.
    platform::RegularFile source(path);
    int error = 0;
    switch (source.open(error)) {
        case platform::FileOpen::Opened:
            break;
        case platform::FileOpen::Irregular:
            platform::RaiseFileStepError(path, EISDIR);
        case platform::FileOpen::Failed:
            platform::RaiseFileStepError(path, error ? error : EIO);
    }
    const QByteArray head = source.readHead(SettingsBackupLimit, error);
    // A read refused part-way leaves a beginning shorter than the file's: no backup of it.
    if (error) platform::RaiseFileStepError(path, error);
    platform::FileReplacement copy(SettingsBackupPath(path), settingsfile::temporarySuffix());
    copy.write(head);
    copy.commit();
}

rt::RuntimeError settingsfile::backupNotKept(const QString& path, const std::exception& error) {
    // The user reads the files and the cause; the system's words go to the serial log.
    return rt::RuntimeError(
        rt::ErrPathAccess, platform::LoadResText(TextBackupNotKept, {path, SettingsBackupPath(path),
                                                                     ShownCause(error)}));
}

}  // namespace core
