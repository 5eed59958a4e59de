#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriteThread.h"
#include "core/trendstore/TrendWriter.h"
#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/Files.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;
using namespace trendtest;

namespace {

// Samples of `records` records written through the writer.
void writeSamples(TrendWriter& writer, const QString& path, int records, float value) {
    TrendFile& file = writer.open(path);
    for (int r = 1; r <= records; ++r)
        PutSample(r, file, 4, value, rt::OleDate(46000.0 + r / 1440.0));
    writer.flush();
    // On the disk, as the writing thread leaves it.
    WaitForTrendWrites();
}

}  // namespace

// Before the header row's COMMIT the samples are on the disk under the name tied to the row;
// after it they take the trend file's name. A record not stored leaves nothing.
TEST(TrendWriter, SamplesAreKeptForTheirRowUntilItIsStoredThenPutInPlace) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    const QString path = month + "/iv01.Dat";
    {
        TrendWriter writer;
        writeSamples(writer, path, 3, 1.5f);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat.part"});
        writer.prepare(17);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat.17.ready"});
        EXPECT_EQ(testsupport::readFile(month + "/iv01.Dat.17.ready").size(),
                  3 * TrendRecordSize - 6);
        writer.commit();
    }
    EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
    // Prepared and then given up (the COMMIT failed): nothing stays.
    {
        TrendWriter writer;
        writeSamples(writer, month + "/iv02.Dat", 2, 2.5f);
        writer.prepare(18);
        writer.discard();
    }
    // Removed on the writing thread, after what was handed to it before.
    WaitForTrendWrites();
    EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
}

// A stored record's trend file that is missing or short takes the samples of a new download;
// one that holds as much stays as it is.
TEST(TrendWriter, MendingReplacesOnlyAMissingOrShorterStoredFile) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    const QString path = month + "/iv01.Dat";
    const struct {
        const char* what;
        std::optional<int> storedRecords;  // none: missing
        bool replaced;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"short", 2, true},
        {"as long", 4, false},
        {"longer", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QByteArray stored;
        if (c.storedRecords) {
            TrendWriter writer;
            writeSamples(writer, path, *c.storedRecords, 9.0f);
            writer.prepare(1);
            writer.commit();
            stored = testsupport::readFile(path);
        }
        TrendWriter writer;
        writeSamples(writer, path, 4, 1.0f);
        const QByteArray fresh = testsupport::readFile(TrendTempPath(path));
        writer.mend();
        EXPECT_EQ(testsupport::readFile(path), c.replaced ? fresh : stored);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
    }
}

// A COMMIT that fails lets go of what was kept for its row alone: samples kept aside for the row
// stay for the next start (the row may stand in the database's log), samples of a record stored
// before (never kept for a row) go, and what other rows kept aside stays as it was.
TEST(TrendWriter, AFailedCommitLetsGoOnlyOfWhatWasKeptForItsRow) {
    const struct {
        const char* what;
        bool keptForRow;
        QStringList left;
    } cases[] = {
        {"a new record", true, {"iv01.Dat.17.ready", "iv09.Dat.9.ready"}},
        {"a record stored before", false, {"iv09.Dat.9.ready"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString month = folder.path() + "/Data/26/05";
        touch(month + "/iv09.Dat.9.ready", "another row's");
        const QString database = folder.paths().database();
        {
            const platform::Database db = platform::Database::create(database);
            db.exec("Create Table Log_Head (SeqNo Integer Primary Key)");
            TrendWriter writer;
            writeSamples(writer, month + "/iv01.Dat", 3, 1.5f);
            platform::Transaction transaction(db);
            db.exec("Insert Into Log_Head (SeqNo) Values (17)");
            if (c.keptForRow) writer.prepare(17);
            platform::setFileStepWatcher([](platform::FileStep step, const QString&) {
                return step == platform::FileStep::Commit ? ENOSPC : 0;
            });
            EXPECT_THROW(writer.commitRow(transaction), rt::RuntimeError);
            platform::setFileStepWatcher({});
        }
        platform::Database::close(database);
        WaitForTrendWrites();
        EXPECT_EQ(filesIn(month), c.left);
        EXPECT_EQ(testsupport::readFile(month + "/iv09.Dat.9.ready"), "another row's");
    }
}
