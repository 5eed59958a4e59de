#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "core/trendstore/FolderEntries.h"
#include "core/trendstore/TrendFileDeletion.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "runtime/RuntimeError.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;
using namespace trendtest;

// The trend files of rows being deleted are kept aside, under names tied to their rows, until
// the rows are gone; then removed. Put back when the rows stay.
TEST(TrendFileDeletion, FilesAreKeptAsideUntilTheRowsAreDeleted) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    for (const char* name : {"a.Dat", "b.Dat", "other.Dat"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    ASSERT_TRUE(QFile::link(folder.path() + "/elsewhere", month + "/link.Dat"));
    const std::vector<TrendFileDeletion::File> files = {{month + "/a.Dat", 3, "d3"},
                                                        {month + "/b.Dat", 4, "d4"},
                                                        {month + "/gone.Dat", 5, "d5"},
                                                        {month + "/link.Dat", 6, "d6"}};
    {
        TrendFileDeletion deletion;
        deletion.setAside(files);
        EXPECT_EQ(filesIn(month), (QStringList{"a.Dat.3.deleted", "b.Dat.4.deleted",
                                               "link.Dat.6.deleted", "other.Dat"}));
        // The rows stay (the deletion failed): the files come back.
    }
    EXPECT_EQ(filesIn(month), (QStringList{"a.Dat", "b.Dat", "link.Dat", "other.Dat"}));
    EXPECT_TRUE(QFileInfo(month + "/link.Dat").isSymLink());
    {
        TrendFileDeletion deletion;
        deletion.setAside(files);
        EXPECT_TRUE(deletion.rowsDeleted().empty());
    }
    EXPECT_EQ(filesIn(month), QStringList{"other.Dat"});
}

// A file that cannot be kept aside deletes nothing: those kept aside before it come back.
TEST(TrendFileDeletion, AFileThatCannotBeKeptAsideKeepsEveryFile) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    for (const char* name : {"a.Dat", "b.Dat"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
        return step == platform::FileStep::Rename && path.endsWith("b.Dat") ? EBUSY : 0;
    });
    TrendFileDeletion deletion;
    EXPECT_THROW(deletion.setAside({{month + "/a.Dat", 1, "d1"}, {month + "/b.Dat", 2, "d2"}}),
                 rt::RuntimeError);
    platform::setFileStepWatcher({});
    EXPECT_EQ(filesIn(month), (QStringList{"a.Dat", "b.Dat"}));
}

// What stays of a deletion is told by the trend file the user knows, with the cause in the
// user's words: never the name it was set aside under, never the system's own words.
TEST(TrendFileDeletion, WhatStaysIsToldByItsTrendFileAndTheCauseInTheUsersWords) {
    const struct {
        const char* what;
        bool folder;  // a folder stands where the trend file would be
        int refused;  // the system's refusal of the removal of what was set aside
        int cause;
    } cases[] = {
        {"a folder in its place", true, 0, EISDIR},
        {"the removal refused", false, EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString month = folder.path() + "/Data/26/05";
        const QString trend = month + "/a.Dat";
        QDir().mkpath(c.folder ? trend : month);
        if (!c.folder) {
            QFile f(trend);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TrendFileDeletion deletion;
        deletion.setAside({{trend, 3, "d3"}});
        platform::setFileStepWatcher([&c](platform::FileStep step, const QString&) {
            return step == platform::FileStep::Remove ? c.refused : 0;
        });
        const std::vector<RemovalFailure> stayed = deletion.rowsDeleted();
        platform::setFileStepWatcher({});
        ASSERT_EQ(stayed.size(), 1u);
        EXPECT_EQ(stayed[0].path, trend);
        EXPECT_EQ(stayed[0].reason, platform::SystemCauseText(c.cause));
    }
}
