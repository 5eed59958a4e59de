#include "core/SerialLog.h"

#include <QCoreApplication>
#include <QThread>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTime>
#include <utility>

#include "core/ModMain.h"
#include "platform/FileReplacement.h"
#include "runtime/RuntimeError.h"

namespace core {

void AppendRawLogLine(const QString& path, const QString& text) {
    // The user's link whose target is missing (a disk that is away): no log is made where it
    // leads.
    if (const QFileInfo info(path); info.isSymLink() && !info.exists())
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            QStringLiteral("Cannot write the log %1: it is a link to %2, which is not there")
                .arg(path, platform::LinkTargetOf(path)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        file.write((text + QStringLiteral("\r\n")).toUtf8()) < 0)
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            QStringLiteral("Cannot write the log %1: %2").arg(path, file.errorString()));
}

void AppendLogLine(const QString& path, const QString& text) {
    AppendRawLogLine(
        path, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text);
}

namespace {

struct HeldDetails {
    bool held = false;
    QStringList lines;
};

HeldDetails& heldDetails() {
    static HeldDetails held;
    return held;
}

void writeDetail(const QString& line) {
    // Without a program folder there is no log of its own: never a file at the root.
    if (!AppPath.isSet()) {
        qWarning("%s", qPrintable(line));
        return;
    }
    try {
        AppendLogLine(SerialLogPath(), line);
    } catch (const rt::RuntimeError& e) {
        qWarning("%s (%s)", qPrintable(line), qPrintable(e.description()));
    }
}

}  // namespace

void LogDetail(const QString& text) {
    // The held lines are the window thread's: a note of a worker is taken there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [text] { LogDetail(text); }, Qt::QueuedConnection);
        return;
    }
    const QString line = QStringLiteral("<<< %1 >>>").arg(text);
    HeldDetails& held = heldDetails();
    if (held.held)
        held.lines << line;
    else
        writeDetail(line);
}

void HoldLogDetails() {
    heldDetails().held = true;
}

void ReleaseLogDetails() {
    HeldDetails& held = heldDetails();
    held.held = false;
    for (const QString& line : std::exchange(held.lines, {}))
        writeDetail(line);
}

QString SerialLogPath() {
    return AppPath + QStringLiteral("/SerialLog.log");
}

QString DatabasePath() {
    return AppPath + QStringLiteral("/QM73.mdb");
}

}  // namespace core
