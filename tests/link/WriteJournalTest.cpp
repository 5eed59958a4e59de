#include <gtest/gtest.h>

#include "link/WriteJournal.h"

// The journal of the requests that changed the instrument, and the list a command cut short
// tells of them.

using comm::WriteJournal;
using comm::WrittenNames;

namespace {

// Sends each request of `bodies`, acknowledged unless it is named in `unanswered`.
void run(WriteJournal& journal, const QStringList& bodies, const QStringList& unanswered = {}) {
    for (const QString& body : bodies) {
        journal.sent(body);
        journal.answered(!unanswered.contains(body));
    }
}

}  // namespace

TEST(WriteJournal, ACommandNamesWhatItSentSinceItBeganInOrder) {
    const struct {
        const char* name;
        QStringList before, bodies, unanswered;
        QString names;
    } cases[] = {
        {"one write", {}, {"XC,W,"}, {}, "the erase"},
        {"two", {}, {"XZ,W,AB", "IN,W,SN1"}, {}, "the user ID and the serial number"},
        {"three, after another command's",
         {"HC,W,240101000000"},
         {"XZ,W,AB", "IN,W,SN1", "DW,W,"},
         {},
         "the user ID, the serial number and the order to keep the new settings"},
        // A poll sent again and again is named once.
        {"an erase and its polls",
         {},
         {"XC,W,", "XC,C,", "XC,C,", "XC,C,"},
         {},
         "the erase and the polls for the erase's end"},
        {"the last one not acknowledged",
         {},
         {"XZ,W,AB", "IN,W,SN1"},
         {"IN,W,SN1"},
         "the user ID and the serial number (sent; whether it arrived is not known)"},
        {"a request without a name", {}, {"QQ,W,1"}, {}, "QQ,W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteJournal journal;
        run(journal, c.before);
        const int64_t from = journal.next();
        run(journal, c.bodies, c.unanswered);
        EXPECT_EQ(WrittenNames(journal.since(from)), c.names);
        EXPECT_EQ(journal.next(), from + c.bodies.size());
    }
}

// Polls of one kind merge, but a command reads only its own sends of them.
TEST(WriteJournal, ThePollsOfAnEarlierCommandAreNotThisOnes) {
    WriteJournal journal;
    run(journal, {"XC,W,", "XC,C,", "XC,C,"});
    const int64_t from = journal.next();
    run(journal, {"XC,C,"});
    const auto since = journal.since(from);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].key, "XC,C");
    EXPECT_EQ(since[0].count, 1);
    EXPECT_EQ(journal.since(journal.next()).size(), 0u);
}

// Only the latest entries are kept, however long the program runs.
TEST(WriteJournal, KeepsABoundedNumberOfEntries) {
    WriteJournal journal;
    for (int i = 0; i < 10000; ++i)
        run(journal, {i % 2 ? "XZ,W,A" : "IN,W,B"});
    EXPECT_EQ(journal.since(0).size(), WriteJournal::Kept);
    EXPECT_EQ(journal.since(journal.next() - 2).size(), 2u);
}
