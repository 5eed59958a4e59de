/*
 * Runs FindKeptAside on data folders and checks its two results: whether every removal succeeded
 * (whole) and the kept-aside files it found (kept). Temporary trend files are removed only when
 * they sit directly in a year/month folder. Links and other names are left alone, and names that
 * are not valid text are matched by their bytes. A removal refused through the file-step watcher
 * makes whole false and leaves the file in place. Kept-aside names are split into their trend
 * file, row number and kind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/KeptAsideScan.h"
#include "platform/FileSteps.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;
using namespace trendtest;

TEST(FindKeptAside, RemovesOnlyTemporaryTrendFilesOfTheMonthFolders) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    // temp is the temporary name TrendTempPath gives for a.Dat; it is placed in two month folders,
    // once with a hidden prefix.
    const QString temp = TrendTempPath("a.Dat");
    touch(data + "/26/05/" + temp);
    touch(data + "/26/05/.hidden" + temp);
    touch(data + "/25/12/" + temp);
    // These must survive: a.Dat itself, suffixes differing in case or text, a temporary name at
    // the top of Data, one directly in a year folder, and one a level below a month folder.
    for (const QString& kept :
         QStringList{"26/05/a.Dat", "26/05/a.DAT.PART", "26/05/a.Dat.partial",
                     QString("x") + TrendTempSuffix, "26/" + temp, "26/05/deeper/" + temp})
        touch(data + "/" + kept);
    touch(program + "/Outside/" + temp);
    touch(program + "/Elsewhere/05/" + temp);
    // A folder link inside a year folder, a link standing for a whole year folder, and a link in a
    // month folder whose own name ends like a temporary file.
    ASSERT_TRUE(QFile::link(program + "/Outside", data + "/26/linked"));
    ASSERT_TRUE(QFile::link(program + "/Elsewhere", data + "/27"));
    ASSERT_TRUE(QFile::link(program + "/Outside/" + temp, data + "/26/05/link" + temp));

    // whole is true when every removal the scan tried succeeded.
    EXPECT_TRUE(FindKeptAside(data).whole);
    QStringList left;
    // Only the two month folders are listed; deeper and outside files are checked by existence
    // below.
    for (const QString& month : QStringList{"26/05", "25/12"})
        for (const QString& name :
             QDir(data + "/" + month)
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            left << month + "/" + name;
    left.sort();
    EXPECT_EQ(left, (QStringList{"26/05/a.DAT.PART", "26/05/a.Dat", "26/05/a.Dat.partial",
                                 "26/05/deeper", "26/05/link" + temp}));
    // Files outside the month folders, or reached only through links, stay.
    for (const QString& kept :
         {data + "/x" + TrendTempSuffix, data + "/26/" + temp, data + "/26/05/deeper/" + temp,
          program + "/Outside/" + temp, program + "/Elsewhere/05/" + temp})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    // An empty or relative data path gives whole false.
    EXPECT_FALSE(FindKeptAside("").whole);
    EXPECT_FALSE(FindKeptAside("Data").whole);
}

// Leftovers whose names are not valid text (written under another encoding), in folders whose
// names may not be either, are removed by their own bytes; a removal the system refuses is told.
TEST(FindKeptAside, LeftoversOfAnyNameAreRemoved) {
    testsupport::TempProgramFolder folder;
    const QByteArray data = QFile::encodeName(folder.path() + "/Data");
    const QByteArray suffix(TrendTempSuffix);
    const QList<QByteArray> leftovers = {data + "/26/05/caf\xe9.Dat" + suffix,
                                         data + "/26/05/\xff\xfe.Dat" + suffix,
                                         data + "/2\xe6/0\xe5/x.Dat" + suffix};
    const QByteArray kept = data + "/26/05/caf\xe9.Dat";
    for (const QByteArray& name : leftovers + QList<QByteArray>{kept}) {
        // Each folder on the way by its bytes.
        for (qsizetype at = data.size(); at >= 0; at = name.indexOf('/', at + 1))
            ::mkdir(name.left(at).constData(), 0700);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Refused once by the system: told, the file stays.
    platform::setFileStepWatcher([](platform::FileStep step, const QString&) {
        // Every Remove step is refused with EACCES, so none of the leftovers can go.
        return step == platform::FileStep::Remove ? EACCES : 0;
    });
    // A refusal makes whole false, and the file stays on disk.
    EXPECT_FALSE(FindKeptAside(folder.path() + "/Data").whole);
    platform::setFileStepWatcher({});
    EXPECT_EQ(::access(leftovers[0].constData(), F_OK), 0);

    // With the watcher cleared, all three leftovers go, including the one under raw-named folders,
    // while the same name without the suffix stays.
    EXPECT_TRUE(FindKeptAside(folder.path() + "/Data").whole);
    for (const QByteArray& name : leftovers)
        EXPECT_NE(::access(name.constData(), F_OK), 0) << name.toStdString();
    EXPECT_EQ(::access(kept.constData(), F_OK), 0);
}

// Only files named "<trend>.<number>.ready" or "<trend>.<number>.deleted" are reported: dots
// within the trend name and a negative number are accepted, while a missing or non-numeric number
// or an empty trend name are not.
TEST(FindKeptAside, NamesTieEachFileToItsTrendFileAndRow) {
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data";
    const QString month = data + "/26/05";
    QDir().mkpath(month);
    for (const char* name :
         {"iv01.Dat.17.ready", "al.x.Dat.4.deleted", "iv01.Dat", "iv01.Dat.part", "x.ready",
          "iv01.Dat.ready", "iv01.Dat.1a.ready", ".7.deleted", "iv02.Dat.-3.deleted"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // This folder, named like a kept file, is not among those found.
    QDir().mkpath(data + "/26/x.Dat.1.ready");  // a folder of that name
    QStringList found;
    // Each kept entry is printed as its file name, its trend file's name, its row number and its
    // kind.
    for (const KeptTrendFile& kept : FindKeptAside(data).kept)
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(QFileInfo(kept.path).fileName(), QFileInfo(kept.trendPath).fileName())
                     .arg(kept.seqNo)
                     .arg(kept.deleted ? "deleted" : "ready");
    // Sorted, so the order in which the scan finds files is not checked.
    found.sort();
    EXPECT_EQ(found, (QStringList{"al.x.Dat.4.deleted al.x.Dat 4 deleted",
                                  "iv01.Dat.17.ready iv01.Dat 17 ready",
                                  "iv02.Dat.-3.deleted iv02.Dat -3 deleted"}));
}
