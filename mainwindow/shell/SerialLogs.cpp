/*
 * Rotates and deletes the serial log files in a folder. BeginSerialLog queues both steps on
 * core::QueueLogJob, rotation first; the other functions run on whichever thread calls them.
 */
#include "mainwindow/shell/SerialLogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "core/SerialLog.h"
#include "platform/Disk.h"

namespace shell {

bool DeleteAndWait(const QString& path, int waitMs) {
    // A file that is already missing counts as deleted.
    if (!QFile::exists(path)) return true;
    QString reason;
    if (!platform::RemoveFile(path, &reason)) {
        qWarning("%s could not be deleted (%s); going on", qPrintable(path), qPrintable(reason));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // The removed file is checked for every 10 ms until it is gone or waitMs has passed; 2000 ms
    // allows about 200 checks.
    while (QFile::exists(path) && waited.elapsed() < waitMs)
        QThread::msleep(10);
    if (!QFile::exists(path)) return true;
    qWarning("%s could not be deleted; going on", qPrintable(path));
    return false;
}

namespace {

QString logName(const QString& folder, int number) {
    return QDir(folder).filePath(number == 0 ? QStringLiteral("SerialLog.log")
                                             : QStringLiteral("SerialLog%1.log").arg(number));
}

void moveLog(const QString& source, const QString& target) {
    // An existing target is deleted first. The rename is tried even when that deletion failed.
    if (QFile::exists(target)) DeleteAndWait(target, 2000);
    platform::RenameFile(source, target);
}

}  // namespace

void RotateSerialLogFiles(const QString& folder) {
    // Moving downwards frees each target before it is written: 8 goes to 9 first, then 7 to 8,
    // down to 1 to 2. Whatever was in 9 is overwritten.
    for (int i = 8; i >= 1; --i) {
        const QString source = logName(folder, i);
        if (QFile::exists(source)) moveLog(source, logName(folder, i + 1));
    }
    const QString current = logName(folder, 0);
    if (!QFile::exists(current)) return;
    moveLog(current, logName(folder, 1));
}

void BeginSerialLog(const QString& folder, bool rotate, bool keepCurrent) {
    // Rotation is queued before deletion, so the current log has become SerialLog1.log before the
    // delete runs.
    if (rotate) core::QueueLogJob([folder] { RotateSerialLogFiles(folder); });
    if (!keepCurrent) core::QueueLogJob([folder] { DeleteAndWait(logName(folder, 0)); });
}

}  // namespace shell
