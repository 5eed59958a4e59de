#include "core/SerialLog.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QTime>
#include <utility>

#include "core/LogWriter.h"
#include "core/ModMain.h"
#include "platform/Waiting.h"

namespace core {

void AppendRawLogLine(const QString& path, const QString& text) {
    LogWriter::instance().append(path, (text + QStringLiteral("\r\n")).toUtf8());
}

void AppendLogLine(const QString& path, const QString& text) {
    // The time the line was handed on, not the time the disk took it.
    AppendRawLogLine(
        path, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text);
}

void QueueLogJob(std::function<void()> job) {
    LogWriter::instance().run(std::move(job));
}

void FlushLog() {
    LogWriter& writer = LogWriter::instance();
    if (writer.onWriterThread()) return;
    // What the wait's own events hand on (a worker's detail, posted to the window thread) is
    // waited for as well, in a second round.
    for (int round = 0; round < 2; ++round) {
        const std::uint64_t mark = writer.handedOn();
        if (writer.waitFor(mark, 0)) return;
        platform::RunOffWindowThread([&writer, mark] { writer.waitFor(mark); });
    }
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
    AppendLogLine(SerialLogPath(), line);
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
