/*
 * Runs EmptyDataFolder and DeleteFolder on real folders made inside temporary program folders, and
 * checks what is left afterwards. The process-wide hook from setFileStepWatcher does two jobs
 * here: it makes chosen steps fail with an errno, and it records each step with its path and
 * thread. Each test clears the hook with setFileStepWatcher({}) before its next checks, so that
 * later calls run unhindered. Entries with names that are not valid text are made with raw POSIX
 * calls. Links are made both inside the data folder and as the data folder itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/trendstore/DataFolderRemoval.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/Files.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;
using namespace trendtest;

// The links inside Data lead to Outside, and QM73.mdb sits beside Data; if the emptying followed a
// link or left Data, kept.txt or the database would be gone.
TEST(EmptyDataFolder, EmptiesTheDataFolderWithoutFollowingLinks) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    touch(data + "/26/05/a.Dat");
    touch(data + "/.hidden");
    touch(program + "/Outside/kept.txt");
    touch(program + "/QM73.mdb");
    // A link to a folder, one level into Data; it must go as a link while Outside keeps its file.
    ASSERT_TRUE(QFile::link(program + "/Outside", data + "/26/link"));
    ASSERT_TRUE(QFile::link(program + "/Outside/kept.txt", data + "/file-link"));
    ASSERT_TRUE(EmptyDataFolder(data, program));
    EXPECT_TRUE(QFileInfo(data).isDir());
    // The listing includes hidden and system entries, so a leftover .hidden file or a dangling
    // link would still make it non-empty.
    EXPECT_TRUE(
        QDir(data)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(program + "/Outside/kept.txt"));
    EXPECT_TRUE(QFileInfo::exists(program + "/QM73.mdb"));
    // A missing data folder is made again.
    QDir(data).removeRecursively();
    // After Data is removed whole, the call still returns true and the folder exists again.
    EXPECT_TRUE(EmptyDataFolder(data, program));
    EXPECT_TRUE(QFileInfo(data).isDir());
}

// Entries whose names are not valid text (written under another encoding) go by their own
// bytes, so the data folder is emptied whole; one the system refuses to remove is told by its
// path and the cause in the user's words.
TEST(EmptyDataFolder, EntriesOfAnyNameAreRemovedAndARefusalIsToldInTheUsersWords) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    // encodeName gives the path as bytes, so bytes that are not valid UTF-8 can be appended and
    // handed straight to mkdir and open, bypassing Qt's decoding.
    const QByteArray raw = QFile::encodeName(data);
    const QList<QByteArray> names = {raw + "/26/05/caf\xe9.Dat", raw + "/2\xe6/0\xe5/\xff.Dat"};
    for (const QByteArray& name : names) {
        // Starting at raw.size() makes Data itself first; each later '/' gives the next parent,
        // and indexOf returning -1 ends the loop before the file name. For raw+"/26/05/x" this
        // makes raw, raw/26 and raw/26/05; an mkdir on an existing folder just fails and is
        // ignored.
        for (qsizetype at = raw.size(); at >= 0; at = name.indexOf('/', at + 1))
            ::mkdir(name.left(at).constData(), 0700);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    touch(data + "/26/05/b.Dat");
    // Only the Remove step for b.Dat gets EIO; every other step returns 0 and goes ahead.
    platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
        return step == platform::FileStep::Remove && path.endsWith("b.Dat") ? EIO : 0;
    });
    std::vector<RemovalFailure> kept;
    // A refused removal makes the call return false and report it in kept.
    EXPECT_FALSE(EmptyDataFolder(data, program, &kept));
    platform::setFileStepWatcher({});
    // Exactly one failure: the raw-named files went, and the folders left non-empty above b.Dat
    // are not reported on their own.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, data + "/26/05/b.Dat");
    // The reason is the system's text for the errno the watcher returned.
    EXPECT_EQ(kept[0].reason, platform::SystemCauseText(EIO));

    // With the watcher cleared, a second call removes b.Dat and its folders, returns true and
    // reports nothing.
    kept.clear();
    EXPECT_TRUE(EmptyDataFolder(data, program, &kept));
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(
        QDir(data)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
}

// The data folder kept on another disk through a link (the user's set-up): what the link leads
// to is emptied like the folder itself, links in it removed as links, and the link stays.
TEST(EmptyDataFolder, ALinkedDataFolderIsEmptiedAndStaysALink) {
    // otherDisk holds the folder that Data links to, outside the program folder.
    testsupport::TempProgramFolder folder;
    testsupport::TempProgramFolder otherDisk;
    const QString program = folder.path();
    const QString data = program + "/Data";
    const QString away = otherDisk.path() + "/QM73 data";
    touch(away + "/26/05/a.Dat");
    touch(away + "/.hidden");
    touch(otherDisk.path() + "/kept.txt");
    // Data is removed first so that the link can take its name.
    QDir(data).removeRecursively();
    ASSERT_TRUE(QFile::link(away, data));
    ASSERT_TRUE(QFile::link(otherDisk.path() + "/kept.txt", away + "/26/file-link"));
    std::vector<RemovalFailure> kept;
    EXPECT_TRUE(EmptyDataFolder(data, program, &kept));
    EXPECT_TRUE(kept.empty());
    // The link itself survives while what it leads to is emptied, and the file linked to from
    // inside it stays.
    EXPECT_TRUE(QFileInfo(data).isSymLink());
    EXPECT_TRUE(QFileInfo(away).isDir());
    EXPECT_TRUE(
        QDir(away)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(otherDisk.path() + "/kept.txt"));
}

// Each path below must be refused, and the closing checks show that a refused call removes nothing
// anywhere.
TEST(EmptyDataFolder, RefusesEveryOtherFolder) {
    testsupport::TempProgramFolder folder;
    testsupport::TempProgramFolder elsewhere;
    const QString program = folder.path();
    touch(program + "/QM73.mdb");
    touch(program + "/Real/x.Dat");
    touch(elsewhere.path() + "/Data/y.Dat");
    // These links point at the program folder, its parent, a missing path and a file, covering the
    // ways a link could lead the emptying out of a proper data folder.
    ASSERT_TRUE(QFile::link(program, program + "/Linked"));
    ASSERT_TRUE(QFile::link(program + "/..", program + "/LinkedUp"));
    ASSERT_TRUE(QFile::link(program + "/Away", program + "/LinkedNowhere"));
    ASSERT_TRUE(QFile::link(program + "/QM73.mdb", program + "/LinkedFile"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/Data", elsewhere.path() + "/Linked"));
    // A relative path, the root, the program folder under another spelling, and paths outside the
    // program folder all count as not the data folder.
    const struct {
        const char* what;
        QString data;
    } cases[] = {
        {"empty", ""},
        {"relative", "Data"},
        {"the program folder", program},
        {"the program folder, spelled otherwise", program + "/Real/.."},
        {"outside the program folder", elsewhere.path() + "/Data"},
        {"a link to the program folder", program + "/Linked"},
        {"a link to the folder that holds the program folder", program + "/LinkedUp"},
        {"a link that leads nowhere", program + "/LinkedNowhere"},
        {"a link to a file", program + "/LinkedFile"},
        {"a link outside the program folder", elsewhere.path() + "/Linked"},
        {"the root", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(EmptyDataFolder(c.data, program));
    }
    // An empty program folder is refused as well, even though program + "/Data" is otherwise a
    // valid data folder.
    EXPECT_FALSE(EmptyDataFolder(program + "/Data", ""));
    EXPECT_TRUE(QFileInfo::exists(program + "/QM73.mdb"));
    EXPECT_TRUE(QFileInfo::exists(program + "/Real/x.Dat"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.path() + "/Data/y.Dat"));
}

// Every change the emptying makes is a step of the disk layer, taken off the window thread, on
// an entry of the folder it empties: each entry goes by a step the watcher sees, a link as the
// link, and nothing a link leads to is touched. A missing data folder is made again the same way.
TEST(EmptyDataFolder, EachChangeIsADiskStepOffTheWindowThreadInsideTheFolder) {
    // Three of the four ways empty or delete a populated folder; MadeAgain starts with no Data at
    // all.
    enum class Way { Emptied, EmptiedThroughALink, DeletedWhole, MadeAgain };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"the data folder emptied", Way::Emptied},
        {"the data folder kept elsewhere through a link", Way::EmptiedThroughALink},
        {"a folder deleted whole", Way::DeletedWhole},
        {"a missing data folder made again", Way::MadeAgain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh folders for each case, so the steps of one case cannot leak into the next.
        testsupport::TempProgramFolder folder;
        testsupport::TempProgramFolder otherDisk;
        const QString program = folder.path();
        const QString data = program + "/Data";
        const QString outside = otherDisk.path() + "/outside";
        touch(outside + "/kept.Dat", "outside");
        // Data is removed so that MadeAgain starts without it and EmptiedThroughALink can put the
        // link in its place.
        QDir(data).removeRecursively();
        // real is the folder that actually holds the entries: the link's target in the linked
        // case, otherwise Data.
        const QString real = c.way == Way::EmptiedThroughALink ? otherDisk.path() + "/away" : data;
        if (c.way != Way::MadeAgain) {
            touch(real + "/26/05/a.Dat");
            touch(real + "/.hidden");
            ASSERT_TRUE(QFile::link(outside, real + "/26/linked"));
            ASSERT_TRUE(QFile::link(outside + "/kept.Dat", real + "/file-link"));
        }
        if (c.way == Way::EmptiedThroughALink) {
            ASSERT_TRUE(QFile::link(real, data));
        }
        // The folder the steps name: the one emptied as the emptying finds it, links resolved.
        const QString at = c.way == Way::DeletedWhole || c.way == Way::MadeAgain
                               ? real
                               : QFileInfo(real).canonicalFilePath();

        // Only this case's folders: a step another thread takes elsewhere is none of its own.
        const QStringList ours = {program, otherDisk.path(), QFileInfo(program).canonicalFilePath(),
                                  QFileInfo(otherDisk.path()).canonicalFilePath()};
        QStringList steps;
        int onWindowThread = 0;
        // Steps on .log files, and on paths under none of this case's roots, are ignored; both the
        // raw and the canonical roots are listed because a step may name a resolved path.
        platform::setFileStepWatcher([&](platform::FileStep step, const QString& path) {
            if (path.endsWith(".log") ||
                std::none_of(ours.begin(), ours.end(),
                             [&path](const QString& root) { return path.startsWith(root + "/"); }))
                return 0;
            // Any step taken on the application's main thread is counted, and the count must stay
            // zero.
            if (QThread::currentThread() == qApp->thread()) ++onWindowThread;
            // Every step other than the three named kinds is labelled "other", so any unexpected
            // kind of step makes the lists differ.
            const char* kind = step == platform::FileStep::Remove         ? "remove "
                               : step == platform::FileStep::RemoveFolder ? "remove folder "
                               : step == platform::FileStep::MakeFolder   ? "make folder "
                                                                          : "other ";
            steps << kind + path;
            return 0;
        });
        if (c.way == Way::DeletedWhole) {
            // DeleteFolder takes real away whole, which adds the folder's own RemoveFolder step to
            // the expected list.
            DeleteFolder(real);
        } else {
            EXPECT_TRUE(EmptyDataFolder(data, program));
        }
        platform::setFileStepWatcher({});

        QStringList expected;
        // Links, both to a folder and to a file, are expected as plain Remove steps, never
        // RemoveFolder; month and year folders go by RemoveFolder; Data itself is removed only in
        // the DeletedWhole case.
        if (c.way == Way::MadeAgain) {
            expected = {"make folder " + at};
        } else {
            expected = {"remove " + at + "/26/05/a.Dat", "remove folder " + at + "/26/05",
                        "remove " + at + "/26/linked",   "remove folder " + at + "/26",
                        "remove " + at + "/.hidden",     "remove " + at + "/file-link"};
            if (c.way == Way::DeletedWhole) expected << "remove folder " + at;
        }
        // Both lists are sorted, so the order in which entries are visited is not checked.
        steps.sort();
        expected.sort();
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(onWindowThread, 0);
        if (c.way == Way::DeletedWhole) {
            EXPECT_FALSE(QFileInfo::exists(real));
        } else {
            EXPECT_EQ(filesIn(real), QStringList());
        }
        // Nothing reached through the links was changed: the outside folder still holds its one
        // file, with its content intact.
        EXPECT_EQ(filesIn(outside), QStringList{"kept.Dat"});
        EXPECT_EQ(testsupport::readFile(outside + "/kept.Dat"), "outside");
    }
}
