#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>

#include "platform/FileSteps.h"

// A disk on which every step under the given folders lasts a fixed time: the watcher sleeps
// that long before each, on the thread that takes it, as a slow or hung disk would hold that
// thread. Steps elsewhere go at once and are only counted. The watcher sees one step at a time
// (platform/FileSteps): a step waits for one another thread is delayed in, as a disk that
// serves one request at a time makes it wait. With QM73_BENCH_STEPS set in the environment,
// each delayed step is written to the standard error as it begins (milliseconds since the
// first, the thread, the kind, the path), to tell what a stall was made of.
namespace framebench {

class DelayedDisk {
  public:
    DelayedDisk(QStringList folders, int delayMs) : folders_(std::move(folders)) {
        for (QString& folder : folders_)
            if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        platform::setFileStepWatcher([this, delayMs](platform::FileStep step, const QString& path) {
            if (!delayed(path)) {
                ++elsewhere_;
                return 0;
            }
            ++steps_;
            const bool onWindow =
                QThread::currentThread() == QCoreApplication::instance()->thread();
            if (trace_) {
                if (!traced_.isValid()) traced_.start();
                std::fprintf(stderr, "step %9.1f ms %-6s %-12s %s\n",
                             static_cast<double>(traced_.nsecsElapsed()) / 1e6,
                             onWindow ? "window" : "worker", qPrintable(nameOf(step)),
                             qPrintable(path));
            }
            if (onWindow) {
                ++onWindowThread_;
                ++windowSteps_[nameOf(step) + QLatin1Char(' ') + shownName(path)];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            return 0;
        });
    }
    ~DelayedDisk() { platform::setFileStepWatcher({}); }
    DelayedDisk(const DelayedDisk&) = delete;
    DelayedDisk& operator=(const DelayedDisk&) = delete;

    int steps() const { return steps_; }
    int onWindowThread() const { return onWindowThread_; }
    // Steps outside the folders, not delayed.
    int elsewhere() const { return elsewhere_; }
    // The delayed steps the window thread took, by kind and file, with how many of each:
    // "Write SerialLog.log*12 Create SerialLog.log*12". Read once the steps are over.
    QString windowSteps() const {
        QStringList parts;
        for (const auto& [what, count] : windowSteps_)
            parts << QStringLiteral("%1*%2").arg(what).arg(count);
        return parts.join(QLatin1Char(' '));
    }

    static QString nameOf(platform::FileStep step) {
        using S = platform::FileStep;
        switch (step) {
            case S::Create:
                return QStringLiteral("Create");
            case S::Write:
                return QStringLiteral("Write");
            case S::SyncFile:
                return QStringLiteral("SyncFile");
            case S::SyncFolder:
                return QStringLiteral("SyncFolder");
            case S::Rename:
                return QStringLiteral("Rename");
            case S::Remove:
                return QStringLiteral("Remove");
            case S::Commit:
                return QStringLiteral("Commit");
            case S::SetMode:
                return QStringLiteral("SetMode");
            case S::MakeFolder:
                return QStringLiteral("MakeFolder");
            case S::RemoveFolder:
                return QStringLiteral("RemoveFolder");
            case S::Lock:
                return QStringLiteral("Lock");
            case S::Close:
                return QStringLiteral("Close");
            case S::EngineOpen:
                return QStringLiteral("EngineOpen");
            case S::EngineWrite:
                return QStringLiteral("EngineWrite");
            case S::EngineRead:
                return QStringLiteral("EngineRead");
            case S::OpenRead:
                return QStringLiteral("OpenRead");
            case S::Read:
                return QStringLiteral("Read");
        }
        return QStringLiteral("?");
    }

  private:
    bool delayed(const QString& path) const {
        for (const QString& folder : folders_)
            if (path.startsWith(folder) || path + QLatin1Char('/') == folder) return true;
        return false;
    }
    // A file's name with what changes from one run to the next (a date's digits, a temporary
    // name's letters) made alike, so that the steps of one kind of file count together.
    static QString shownName(const QString& path) {
        static const QRegularExpression temporary(QStringLiteral("\\.~QM73-\\w+$"));
        static const QRegularExpression digits(QStringLiteral("\\d{4,}"));
        QString name = QFileInfo(path).fileName();
        name.replace(temporary, QStringLiteral(".~QM73-*"));
        name.replace(digits, QStringLiteral("#"));
        return name.isEmpty() ? path : name;
    }

    QStringList folders_;
    const bool trace_ = qEnvironmentVariableIsSet("QM73_BENCH_STEPS");
    QElapsedTimer traced_;
    std::atomic<int> steps_{0}, onWindowThread_{0}, elsewhere_{0};
    // Written by the watcher alone, one step at a time.
    std::map<QString, int> windowSteps_;
};

}  // namespace framebench
