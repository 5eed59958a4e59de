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
    QFile source(path);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw platform::FileStepError(source.errorString(), errno ? errno : EIO);
    platform::FileReplacement copy(SettingsBackupPath(path), settingsfile::temporarySuffix());
    const QByteArray head = source.read(SettingsBackupLimit);
    if (head.isEmpty() && source.error() != QFileDevice::NoError)
        throw platform::FileStepError(source.errorString(), EIO);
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
