// A large query's rows come to the caller a slice at a time, each slice read on the database
// thread and handed on where the rows were asked for: every row once, in the query's order,
// whatever the number of rows next to a slice's; a read the disk refuses part-way raises, so
// that the rows handed on before it are never taken for the whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/FileSteps.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseThread.h"
#include "tests/platform/DatabaseFixture.h"

using platform::Database;
using platform::FileStep;

namespace {

// The rows 1..count of Log_head, each named by its key (followed by `padding` dots), in one
// statement.
void fillRows(const Database& db, int count, int padding = 0) {
    db.exec("Delete From Log_head");
    db.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < ?) "
        "Insert Into Log_head (SeqNo, Names, Gas1Full) "
        "Select i, 'row ' || i || replace(hex(zeroblob(?)), '00', '.'), i * 0.5 From n",
        {count, padding});
}

QString nameOf(int key, int padding = 0) {
    return QStringLiteral("row %1").arg(key) + QString(padding, '.');
}

// A row as it was handed on: its key, its name and its number.
struct Row {
    int key;
    QString name;
    double full;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << "{" << row.key << ", " << row.name.left(20).toStdString() << ", " << row.full << "}";
}

Row rowOf(const platform::ResultSet& r, int row) {
    return {r.longValue(row, "SeqNo"), r.text(row, "Names"), r.doubleValue(row, "Gas1Full")};
}

const QString InOrder = "Select SeqNo, Names, Gas1Full From Log_head Order By SeqNo Desc";

}  // namespace

// Around the size of a slice and at several of them, every row reaches the caller once, whole
// and in the query's order; each slice is one wait of the window thread for the database
// thread, and the rows are handed on on the window thread, never on the database's.
TEST_F(DatabaseFile, ALargeQuerysRowsReachTheCallerWholeASliceAtATime) {
    constexpr int Slice = 512;
    const Database db = Database::open(path());
    for (const int count : {511, 512, 513, 1024, 1500}) {
        SCOPED_TRACE(count);
        fillRows(db, count);
        int waits = 0;
        platform::setWaitObserver([&waits](bool begins) { waits += begins ? 1 : 0; });
        std::vector<Row> rows;
        std::vector<int> waitOfRow;
        int offTheWindowThread = 0;
        db.forEachRow(InOrder, {}, false, [&](const platform::ResultSet& row) {
            ASSERT_EQ(row.rowCount(), 1);
            rows.push_back(rowOf(row, 0));
            waitOfRow.push_back(waits);
            if (QThread::currentThread() != QCoreApplication::instance()->thread() ||
                platform::IsDatabaseThread())
                ++offTheWindowThread;
        });
        platform::setWaitObserver({});

        std::vector<Row> expected;
        for (int key = count; key >= 1; --key)
            expected.push_back({key, nameOf(key), key * 0.5});
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t n = 0; n < rows.size(); ++n)
            ASSERT_EQ(rows[n], expected[n]) << "row " << n << ": key " << rows[n].key;
        EXPECT_EQ(offTheWindowThread, 0);
        // The rows handed on between two waits: whole slices, the rest in the last.
        std::vector<int> slices;
        for (size_t n = 0; n < waitOfRow.size(); ++n)
            if (n == 0 || waitOfRow[n] != waitOfRow[n - 1])
                slices.push_back(1);
            else
                ++slices.back();
        std::vector<int> expectedSlices(count / Slice, Slice);
        if (count % Slice != 0) expectedSlices.push_back(count % Slice);
        EXPECT_EQ(slices, expectedSlices);
    }
}

// A read of the database's file that the disk refuses once some rows were handed on ends the
// query with the database's error, row by row as in one piece: the rows handed on before it
// are the first ones, once each, and nothing tells the caller that they were all.
TEST_F(DatabaseFile, AReadRefusedPartWayRaisesAndTheRowsBeforeItAreNotTakenForTheWhole) {
    constexpr int Count = 1500, Padding = 200;  // many pages of the file
    const struct {
        const char* name;
        std::function<void(const Database&, std::atomic<bool>& refuse, std::vector<Row>&)> read;
        size_t handedOnFirst;  // the rows handed on before the refusal, at least
    } cases[] = {
        {"row by row",
         [](const Database& db, std::atomic<bool>& refuse, std::vector<Row>& rows) {
             db.forEachRow(InOrder, {}, false, [&](const platform::ResultSet& row) {
                 rows.push_back(rowOf(row, 0));
                 // The first slice is in: the next one meets the refusal.
                 refuse = true;
             });
         },
         512},
        {"in one piece",
         [](const Database& db, std::atomic<bool>& refuse, std::vector<Row>& rows) {
             int steps = 0;
             // The query's first reads go through, the ones after them are refused.
             platform::setFileStepDelay([&](FileStep step, const QString& at) {
                 if (step == FileStep::EngineRead && at.contains("QM73.mdb") && ++steps == 20)
                     refuse = true;
             });
             const auto undelayed = qScopeGuard([] { platform::setFileStepDelay({}); });
             const platform::ResultSet all = db.query(InOrder);
             for (int row = 0; row < all.rowCount(); ++row)
                 rows.push_back(rowOf(all, row));
         },
         0},
    };
    fillRows(Database::open(path()), Count, Padding);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing of the file in the engine's memory: each page is read as the rows come.
        Database::close(path());
        const Database db = Database::open(path());
        std::atomic<bool> refuse{false};
        std::atomic<int> refused{0};
        platform::setFileStepWatcher([&](FileStep step, const QString& at) {
            if (step != FileStep::EngineRead || !at.contains("QM73.mdb") || !refuse) return 0;
            ++refused;
            return EIO;
        });
        std::vector<Row> rows;
        int error = 0;
        try {
            c.read(db, refuse, rows);
        } catch (const platform::DatabaseError& e) {
            error = e.number();
            EXPECT_EQ(e.systemError(), EIO);
            EXPECT_EQ(e.path(), path());
        }
        platform::setFileStepWatcher({});
        EXPECT_GT(refused.load(), 0);
        EXPECT_EQ(error, rt::ErrDatabase);
        EXPECT_GE(rows.size(), c.handedOnFirst);
        ASSERT_LT(rows.size(), size_t(Count));
        for (size_t n = 0; n < rows.size(); ++n)
            ASSERT_EQ(rows[n],
                      (Row{int(Count - n), nameOf(int(Count - n), Padding), (Count - n) * 0.5}))
                << "row " << n;
    }
}
