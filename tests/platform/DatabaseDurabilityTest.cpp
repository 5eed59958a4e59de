// A COMMIT counts as stored only once the disk was asked to keep it: these tests watch the
// system's own syncs (RealSyncs), not only what the file-step seam was told, in the engine's
// write-ahead logging and in the rollback journal it keeps when the log cannot be set.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <vector>

#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/RealSyncs.h"
#include "tests/support/TempProgramFolder.h"

using platform::Database;
using platform::FileStep;
using platform::Transaction;

namespace {

// A path as the system names it (links resolved), as long as something stands there.
QString systemPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

enum class Journal { Log, Rollback };

const char* nameOf(Journal journal) {
    return journal == Journal::Log ? "write-ahead log" : "rollback journal";
}

class DatabaseDurability : public ::testing::Test {
  protected:
    void SetUp() override {
        const Database db = Database::create(path());
        db.exec(
            "Create Table Log_head (SeqNo Integer CONSTRAINT SeqNoKey PRIMARY KEY, Names "
            "Varchar(40))");
        Database::close(path());
    }
    void TearDown() override {
        platform::setFileStepWatcher({});
        Database::close(path());
    }
    QString path() const { return folder.paths().database(); }
    QString file(const char* suffix = "") const { return systemPath(path()) + suffix; }
    QString folderPath() const { return systemPath(folder.path()); }

    // The file opened anew, as a start opens it (its log begins empty): in write-ahead logging,
    // or keeping its rollback journal when another program held it at the open.
    Database openIn(Journal journal) {
        if (journal == Journal::Log) {
            Database::close(path());
            return Database::open(path());
        }
        return testsupport::OpenKeepingTheJournal(path());
    }
    // The rows stored, as the next start finds them.
    int storedRows() {
        Database::close(path());
        return Database::open(path()).query("Select Count(*) As n From Log_head").longValue(0, "n");
    }

    testsupport::TempProgramFolder folder;
};

// The seam's steps, each with the number of the system's syncs made until then, so that a sync
// the seam was told of can be matched with the system's own after it.
class SeamAndDisk {
  public:
    explicit SeamAndDisk(std::function<int(FileStep, const QString&)> refuse = {}) {
        platform::setFileStepWatcher([this, refuse](FileStep step, const QString& path) {
            told_.push_back({step, systemPath(path), int(disk.paths().size())});
            return refuse ? refuse(step, path) : 0;
        });
    }
    ~SeamAndDisk() { platform::setFileStepWatcher({}); }
    SeamAndDisk(const SeamAndDisk&) = delete;
    SeamAndDisk& operator=(const SeamAndDisk&) = delete;

    // The syncs the seam was told of that the system did not make after it: each needs one of
    // its own.
    QStringList notOnTheDisk() const {
        const QStringList synced = disk.paths();
        std::vector<bool> matched(size_t(synced.size()), false);
        QStringList missing;
        for (const Told& t : told_) {
            if (t.step != FileStep::SyncFile && t.step != FileStep::SyncFolder) continue;
            int found = t.syncedBefore;
            while (found < synced.size() && (matched[size_t(found)] || synced[found] != t.path))
                ++found;
            if (found < synced.size())
                matched[size_t(found)] = true;
            else
                missing << t.path;
        }
        return missing;
    }
    // The system's syncs of `path` after the seam's first `step` of `of` (none when the seam saw
    // no such step).
    int syncsAfter(FileStep step, const QString& of, const QString& path) const {
        for (const Told& t : told_)
            if (t.step == step && t.path == of)
                return int(disk.paths().mid(t.syncedBefore).count(path));
        return 0;
    }
    bool saw(FileStep step, const QString& of) const {
        for (const Told& t : told_)
            if (t.step == step && t.path == of) return true;
        return false;
    }
    QString record() const { return disk.paths().join('\n'); }

    testsupport::RealSyncs disk;

  private:
    struct Told {
        FileStep step;
        QString path;
        int syncedBefore;
    };
    std::vector<Told> told_;
};

// A store of one row, committed as the program commits: in a transaction, or as a statement
// alone (which is made a transaction of its own).
struct Store {
    const char* name;
    std::function<void(const Database&, int seqNo)> run;
};

const Store stores[] = {
    {"in a transaction",
     [](const Database& db, int seqNo) {
         Transaction t(db);
         db.exec("Insert Into Log_head (SeqNo, Names) Values (?, 'a')", {seqNo});
         t.commit();
     }},
    {"a statement alone",
     [](const Database& db, int seqNo) {
         db.exec("Insert Into Log_head (SeqNo, Names) Values (?, 'a')", {seqNo});
     }},
};

}  // namespace

// Every sync the seam is told of reaches the system after it, and each COMMIT is on the disk
// when it returns: in the log, through the system's sync of the log; with the rollback journal,
// through the sync of the folder after the journal's removal, which is the COMMIT point there.
// The first COMMIT of a fresh log (or journal) syncs its folder too.
TEST_F(DatabaseDurability, EveryCommitReachesTheDiskThroughTheSystemsOwnSyncs) {
    for (const Journal journal : {Journal::Log, Journal::Rollback})
        for (const Store& store : stores) {
            SCOPED_TRACE(std::string(nameOf(journal)) + ", " + store.name);
            openIn(journal).exec("Delete From Log_head");
            const Database db = openIn(journal);
            for (int seqNo = 1; seqNo <= 2; ++seqNo) {
                SCOPED_TRACE(seqNo == 1 ? "the first COMMIT" : "the next COMMIT");
                SeamAndDisk watched;
                store.run(db, seqNo);
                EXPECT_EQ(watched.notOnTheDisk(), QStringList()) << watched.record().toStdString();
                if (journal == Journal::Log) {
                    EXPECT_GE(watched.disk.count(file("-wal")), 1)
                        << watched.record().toStdString();
                } else {
                    EXPECT_TRUE(watched.saw(FileStep::Remove, file("-journal")));
                    EXPECT_GE(watched.syncsAfter(FileStep::Remove, file("-journal"), folderPath()),
                              1)
                        << watched.record().toStdString();
                }
            }
            EXPECT_EQ(storedRows(), 2);
        }
}

// A sync refused, by the seam or by the system, fails the COMMIT: nothing is told stored, no row
// is there, and the next store goes through. Only the folder's sync after the journal's removal
// comes when the engine's COMMIT point has passed: the row may stay, but it is not told stored.
TEST_F(DatabaseDurability, ARefusedSyncFailsTheCommit) {
    const struct {
        const char* what;
        Journal journal;
        const char* suffix;  // the file whose first sync is refused; nullptr: the folder's
        bool afterRemoval;   // the folder's sync after the journal's removal
    } cases[] = {
        {"the log", Journal::Log, "-wal", false},
        {"the folder at the log's first sync", Journal::Log, nullptr, false},
        {"the journal", Journal::Rollback, "-journal", false},
        {"the folder at the journal's first sync", Journal::Rollback, nullptr, false},
        {"the database", Journal::Rollback, "", false},
        {"the folder after the journal's removal", Journal::Rollback, nullptr, true},
    };
    for (const bool bySeam : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (bySeam ? ", refused by the seam" : ", by the system"));
            openIn(c.journal).exec("Delete From Log_head");
            const Database db = openIn(c.journal);
            const QString refused = c.suffix ? file(c.suffix) : folderPath();
            int refusals = 0;
            bool removed = false;
            const auto refuse = [&](const QString& path) {
                if (refusals > 0 || path != refused || (c.afterRemoval && !removed)) return 0;
                ++refusals;
                return EIO;
            };
            {
                SeamAndDisk watched([&](FileStep step, const QString& path) {
                    removed = removed || (step == FileStep::Remove && path == file("-journal"));
                    const bool sync = step == FileStep::SyncFile || step == FileStep::SyncFolder;
                    return bySeam && sync ? refuse(systemPath(path)) : 0;
                });
                if (!bySeam) watched.disk.setBeforeSync(refuse);
                bool told = false;
                try {
                    Transaction t(db);
                    db.exec("Insert Into Log_head (SeqNo, Names) Values (1, 'a')");
                    t.commit();
                    told = true;
                } catch (const platform::DatabaseError& e) {
                    EXPECT_EQ(e.path(), QFileInfo(path()).absoluteFilePath());
                }
                EXPECT_EQ(refusals, 1);
                EXPECT_FALSE(told) << "a COMMIT told stored whose sync was refused";
                // Past the journal's removal, the engine's COMMIT point, the row may stay.
                if (!c.afterRemoval) {
                    EXPECT_EQ(db.query("Select Count(*) As n From Log_head").longValue(0, "n"), 0);
                }
                stores[0].run(db, 2);
            }
            const platform::ResultSet rows =
                Database::open(path()).query("Select SeqNo From Log_head Order By SeqNo Desc");
            if (!c.afterRemoval) {
                EXPECT_EQ(rows.rowCount(), 1);
            }
            EXPECT_EQ(rows.longValue(0, "SeqNo"), 2) << "the next store";
        }
}

// The engine copies a long log into the file once it holds about 1000 pages, while the program
// runs: the file holds what was stored, synced, before the connection closes, and the log starts
// again from its beginning rather than growing as long as the program runs.
TEST_F(DatabaseDurability, ALongLogIsFoldedIntoTheFileWhileTheConnectionIsOpen) {
    const Database db = openIn(Journal::Log);
    const int pageSize = db.query("PRAGMA page_size").longValue(0, "page_size");
    ASSERT_GT(pageSize, 0);
    testsupport::RealSyncs syncs;
    // Each row fills most of a page: 250 pages and more in each COMMIT, 2000 in all.
    constexpr int Commits = 8, RowsEach = 250;
    for (int i = 0; i < Commits; ++i) {
        Transaction t(db);
        db.exec(
            "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < ?) "
            "Insert Into Log_head (SeqNo, Names) Select ? + i, zeroblob(?) From n",
            {RowsEach, i * RowsEach, pageSize * 3 / 4});
        t.commit();
    }
    EXPECT_GE(QFileInfo(path()).size(), qint64(1000) * pageSize) << "nothing folded into the file";
    EXPECT_GE(syncs.count(file()), 1) << "the file was never synced";
    EXPECT_LT(QFileInfo(path() + "-wal").size(), qint64(Commits * RowsEach) * pageSize)
        << "the log grew with every COMMIT";
    EXPECT_EQ(db.query("Select Count(*) As n From Log_head").longValue(0, "n"), Commits * RowsEach);
}
