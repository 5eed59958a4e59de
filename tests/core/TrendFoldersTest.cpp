#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "core/trendstore/DataFolderRemoval.h"
#include "core/trendstore/TrendFolders.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriter.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "runtime/RuntimeError.h"
#include "tests/support/DiskModel.h"
#include "tests/support/RealSyncs.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;

TEST(TrendFolders, PathsAndNames) {
    const rt::OleDate start = *rt::OleDate::fromCivil(2026, 3, 7, 5, 4, 9);
    EXPECT_EQ(TrendFolder("/p/Data", start), "/p/Data/26/03");
    EXPECT_EQ(TrendFilePath("/p/Data", start, "it07050409_A1"), "/p/Data/26/03/it07050409_A1.Dat");
    EXPECT_EQ(SanitizeFileName("it01_../x\\y:z*?\"<>|\n"), "it01_.._x_y_z_______");
    EXPECT_EQ(SanitizeFileName(".."), "__");
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data";
    ASSERT_NO_THROW(CreateTrendFolders(data, start));
    EXPECT_TRUE(QFileInfo(data + "/26/03").isDir());
    {
        TrendFile f(TrendFilePath(data, start, "x"));
        PutRecordTail(1, f, {1, 2});
    }
    DeleteFolder(data);
    EXPECT_FALSE(QFileInfo::exists(data));
    DeleteFolder(data);  // a missing folder is no error
}

namespace {

// The folder syncs of a piece of work, in their order.
QStringList folderSyncs(const std::function<void()>& work) {
    QStringList synced;
    platform::setFileStepWatcher([&synced](platform::FileStep step, const QString& path) {
        if (step == platform::FileStep::SyncFolder) synced << path;
        return 0;
    });
    work();
    platform::setFileStepWatcher({});
    return synced;
}

QString cannotStore(const QString& folder, const QString& cause) {
    return QStringLiteral("The trend files cannot be stored in the folder %1: %2")
        .arg(folder, cause);
}

const QString NotPermitted =
    "this user may not write there. Give the user write access to it, then download again.";
const QString ReadOnly = "its file system is read-only. Mount it for writing, then download again.";
const QString NotThere =
    "it is not there, or a link on its way leads to a folder that is not there (a disk that is "
    "not mounted?). Mount the disk or mend the link, then download again.";
const QString NoFolder =
    "a file that is no folder stands in its place. Move that file away, then download again.";

}  // namespace

namespace {

// A trend file stored through the writer in the month of `start`, its folders made first.
void storeTrend(const QString& data, rt::OleDate start, int64_t seqNo = 1) {
    CreateTrendFolders(data, start);
    TrendWriter writer;
    PutRecordTail(1, writer.open(TrendFilePath(data, start, "x")), {1, 2});
    writer.prepare(seqNo);
    writer.commit();
}

// The folders above the month folders that a piece of work syncs, in their order.
QStringList syncsAbove(const QString& data, const std::function<void()>& work) {
    QStringList above;
    for (const QString& folder : folderSyncs(work))
        if (folder.count('/') <= data.count('/') + 1) above << folder;
    return above;
}

rt::OleDate monthOf(int year, int month) {
    return *rt::OleDate::fromCivil(year, month, 7);
}

}  // namespace

// Each missing level is made; the folder it was made in is synced by the first store below it,
// before the trend file is kept there, and never again: a folder that was there is not synced.
TEST(TrendFolders, EachFolderMadeIsSyncedInItsFolderOnce) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path(), data = program + "/Data";
    const struct {
        const char* what;
        std::function<void()> work;
        QStringList synced;
    } cases[] = {
        {"a new data folder",
         [&] { storeTrend(data, monthOf(2026, 3)); },
         {program, data, data + "/26"}},
        {"the same month again", [&] { storeTrend(data, monthOf(2026, 3)); }, {}},
        {"a new month of that year", [&] { storeTrend(data, monthOf(2026, 4)); }, {data + "/26"}},
        {"a new year", [&] { storeTrend(data, monthOf(2027, 1)); }, {data, data + "/27"}},
        {"folders made and not stored in", [&] { CreateTrendFolders(data, monthOf(2028, 1)); }, {}},
        {"a store in another month of that year",
         [&] {
             CreateTrendFolders(data, monthOf(2028, 2));
             storeTrend(data, monthOf(2028, 2));
             storeTrend(data, monthOf(2028, 1));
         },
         {data, data + "/28"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(syncsAbove(data, c.work), c.synced);
    }
    EXPECT_TRUE(QFileInfo(data + "/28/01/x.Dat").isFile());
}

// A folder made in a folder while that folder's sync goes on may come too late for the sync:
// the next store below it syncs that folder again before its file is kept there.
TEST(TrendFolders, AFolderMadeWhileItsFolderIsSyncedIsSyncedAgain) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path(), data = program + "/Data";
    bool made = false;
    platform::setFileStepDelay([&](platform::FileStep step, const QString& path) {
        if (step != platform::FileStep::SyncFolder || path != data || made) return;
        made = true;
        EXPECT_FALSE(MakeTrendFolders(data, monthOf(2027, 1)));
    });
    EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, monthOf(2026, 3)); }),
              (QStringList{program, data, data + "/26"}));
    platform::setFileStepDelay({});
    ASSERT_TRUE(made);
    EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, monthOf(2027, 1)); }),
              (QStringList{data, data + "/27"}));
}

// A level that cannot be made raises the folder and the cause in the user's words; nothing is
// made in the place of a link or a file.
TEST(TrendFolders, AFolderThatCannotBeMadeTellsTheFolderAndTheCause) {
    const rt::OleDate start = monthOf(2026, 3);
    const struct {
        const char* what;
        std::function<void(const QString& data)> make;
        const char* folder;  // within the data folder
        QString cause;
    } cases[] = {
        {"a data folder linked to a disk that is not mounted",
         [](const QString& data) {
             QDir(data).removeRecursively();
             QFile::link(data + ".disk/Data", data);
         },
         "", NotThere},
        {"a linked month folder whose target is gone",
         [](const QString& data) {
             QDir().mkpath(data + "/26");
             QFile::link(data + ".disk/03", data + "/26/03");
         },
         "/26/03", NotThere},
        {"a file where the year folder must be",
         [](const QString& data) {
             QDir().mkpath(data);
             QFile file(data + "/26");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "/26", NoFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString data = folder.path() + "/Data";
        c.make(data);
        const bool link = QFileInfo(data + c.folder).isSymLink();
        const bool file = QFileInfo(data + c.folder).isFile();
        try {
            CreateTrendFolders(data, start);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(), cannotStore(data + c.folder, c.cause));
        }
        // What stood there stands as it was.
        EXPECT_EQ(QFileInfo(data + c.folder).isSymLink(), link);
        EXPECT_EQ(QFileInfo(data + c.folder).isFile(), file);
        EXPECT_FALSE(QFileInfo::exists(data + ".disk"));
        EXPECT_FALSE(QFileInfo(TrendFolder(data, start)).isDir());
    }
}

// A linked year folder is followed: the month is made where it leads, and the link stays.
TEST(TrendFolders, ALinkOnTheWayIsFollowed) {
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data", elsewhere = folder.path() + "/elsewhere";
    QDir().mkpath(data);
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, data + "/26"));
    EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, monthOf(2026, 3)); }),
              (QStringList{folder.path(), data, data + "/26"}));
    EXPECT_TRUE(QFileInfo(data + "/26").isSymLink());
    EXPECT_TRUE(QFileInfo(elsewhere + "/03/x.Dat").isFile());
}

// A trend file the system refuses to make, write or keep fails with its folder and cause, and
// leaves nothing behind; the folders above it that were not synced then are synced by the next
// store.
TEST(TrendFolders, AWriterRefusedTellsTheFolderAndTheCause) {
    const rt::OleDate start = monthOf(2026, 3);
    using platform::FileStep;
    const struct {
        const char* what;
        FileStep step;
        int error;
        const char* folder;  // within the program folder
        QString cause;
        bool aboveSynced;  // the folders above were synced before the refusal
    } cases[] = {
        {"its temporary file cannot be made", FileStep::Remove, EROFS, "/Data/26/03", ReadOnly,
         false},
        {"its samples cannot be written", FileStep::Write, EACCES, "/Data/26/03", NotPermitted,
         false},
        {"its samples cannot be synced", FileStep::SyncFile, EROFS, "/Data/26/03", ReadOnly, true},
        {"its samples cannot be kept aside", FileStep::Rename, EPERM, "/Data/26/03", NotPermitted,
         true},
        {"a folder above cannot be synced", FileStep::SyncFolder, EROFS, "", ReadOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString data = folder.path() + "/Data";
        QDir().mkpath(data);
        platform::setFileStepWatcher(
            [&c](FileStep step, const QString&) { return step == c.step ? c.error : 0; });
        try {
            storeTrend(data, start);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(), cannotStore(folder.path() + c.folder, c.cause));
        }
        platform::setFileStepWatcher({});
        EXPECT_TRUE(QDir(TrendFolder(data, start)).isEmpty());
        const QStringList above =
            c.aboveSynced ? QStringList() : QStringList{folder.path(), data, data + "/26"};
        EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, start); }), above);
    }
}

namespace {

// A trend file stored through the writer in the month of `start`, kept for its row or (a
// record stored before) mended in place.
void storeOrMend(const QString& data, rt::OleDate start, bool mend) {
    if (!mend) return storeTrend(data, start);
    CreateTrendFolders(data, start);
    TrendWriter writer;
    PutRecordTail(1, writer.open(TrendFilePath(data, start, "x")), {1, 2});
    writer.mend();
}

}  // namespace

// Folders that an earlier run made, and left for a power cut to take, are on the disk before
// the first trend file this run keeps below them counts: the system syncs the year folder, the
// data folder and the folder above it before the month folder keeps the file, and a power cut
// after the store keeps it, whichever run made them.
TEST(TrendFolders, FoldersAnEarlierRunMadeAreOnTheDiskBeforeAFileBelowCounts) {
    const rt::OleDate start = monthOf(2026, 12);
    const struct {
        const char* what;
        const char* there;    // on the disk before the earlier run
        const char* earlier;  // made by the earlier run, never synced
        bool mend;
    } cases[] = {
        {"the year and month made in the data folder", "Data", "Data/26/12", false},
        {"the data folder made with them", "", "Data/26/12", false},
        {"the month made in the year folder", "Data/26", "Data/26/12", false},
        {"a stored file mended below them", "Data", "Data/26/12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString program = QFileInfo(folder.path()).canonicalFilePath();
        const QString data = program + "/Data", year = data + "/26", month = year + "/12";
        QDir().mkpath(program + "/" + c.there);
        testsupport::DiskModel disk(program);
        ASSERT_TRUE(QDir().mkpath(program + "/" + c.earlier));
        testsupport::RealSyncs syncs;
        platform::setFileStepWatcher([&disk](platform::FileStep step, const QString& path) {
            disk.step(step, path);
            return 0;
        });
        ASSERT_NO_THROW(storeOrMend(data, start, c.mend));
        platform::setFileStepWatcher({});
        const QStringList synced = syncs.paths();
        const qsizetype kept = synced.indexOf(month);
        ASSERT_GE(kept, 0) << synced.join('\n').toStdString();
        for (const QString& above : {program, data, year}) {
            EXPECT_GE(synced.indexOf(above), 0) << above.toStdString();
            EXPECT_LT(synced.indexOf(above), kept) << above.toStdString();
        }
        QTemporaryDir cut;
        disk.build(cut.path());
        QFile file(cut.path() + "/Data/26/12/x.Dat");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "lost in a power cut";
        EXPECT_EQ(file.size(), TrendRecordSize);
    }
}

// A store whose folders above cannot be made sure of on the disk fails, telling the folder and
// the cause, and keeps nothing; the next store syncs that folder again.
TEST(TrendFolders, AStoreWhoseFolderAboveCannotBeSyncedFails) {
    const rt::OleDate start = monthOf(2026, 12);
    for (const QString level : {"", "/Data", "/Data/26"}) {
        SCOPED_TRACE(level.toStdString());
        testsupport::TempProgramFolder folder;
        const QString program = QFileInfo(folder.path()).canonicalFilePath();
        const QString data = program + "/Data", refused = program + level;
        QDir().mkpath(data + "/26/12");
        testsupport::RealSyncs syncs;
        syncs.setBeforeSync([&refused](const QString& path) { return path == refused ? EIO : 0; });
        for (const bool mend : {false, true}) {
            try {
                storeOrMend(data, start, mend);
                ADD_FAILURE() << "no error";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), rt::ErrPathAccess);
                EXPECT_EQ(e.description(), cannotStore(refused, platform::SystemCauseText(EIO)));
            }
            EXPECT_TRUE(QDir(data + "/26/12").isEmpty());
        }
        syncs.setBeforeSync({});
        syncs.clear();
        ASSERT_NO_THROW(storeTrend(data, start));
        EXPECT_EQ(syncs.count(refused), 1);
        EXPECT_TRUE(QFileInfo(data + "/26/12/x.Dat").isFile());
    }
}

TEST(TrendFolders, AWriterWithoutATrendFileWritesNothing) {
    testsupport::TempProgramFolder folder;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    TrendWriter writer;
    EXPECT_THROW(writer.open(""), rt::RuntimeError);
    writer.discard();
    EXPECT_TRUE(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    QDir::setCurrent(before);
}
