#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "platform/FileSteps.h"
#include "tests/support/DiskModel.h"
#include "tests/support/RealSyncs.h"

namespace testsupport {

// Copies what a folder holds into another (made when missing): files with their bytes, links
// as links, folders with what they hold.
inline void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString copy = to + '/' + QDir(from).relativeFilePath(path);
        if (info.isSymLink()) {
            QFile::link(info.symLinkTarget(), copy);
        } else if (info.isDir()) {
            QDir().mkpath(copy);
        } else {
            QDir().mkpath(QFileInfo(copy).path());
            QFile::copy(path, copy);
        }
    }
}

// Every state a kill or a power cut leaves on the disk while the program changes what the
// disk keeps: before each step (a write, a sync, a rename, a removal, a database COMMIT; the
// database engine's own syncs and removals among them), a copy of the program folder as it lies
// there then (the database with its log or journal, the data folder, the settings file), which
// is what a kill leaves; and the folders a power cut may leave then (DiskModel): only what was
// synced, or that with one folder's entries as they are. The program goes on as if nothing
// happened; each copy is then what the next start finds after a kill or a power cut at that
// step. The steps of the communication log are no such points.
//
// What counts as synced is what the system was asked to sync (RealSyncs), not what the seam was
// told: a sync the seam saw that never reached the disk leaves a power cut without it. The
// object records the system's syncs itself while it watches (syncs() tells them); a RealSyncs
// of the test's own would take its place.
class KillPoints {
  public:
    struct Point {
        platform::FileStep step;
        QString path;               // what the step changes
        QString copy;               // the program folder as a kill before the step leaves it
        std::vector<QString> cuts;  // the program folder as a power cut before it may leave it
        // Every state of the point: the kill's, then the power cuts'.
        std::vector<QString> states() const {
            std::vector<QString> all{copy};
            all.insert(all.end(), cuts.begin(), cuts.end());
            return all;
        }
    };

    // `refuse`, when given, makes a step fail with the error number it returns (0: none).
    explicit KillPoints(QString programFolder,
                        std::function<int(platform::FileStep, const QString&)> refuse = {})
        : program_(std::move(programFolder)),
          canonical_(QFileInfo(program_).canonicalFilePath()),
          refuse_(std::move(refuse)),
          disk_(program_) {
        real_.setBeforeSync([this](const QString& path) {
            const std::lock_guard<std::recursive_mutex> held(lock_);
            const QString inside = inProgram(path);
            if (onWindowThread() && (inside == program_ || inside.startsWith(program_ + '/')))
                ++syncsOnWindowThread_;
            disk_.step(QFileInfo(inside).isDir() ? platform::FileStep::SyncFolder
                                                 : platform::FileStep::SyncFile,
                       inside);
            return 0;
        });
        platform::setFileStepWatcher([this](platform::FileStep step, const QString& path) {
            // The communication log is a diagnostic record, written by a thread of its own
            // line by line: no state of what the program keeps lies between its steps. Nor
            // does one lie between the engine's own opens and writes: what they put down
            // counts only from its next sync, a point of its own; nor between two reads,
            // which change nothing.
            if (QFileInfo(path).fileName().startsWith(QLatin1String("SerialLog")) ||
                step == platform::FileStep::EngineOpen || step == platform::FileStep::EngineWrite ||
                step == platform::FileStep::EngineRead || step == platform::FileStep::OpenRead ||
                step == platform::FileStep::Read)
                return refuse_ ? refuse_(step, path) : 0;
            const std::lock_guard<std::recursive_mutex> held(lock_);
            const QString copy = copies_.filePath(QString::number(points_.size()));
            copyFolder(program_, copy);
            points_.push_back({step, path, copy, powerCutsNow()});
            if ((step == platform::FileStep::SyncFile || step == platform::FileStep::SyncFolder) &&
                onWindowThread())
                ++syncsOnWindowThread_;
            return refuse_ ? refuse_(step, path) : 0;
        });
    }
    ~KillPoints() {
        if (stopped_) return;
        platform::setFileStepWatcher({});
        real_.setBeforeSync({});
    }
    KillPoints(const KillPoints&) = delete;
    KillPoints& operator=(const KillPoints&) = delete;

    // Stops watching, and keeps what a power cut leaves then, after the last step: the copies
    // stay while the object lives.
    void stop() {
        if (stopped_) return;
        platform::setFileStepWatcher({});
        real_.setBeforeSync({});
        const std::lock_guard<std::recursive_mutex> held(lock_);
        stopped_ = true;
        end_ = powerCutsNow();
    }
    // What a power cut leaves once the run has ended (after stop()).
    const std::vector<QString>& endStates() const { return end_; }
    const std::vector<Point>& points() const { return points_; }
    // The syncs taken on the window thread, which a slow disk would hold up: those the seam was
    // told of, and the system's own of what the program folder holds.
    int syncsOnWindowThread() const { return syncsOnWindowThread_; }
    // The system's own syncs while the object watches.
    const RealSyncs& syncs() const { return real_; }
    size_t count(platform::FileStep step) const {
        size_t n = 0;
        for (const Point& p : points_)
            n += p.step == step ? 1 : 0;
        return n;
    }
    // The program folders a power cut may leave now: only what was synced, and that with each
    // folder whose entries changed since its sync as it is.
    std::vector<QString> powerCutsNow() {
        const std::lock_guard<std::recursive_mutex> held(lock_);
        std::vector<QString> cuts;
        const auto add = [&](const std::set<QString>& asIs) {
            const QString cut = copies_.filePath(QStringLiteral("cut-%1").arg(++cuts_));
            disk_.build(cut, asIs);
            cuts.push_back(cut);
        };
        add({});
        for (const QString& folder : disk_.unsyncedFolders())
            add({folder});
        return cuts;
    }

  private:
    static bool onWindowThread() {
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // The path the system names (links resolved) as the program folder's own path names it.
    QString inProgram(const QString& path) const {
        if (!canonical_.isEmpty() && canonical_ != program_ &&
            (path == canonical_ || path.startsWith(canonical_ + QLatin1Char('/'))))
            return program_ + path.mid(canonical_.size());
        return path;
    }

    QString program_;
    QString canonical_;
    std::function<int(platform::FileStep, const QString&)> refuse_;
    QTemporaryDir copies_;
    std::vector<Point> points_;
    // The model and the points, which the seam's steps and the system's syncs (from any thread)
    // both reach.
    std::recursive_mutex lock_;
    DiskModel disk_;
    int cuts_ = 0;
    std::atomic<int> syncsOnWindowThread_{0};
    bool stopped_ = false;
    std::vector<QString> end_;
    // Last: it stops calling the model before the model goes.
    RealSyncs real_;
};

}  // namespace testsupport
