/*
 * Moves a serial log into a folder under a stamped name that no earlier log holds.
 * QueueKeepingLogAside hands the move to the log writer as a queued job. KeepLogAside runs there:
 * it makes the folder when missing, picks a free name and renames the file.
 */
#include "mainwindow/download/ErrorLogs.h"

#include <QDir>
#include <QFile>

#include "core/SerialLog.h"
#include "platform/Disk.h"
#include "runtime/RuntimeError.h"

namespace download {

void QueueKeepingLogAside(const QString& log, const QString& folder, const QString& stamp) {
    core::QueueLogJob([log, folder, stamp] { KeepLogAside(log, folder, stamp); });
}

void KeepLogAside(const QString& log, const QString& folder, const QString& stamp) {
    // A missing log is not a failure, so nothing is warned.
    if (!QFile::exists(log)) return;
    QString reason;
    if (!QDir(folder).exists() && !platform::MakeFolders(folder, &reason)) {
        qWarning("The serial log could not be kept in %s: %s", qPrintable(folder),
                 qPrintable(reason));
        return;
    }
    QString target = QDir(folder).filePath(QStringLiteral("SerialLog_%1.log").arg(stamp));
    // If SerialLog_S.log and SerialLog_S_1.log both exist, the loop stops at SerialLog_S_2.log.
    for (int n = 1; QFile::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("SerialLog_%1_%2.log").arg(stamp).arg(n));
    try {
        // A log kept before under that name is never replaced.
        platform::RenameToNewName(log, target);
    } catch (const rt::RuntimeError& e) {
        qWarning("The serial log could not be kept as %s: %s", qPrintable(target),
                 qPrintable(e.description()));
    }
}

}  // namespace download
