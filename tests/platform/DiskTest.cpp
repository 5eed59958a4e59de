/*
 * Tests the disk layer's steps: each is shown to the file-step watcher with its kind and path
 * before it is taken, and a refused one returns the watcher's error number and leaves the folder
 * as it was. steps() builds a table of lambdas that each take one step on a prepared folder and
 * turn the layer's three ways of failing into one error number: a negative descriptor with errno,
 * a thrown FileStepError, or a returned or out-parameter number. The first test compares snapshots
 * made by tree() before and after. The second checks what the steps do when they succeed. The
 * third uses the write-taken hook to make the system accept only part of each write.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "platform/Disk.h"
#include "platform/FileSteps.h"
#include "tests/support/Files.h"

using platform::FileStep;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// What the disk holds under a folder: each entry's name, and a file's content.
QStringList tree(const QString& root) {
    QStringList found;
    QDir dir(root);
    // Hidden and system entries are listed so that a stray leftover of a refused step still shows
    // in the snapshot; sorting by name makes two snapshots comparable as lists.
    for (const QFileInfo& info : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name)) {
        // A link is not walked into, so a link to a folder cannot make the walk loop.
        if (info.isDir() && !info.isSymLink()) {
            found << info.fileName() + "/";
            for (const QString& inner : tree(info.filePath()))
                found << info.fileName() + "/" + inner;
        } else {
            // Content is part of each entry, so a step that changes bytes but not names still
            // changes the snapshot. For the prepared folder this gives {"empty/", "file=content"}.
            found << info.fileName() + "=" + QString::fromUtf8(readFile(info.filePath()));
        }
    }
    return found;
}

// One step of the disk layer on a prepared folder: its kind, the path it names, and the step
// itself, which gives the system's error number (0 when it was taken).
struct Step {
    const char* name;
    FileStep kind;
    // Empty means the folder itself, which is what the first test then expects the watcher to see.
    QString path;  // relative to the folder
    // Returns 0 when the step was taken, or the system's error number.
    std::function<int(const QString& folder)> take;
};

int openResult(int fd) {
    // errno is read before close() can change it; a good descriptor is closed so no step leaves
    // one open.
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// Only FileStepError becomes a number; any other exception goes on to the test and fails it.
int thrown(const std::function<void()>& step) {
    try {
        step();
        return 0;
    } catch (const platform::FileStepError& e) {
        return e.systemError();
    }
}

std::vector<Step> steps() {
    using namespace platform;
    const auto at = [](const QString& folder, const char* name) { return folder + "/" + name; };
    // "new" and "made" do not exist in the prepared folder, so the steps naming them make
    // something; the others act on the prepared "file" and "empty".
    return {
        {"create", FileStep::Create, "new",
         [at](const QString& f) { return openResult(CreateNewFile(at(f, "new"), 0600)); }},
        {"open for writing", FileStep::Create, "new",
         [at](const QString& f) { return openResult(OpenForWriting(at(f, "new"), 0600, true)); }},
        {"open emptied", FileStep::Create, "file",
         [at](const QString& f) { return openResult(OpenEmptied(at(f, "file"), 0600)); }},
        {"write", FileStep::Write, "file",
         [at](const QString& f) {
             // The descriptor is opened with plain open(), outside the layer, so the write is the
             // only step the watcher is shown.
             const int fd = ::open(QFile::encodeName(at(f, "file")).constData(), O_WRONLY);
             const int error = thrown([&] { WriteAll(fd, at(f, "file"), "more"); });
             ::close(fd);
             return error;
         }},
        {"write at", FileStep::Write, "file",
         [at](const QString& f) {
             const int fd = ::open(QFile::encodeName(at(f, "file")).constData(), O_WRONLY);
             // Writes 2 bytes at offset 1, and reports the error as its return value rather than
             // by throwing.
             const int error = WriteAt(fd, at(f, "file"), "XY", 2, 1);
             ::close(fd);
             return error;
         }},
        {"set mode", FileStep::SetMode, "file",
         [at](const QString& f) {
             const int fd = ::open(QFile::encodeName(at(f, "file")).constData(), O_RDONLY);
             const int error = SetFileMode(fd, at(f, "file"), 0600);
             ::close(fd);
             return error;
         }},
        {"rename", FileStep::Rename, "file",
         [at](const QString& f) {
             return thrown([&] { RenameFile(at(f, "file"), at(f, "to")); });
         }},
        {"rename to a new name", FileStep::Rename, "file",
         [at](const QString& f) {
             return thrown([&] { RenameToNewName(at(f, "file"), at(f, "to")); });
         }},
        {"remove", FileStep::Remove, "file",
         [at](const QString& f) {
             // Starts at 0, so a call that writes no error counts as taken.
             int error = 0;
             RemoveFile(at(f, "file"), nullptr, &error);
             return error;
         }},
        {"make a folder", FileStep::MakeFolder, "made",
         [at](const QString& f) { return MakeFolder(at(f, "made")); }},
        {"make folders", FileStep::MakeFolder, "made",
         [at](const QString& f) {
             int error = 0;
             // Both levels are missing, so "made" is the first folder made and the first step the
             // watcher sees.
             MakeFolders(at(f, "made/inner"), nullptr, &error);
             return error;
         }},
        {"remove a folder", FileStep::RemoveFolder, "empty",
         [at](const QString& f) { return RemoveFolderNamed(QFile::encodeName(at(f, "empty"))); }},
        {"lock", FileStep::Lock, "file",
         [at](const QString& f) {
             const int fd = ::open(QFile::encodeName(at(f, "file")).constData(), O_RDONLY);
             const int error = LockFile(fd, at(f, "file"));
             ::close(fd);
             return error;
         }},
        {"close", FileStep::Close, "file",
         [at](const QString& f) {
             return CloseFile(::open(QFile::encodeName(at(f, "file")).constData(), O_RDONLY),
                              at(f, "file"));
         }},
        {"sync a file", FileStep::SyncFile, "file",
         [at](const QString& f) { return thrown([&] { SyncFile(at(f, "file")); }); }},
        {"sync a folder", FileStep::SyncFolder, "",
         [](const QString& f) { return thrown([&] { SyncFolder(f); }); }},
    };
}

}  // namespace

// Every step of the disk layer is shown to the watcher, with its kind and the path it changes,
// before it is taken; refused, it fails with the watcher's error number and the disk is as it
// was. Let through, it is taken.
TEST(Disk, EveryStepPassesTheWatcherFirstAndARefusedOneChangesNothing) {
    for (const Step& s : steps()) {
        SCOPED_TRACE(s.name);
        // Every step runs once refused and once let through, each time in a fresh folder so that
        // no run sees what another left.
        for (const bool refuse : {true, false}) {
            QTemporaryDir dir;
            // Cleaned so that it compares equal with the path the watcher is given.
            const QString folder = QDir::cleanPath(dir.path());
            writeFile(folder + "/file", "content");
            ASSERT_TRUE(QDir(folder).mkdir("empty"));
            const QStringList before = tree(folder);
            std::vector<std::pair<FileStep, QString>> seen;
            platform::setFileStepWatcher([&](FileStep kind, const QString& path) {
                seen.emplace_back(kind, path);
                return refuse ? ENOSPC : 0;
            });
            const int error = s.take(folder);
            // Cleared before any ASSERT, which would end the test and leave this watcher catching
            // later steps.
            platform::setFileStepWatcher({});
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen[0].first, s.kind);
            EXPECT_EQ(seen[0].second,
                      s.path.isEmpty() ? folder : QDir::cleanPath(folder + "/" + s.path));
            if (refuse) {
                EXPECT_EQ(error, ENOSPC);
                // A refused step goes no further: the watcher is shown nothing after it.
                EXPECT_EQ(seen.size(), 1u);
                EXPECT_EQ(tree(folder), before);
            } else {
                // Only the result is checked here; a step let through may show the watcher further
                // steps.
                EXPECT_EQ(error, 0);
            }
        }
    }
}

// What the steps do when they are let through, where it is not plain from their names.
TEST(Disk, StepsDoWhatTheySay) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    writeFile(folder + "/file", "abcdef");
    {
        SCOPED_TRACE("a write at a place keeps the rest");
        const int fd = ::open(QFile::encodeName(folder + "/file").constData(), O_WRONLY);
        // "abcdef" with 2 bytes at offset 2 gives "abXYef": the length stays 6.
        EXPECT_EQ(platform::WriteAt(fd, folder + "/file", "XY", 2, 2), 0);
        ::close(fd);
        EXPECT_EQ(readFile(folder + "/file"), "abXYef");
    }
    {
        SCOPED_TRACE("a new file is never an existing one");
        // Reset so that a value left from an earlier call cannot pass the check.
        errno = 0;
        EXPECT_EQ(platform::CreateNewFile(folder + "/file", 0600), -1);
        EXPECT_EQ(errno, EEXIST);
    }
    {
        SCOPED_TRACE("an emptied file starts anew; an appended one goes on");
        ::close(platform::OpenEmptied(folder + "/file", 0600));
        EXPECT_EQ(readFile(folder + "/file"), "");
        for (const char* part : {"one", "two"}) {
            const int fd = platform::OpenForWriting(folder + "/file", 0600, true);
            platform::WriteAll(fd, folder + "/file", part);
            ::close(fd);
        }
        EXPECT_EQ(readFile(folder + "/file"), "onetwo");
    }
    {
        SCOPED_TRACE("a link is refused unless it is followed");
        ASSERT_TRUE(QFile::link(folder + "/file", folder + "/link"));
        errno = 0;
        // Without AtLink::Follow the open through a link fails with ELOOP and the file behind the
        // link is not written.
        EXPECT_EQ(platform::OpenForWriting(folder + "/link", 0600, true), -1);
        EXPECT_EQ(errno, ELOOP);
        const int fd =
            platform::OpenForWriting(folder + "/link", 0600, true, platform::AtLink::Follow);
        platform::WriteAll(fd, folder + "/link", "three");
        ::close(fd);
        EXPECT_EQ(readFile(folder + "/file"), "onetwothree");
    }
    {
        SCOPED_TRACE("folders above are made; a file in the way is told");
        EXPECT_TRUE(platform::MakeFolders(folder + "/a/b/c"));
        EXPECT_TRUE(QFileInfo(folder + "/a/b/c").isDir());
        // Making folders that already exist counts as success, unlike MakeFolder on an existing
        // folder below, which returns EEXIST.
        EXPECT_TRUE(platform::MakeFolders(folder + "/a/b/c"));
        int error = 0;
        EXPECT_FALSE(platform::MakeFolders(folder + "/file/inner", nullptr, &error));
        EXPECT_EQ(error, ENOTDIR);
        EXPECT_EQ(platform::MakeFolder(folder + "/a"), EEXIST);
    }
    {
        SCOPED_TRACE("a lock held elsewhere is refused");
        const QString path = folder + "/file";
        // Two separate opens of one file: while the first holds the lock the second is refused,
        // and once the first is closed the second gets it.
        const int first = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        const int second = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        EXPECT_EQ(platform::LockFile(first, path), 0);
        EXPECT_EQ(platform::LockFile(second, path), EWOULDBLOCK);
        ::close(first);
        EXPECT_EQ(platform::LockFile(second, path), 0);
        ::close(second);
    }
    {
        SCOPED_TRACE("a folder that is not empty stays");
        // "a" holds "b/c", so nothing is removed and the nested folder is still there.
        EXPECT_EQ(platform::RemoveFolderNamed(QFile::encodeName(folder + "/a")), ENOTEMPTY);
        EXPECT_TRUE(QFileInfo(folder + "/a/b/c").isDir());
    }
}

// A write the system takes only in part goes on from where the system stopped, and the file
// holds every byte once; one the system takes none of ends with a disk without room, at once,
// however often it would be tried again.
TEST(Disk, AWriteTakenInPartGoesOnAndOneTakenNotAtAllFails) {
    const QByteArray bytes = "the samples of a trend, written in one call";
    using Write = std::function<int(int fd, const QString& path)>;
    const struct {
        const char* what;
        Write write;
    } writers[] = {
        {"write",
         [&bytes](int fd, const QString& path) {
             return thrown([&] { platform::WriteAll(fd, path, bytes); });
         }},
        {"write at",
         [&bytes](int fd, const QString& path) {
             return platform::WriteAt(fd, path, bytes.constData(), bytes.size(), 0);
         }},
    };
    const struct {
        const char* what;
        // How many bytes the hook lets each system write accept.
        qint64 taken;  // of each call
        int error;
    } parts[] = {{"in part", 5, 0}, {"not at all", 0, ENOSPC}};
    for (const auto& w : writers) {
        for (const auto& p : parts) {
            SCOPED_TRACE(std::string(w.what) + " taken " + p.what);
            QTemporaryDir dir;
            const QString path = dir.filePath("file");
            // Opened empty, so a write that took nothing leaves the file empty.
            const int fd = platform::OpenEmptied(path, 0600);
            ASSERT_GE(fd, 0);
            int calls = 0;
            // A writer that tries a write that takes nothing again and again is let go whole
            // after a while, so that it ends and is seen.
            platform::setFileWriteTaken(
                [&](const QString&, qint64 size) { return ++calls > 100 ? size : p.taken; });
            const int error = w.write(fd, path);
            // Cleared before the checks, so an ASSERT ending the test cannot leave the hook in
            // place.
            platform::setFileWriteTaken({});
            ::close(fd);
            EXPECT_EQ(error, p.error);
            // More than 100 calls would mean the write ended only because the hook let the whole
            // size through.
            EXPECT_LE(calls, 100);
            // On success every byte is there exactly once: no piece was written twice after a
            // short write.
            EXPECT_EQ(readFile(path), p.error ? QByteArray() : bytes);
        }
    }
}
