// The keys of new rows: free Longs, whatever keys a table holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/database/Database.h"
#include "tests/platform/DatabaseFixture.h"

using platform::Database;

TEST_F(DatabaseFile, MaxSeqIsLargestPlusOne) {
    const Database db = Database::open(path());
    EXPECT_EQ(db.MaxSeq("Log_head"), 1);
    db.exec("Insert Into Log_head (SeqNo) Values (?)", {41});
    EXPECT_EQ(db.MaxSeq("Log_Head"), 42);
}

// Whatever keys a table holds (a damaged or hand-edited database), the key a new row takes is
// one of a Long that no row has: after the largest key below the end of a Long, or, when there
// is none past it, the lowest free one. No key is computed beyond its type.
TEST_F(DatabaseFile, TheNextKeyIsAFreeLongWhateverKeysAreStored) {
    const Database db = Database::open(path());
    const int64_t top = 2147483647;
    const struct {
        const char* what;
        std::vector<int64_t> keys;
        int32_t next;
    } cases[] = {
        {"none", {}, 1},
        {"the largest of a Long", {top}, 1},
        {"the largest of a Long and others", {3, 7, top}, 8},
        {"beyond a Long", {3, 4294967296LL}, 4},
        {"far beyond and far below a Long", {9223372036854775807LL, -4294967296LL}, 1},
        {"below 1 only", {-5, 0}, 1},
        {"every key up to the end of a Long taken", {1, 2, top - 2, top - 1, top}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("Delete From Log_head");
        for (const int64_t key : c.keys)
            db.exec("Insert Into Log_head (SeqNo) Values (?)", {key});
        EXPECT_EQ(db.MaxSeq("Log_head"), c.next);
    }
}

// The keys of the rows one store adds: each free, one after the other, past the keys taken on the
// way, and none beyond a Long.
TEST_F(DatabaseFile, ASequenceOfNewKeysSkipsTheKeysTaken) {
    const Database db = Database::open(path());
    const int32_t top = 2147483647;
    const struct {
        const char* what;
        std::vector<int64_t> keys;
        std::vector<int32_t> next;
    } cases[] = {
        {"none", {}, {1, 2, 3}},
        {"after the largest", {5, 9}, {10, 11, 12}},
        {"up to the end of a Long, then from the lowest free",
         {2, 4, top - 3, top},
         {top - 2, top - 1, 1, 3, 5, 6}},
        {"a Long's end taken, and keys beyond it", {top, 4294967296LL, 1, 2, 3}, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("Delete From Log_head");
        for (const int64_t key : c.keys)
            db.exec("Insert Into Log_head (SeqNo) Values (?)", {key});
        platform::NewKeys keys(db, "Log_head");
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.next.size(); ++i) {
            got.push_back(keys.next());
            // Each key is taken by its row before the next one is asked for.
            db.exec("Insert Into Log_head (SeqNo) Values (?)", {got.back()});
        }
        EXPECT_EQ(got, c.next);
    }
}
