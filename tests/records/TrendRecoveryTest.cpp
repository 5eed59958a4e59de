#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/StoredDamage.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendRecords.h"
#include "records/ClsAlarm.h"
#include "records/ClsInterval.h"
#include "records/TrendLines.h"
#include "records/TrendRecovery.h"
#include "tests/records/RecordFixture.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/Files.h"
#include "tests/support/KillPoints.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/SlowSteps.h"

namespace {

using Files = std::map<QString, QByteArray>;

class TrendRecoveryTest : public testsupport::RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        month = core::DataFolder + "/26/05";
        QDir().mkpath(month);
    }
    void head(int32_t seqNo, int types, const QString& name, int32_t count = 0) {
        db().exec(
            "Insert Into Log_Head (SeqNo, Names, FolderID, Types, Sampling, Dcount, Dates) "
            "Values (?,?,?,?,0,?,?)",
            {seqNo, name, QStringLiteral("05/26"), int32_t(types), count,
             rt::OleDate::DateSerial(2026, 5, 1)});
    }
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Files files() const {
        Files all;
        QDirIterator it(core::DataFolder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (testsupport::isDataFolderNote(path)) continue;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            all[QDir(month).relativeFilePath(path)] = f.readAll();
        }
        return all;
    }
    records::TrendRecovery recover() {
        return records::RecoverTrendFiles(core::DataFolder, folder.paths().database());
    }
    QString month;
};

}  // namespace

// What a store or a deletion cut short left is finished as the rows in the database tell: a
// kept file takes its place when its own row stands (the row of its number, naming that trend
// file), and goes when it does not; samples still being written always go.
TEST_F(TrendRecoveryTest, KeptFilesFollowTheirRows) {
    head(1, 1, "iv01");
    head(2, 2, "al02");
    head(3, 5, "Alarm Events");
    head(4, 1, "iv04");
    put("iv01.Dat", "stale");           // an orphan the stored samples replace
    put("iv01.Dat.1.ready", "stored");  // its row was committed
    put("iv09.Dat.9.ready", "never");   // its row was not
    put("al02.Dat.1.ready", "other");   // row 1 names another file
    put("x.Dat.3.ready", "events");     // row 3 has no trend file
    put("al02.Dat.2.deleted", "kept");  // its deletion was not committed
    put("iv05.Dat.5.deleted", "gone");  // its deletion was
    put("iv04.Dat", "own");             // a deletion not committed, and the file is back
    put("iv04.Dat.4.deleted", "older");
    put("iv06.Dat.part", "half");  // still being written
    const records::TrendRecovery done = recover();
    EXPECT_EQ(files(), (Files{{"iv01.Dat", "stored"}, {"al02.Dat", "kept"}, {"iv04.Dat", "own"}}));
    EXPECT_EQ(done.putInPlace, 1);
    EXPECT_EQ(done.putBack, 1);
    EXPECT_EQ(done.removed, 5);
    EXPECT_EQ(done.left, 0);
}

// A database that cannot tell whether the rows stand decides nothing: every kept file stays for
// a later start. Samples still being written go all the same.
TEST_F(TrendRecoveryTest, ADatabaseThatCannotTellLeavesEveryKeptFile) {
    const QString database = folder.paths().database();
    head(1, 1, "iv01");
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
    } cases[] = {
        {"missing",
         [&] {
             platform::Database::close(database);
             QFile::rename(database, database + ".away");
         },
         [&] { QFile::rename(database + ".away", database); }},
        {"not ours",
         [&] {
             platform::Database::close(database);
             QFile::rename(database, database + ".away");
             QFile f(database);
             f.open(QIODevice::WriteOnly);
             f.write("Serial No.,User ID\r\n");
         },
         [&] {
             QFile::remove(database);
             QFile::rename(database + ".away", database);
         }},
        {"not readable",
         [&] {
             platform::Database::close(database);
             QFile::setPermissions(database, QFile::WriteOwner);
         },
         [&] { QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("iv01.Dat.1.ready", "stored");
        put("iv09.Dat.9.ready", "never");
        put("iv06.Dat.part", "half");
        c.spoil();
        records::TrendRecovery done;
        {
            const testsupport::FilePermissionsEnforced asAUser;
            done = recover();
        }
        c.mend();
        EXPECT_EQ(files(), (Files{{"iv01.Dat.1.ready", "stored"}, {"iv09.Dat.9.ready", "never"}}));
        EXPECT_EQ(done.left, 2);
        platform::Database::close(database);
    }
    // Locked by another program for longer than a statement waits.
    {
        testsupport::OtherConnection other(database);
        ASSERT_TRUE(other.holdWhole());
        EXPECT_EQ(recover().left, 2);
        other.release();
    }
    EXPECT_EQ(files(), (Files{{"iv01.Dat.1.ready", "stored"}, {"iv09.Dat.9.ready", "never"}}));
    // A later start that can tell finishes the work.
    EXPECT_EQ(recover().putInPlace, 1);
    EXPECT_EQ(files(), (Files{{"iv01.Dat", "stored"}}));
}

// A start that leaves nothing kept aside notes it in the data folder, on the disk; the next
// start then looks through no folder, however many trend files they hold. The note goes, on
// the disk, before anything is kept aside again.
TEST_F(TrendRecoveryTest, AStartThatLeavesNothingKeptAsideSparesTheNextTheLook) {
    const QString data = core::DataFolder;
    put("iv06.Dat.part", "half");
    recover();
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(core::NothingKeptAside(data));
    // Nothing of this program's is kept aside behind the note: the next start does not look.
    put("iv07.Dat.part", "half");
    recover();
    EXPECT_EQ(files(), (Files{{"iv07.Dat.part", "half"}}));
    // Once the note is gone, the next start looks again, and notes it again.
    core::ForgetNothingKeptAside(data);
    EXPECT_FALSE(core::NothingKeptAside(data));
    recover();
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(core::NothingKeptAside(data));
}

// Looking through a data folder of many years' files lets the window go on: the leftovers are
// found and removed off the window thread.
TEST_F(TrendRecoveryTest, TheLookThroughTheDataFolderLetsTheWindowRun) {
    put("iv06.Dat.part", "half");
    testsupport::SlowSteps slow(platform::FileStep::Remove, QStringLiteral(".Dat.part"), 300);
    recover();
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(slow.steps(), 1);
    EXPECT_EQ(slow.onWindowThread(), 0);
    EXPECT_EQ(slow.windowHeld(), 0);
}

// A start that leaves something behind, or could not look everywhere, writes no note: the next
// start looks again and finishes the work.
TEST_F(TrendRecoveryTest, AStartThatCouldNotFinishOrLookEverywhereWritesNoNote) {
    const QString data = core::DataFolder;
    const QString database = folder.paths().database();
    head(1, 1, "iv01");
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
        Files left;  // what the spoilt start leaves
    } cases[] = {
        {"the database cannot tell",
         [&] {
             platform::Database::close(database);
             QFile::rename(database, database + ".away");
         },
         [&] { QFile::rename(database + ".away", database); },
         Files{{"iv01.Dat.1.ready", "stored"}}},
        {"a month folder cannot be read",
         [&] { QFile::setPermissions(month, QFile::WriteOwner | QFile::ExeOwner); },
         [&] {
             QFile::setPermissions(month, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         Files{{"iv01.Dat.1.ready", "stored"}}},
        {"a temporary file cannot be removed",
         [&] { QFile::setPermissions(month, QFile::ReadOwner | QFile::ExeOwner); },
         [&] {
             QFile::setPermissions(month, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         Files{{"iv01.Dat.1.ready", "stored"}, {"iv06.Dat.part", "half"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("iv01.Dat.1.ready", "stored");
        put("iv06.Dat.part", "half");
        c.spoil();
        {
            const testsupport::FilePermissionsEnforced asAUser;
            recover();
        }
        c.mend();
        EXPECT_FALSE(core::NothingKeptAside(data));
        if (c.left.size() > 1) {
            EXPECT_EQ(files(), c.left);
        }
        EXPECT_EQ(recover().putInPlace, 1);
        EXPECT_EQ(files(), (Files{{"iv01.Dat", "stored"}}));
        EXPECT_TRUE(core::NothingKeptAside(data));
        QFile::remove(month + "/iv01.Dat");
        core::ForgetNothingKeptAside(data);
        platform::Database::close(database);
    }
}

// A stored trend whose file is missing or holds fewer samples than its row counts is told,
// naming the download and the file; one that counts none, or whose file holds them all, is not.
TEST_F(TrendRecoveryTest, AStoredTrendWhoseFileIsMissingOrShortIsTold) {
    // Records of sound samples, as a download writes them.
    const auto samples = [](int records) {
        QByteArray bytes;
        for (int r = 0; r < records; ++r) {
            QByteArray record(core::TrendRecordSize, '\0');
            const double time = rt::OleDate::DateSerial(2026, 5, 1).addSeconds(r * 60).value();
            qToLittleEndian(time, record.data());
            for (int g = 0; g < 5; ++g)
                qToLittleEndian(1.5f, record.data() + 8 + 4 * g);
            bytes += record;
        }
        return bytes;
    };
    const struct {
        const char* what;
        int types;
        int32_t count;
        int events;
        std::optional<int> records;  // none: no file
        bool told;
    } cases[] = {
        {"interval, no file", 1, 12, 2, std::nullopt, true},
        {"interval, short", 1, 12, 2, 9, true},
        {"interval, whole", 1, 12, 2, 10, false},
        {"interval, longer", 1, 12, 2, 11, false},
        {"interval that counts only its events", 1, 2, 2, std::nullopt, false},
        {"interval that counts none", 1, 0, 0, std::nullopt, false},
        {"alarm, no file", 2, 720, 0, std::nullopt, true},
        {"alarm, empty file", 2, 720, 0, 0, true},
        {"alarm, some samples", 2, 720, 0, 3, false},
        {"alarm that counts none", 2, 0, 0, std::nullopt, false},
    };
    int32_t seqNo = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++seqNo;
        const QString name = QStringLiteral("t%1").arg(seqNo);
        head(seqNo, c.types, name, c.count);
        for (int e = 0; e < c.events; ++e)
            db().exec(
                "Insert Into Interval_Event (SeqNo, RelNo, Datetimes, BaseDate) Values (?,?,?,?)",
                {db().MaxSeq("Interval_Event"), seqNo,
                 rt::OleDate::DateSerial(2026, 5, 1).addSeconds(60 * e),
                 rt::OleDate::DateSerial(2026, 5, 1)});
        if (c.records) put(name + ".Dat", samples(*c.records));
        core::DamageFindings findings;
        if (c.types == 1) {
            records::clsInterval r;
            r.setSeqNo(seqNo);
            r.ReLoad();
        } else {
            records::clsAlarm r;
            r.setSeqNo(seqNo);
            r.ReLoad();
        }
        const QString told = findings.take();
        EXPECT_EQ(told.isEmpty(), !c.told) << told.toStdString();
        if (c.told) {
            EXPECT_EQ(told, QStringLiteral("The trend file Data/26/05/%1.Dat of \"%1\" is missing "
                                           "or cut short: not all of its samples can be shown. "
                                           "Download the same record from the instrument again "
                                           "to restore it.")
                                .arg(name));
        }
    }
}

// ---- kills and power cuts ----------------------------------------------------------------------

namespace {

// A start that finds, each in a month folder of its own, the samples of a stored row kept aside
// (26/05), the file of a deleted download (26/04) and a temporary file (26/03).
class StartStatesTest : public TrendRecoveryTest {
  protected:
    void SetUp() override {
        TrendRecoveryTest::SetUp();
        head(1, 1, "iv01");
        put("iv01.Dat.1.ready", "stored");
        for (const char* other : {"/26/04", "/26/03"})
            QDir().mkpath(core::DataFolder + other);
        testsupport::writeFile(core::DataFolder + "/26/04/iv02.Dat.2.deleted", "gone");
        testsupport::writeFile(core::DataFolder + "/26/03/iv03.Dat.part", "half");
    }
    // What every start leaves once it is finished: the stored row's trend file in place, whole,
    // the deleted download's file gone, no temporary file.
    static Files finished() { return {{"26/05/iv01.Dat", "stored"}}; }
    static Files filesIn(const QString& data) {
        Files all;
        QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!testsupport::isDataFolderNote(path))
                all[QDir(data).relativeFilePath(path)] = testsupport::readFile(path);
        }
        return all;
    }
    static bool noted(const QString& data) {
        return QFileInfo(data + "/" + core::NothingKeptAsideNote).isFile();
    }
    // Each state a kill or a power cut left while `kills` watched, as a further start finds it:
    // a state whose note says nothing is left holds nothing to finish, and the further start
    // finishes the rest and notes it.
    static void expectEveryStateFinished(const testsupport::KillPoints& kills) {
        EXPECT_EQ(kills.syncsOnWindowThread(), 0);
        std::vector<std::pair<QString, std::string>> states;
        for (const testsupport::KillPoints::Point& point : kills.points())
            for (const QString& state : point.states())
                states.emplace_back(state, QStringLiteral("%1 before step %2 on %3")
                                               .arg(state == point.copy ? "a kill" : "a power cut")
                                               .arg(int(point.step))
                                               .arg(point.path)
                                               .toStdString());
        for (const QString& state : kills.endStates())
            states.emplace_back(state, "a power cut after the last step");
        ASSERT_GT(states.size(), kills.endStates().size());
        for (const auto& [state, what] : states) {
            SCOPED_TRACE(what);
            const QString data = state + "/Data";
            if (noted(data)) {
                EXPECT_EQ(filesIn(data), finished()) << "noted with work left";
            }
            records::RecoverTrendFiles(data, state + "/QM73.mdb");
            platform::Database::close(state + "/QM73.mdb");
            EXPECT_EQ(filesIn(data), finished());
            EXPECT_TRUE(noted(data));
        }
    }
};

}  // namespace

// A start killed or cut off by a power cut at any step of its work (each removal and rename,
// each folder's sync, the note's write and syncs) leaves what a further start finishes; the note
// never stands on the disk beside work left to finish.
TEST_F(StartStatesTest, AStartKilledAnywhereLeavesWhatTheNextFinishes) {
    testsupport::KillPoints kills(folder.path());
    const records::TrendRecovery done = recover();
    kills.stop();
    EXPECT_EQ(done.putInPlace, 1);
    EXPECT_EQ(done.removed, 1);
    EXPECT_EQ(filesIn(core::DataFolder), finished());
    EXPECT_TRUE(noted(core::DataFolder));
    expectEveryStateFinished(kills);
}

// A start refused a step (the rename of kept samples, a removal, a folder's sync as it is looked
// through or after a change in it) writes no note; the next start looks again and finishes the
// work, on the disk: a power cut after it loses nothing of what the first start did without
// its sync.
TEST_F(StartStatesTest, AStartRefusedAStepWritesNoNoteAndTheNextFinishes) {
    using platform::FileStep;
    const QString data = core::DataFolder;
    const QString ready = data + "/26/05/iv01.Dat.1.ready",
                  deleted = data + "/26/04/iv02.Dat.2.deleted",
                  part = data + "/26/03/iv03.Dat.part";
    // The refusal holds while `file` is there (`there`) or once it is gone.
    const struct {
        const char* what;
        FileStep step;
        QString path;
        int error;
        QString file;
        bool there;
    } cases[] = {
        {"the stored row's samples cannot take its name", FileStep::Rename, ready, EACCES, ready,
         true},
        {"the deleted download's file cannot be removed", FileStep::Remove, deleted, EACCES,
         deleted, true},
        {"the temporary file cannot be removed", FileStep::Remove, part, EACCES, part, true},
        {"a folder looked through cannot be synced", FileStep::SyncFolder, data + "/26/05", EIO,
         ready, true},
        {"the folder of the samples put in place cannot be synced", FileStep::SyncFolder,
         data + "/26/05", EIO, ready, false},
        {"the folder of the deleted download's file cannot be synced", FileStep::SyncFolder,
         data + "/26/04", EIO, deleted, false},
        {"the folder of the temporary file cannot be synced", FileStep::SyncFolder, data + "/26/03",
         EIO, part, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The kept files as the fixture made them, on the disk.
        for (const auto& [name, bytes] : filesIn(data))
            QFile::remove(data + "/" + name);
        QFile::remove(data + "/" + core::NothingKeptAsideNote);
        testsupport::writeFile(ready, "stored");
        testsupport::writeFile(deleted, "gone");
        testsupport::writeFile(part, "half");
        bool refusing = true;
        int refusals = 0;
        testsupport::KillPoints kills(folder.path(), [&](FileStep step, const QString& path) {
            const bool refused = refusing && step == c.step && path == c.path &&
                                 QFileInfo::exists(c.file) == c.there;
            refusals += refused ? 1 : 0;
            return refused ? c.error : 0;
        });
        recover();
        EXPECT_EQ(refusals, 1);
        EXPECT_FALSE(noted(data));
        refusing = false;
        recover();
        kills.stop();
        EXPECT_EQ(filesIn(data), finished());
        EXPECT_TRUE(noted(data));
        expectEveryStateFinished(kills);
    }
}
