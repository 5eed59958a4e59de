// The note that nothing is kept aside in the data folder stands only while it is true on the
// disk: a store removes it itself before it keeps a file for its row, and the end writes it
// again only where this process saw it stand, and only once what left the month folders is on
// the disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendRecords.h"
#include "core/trendstore/TrendWriteThread.h"
#include "core/trendstore/TrendWriter.h"
#include "platform/FileSteps.h"
#include "runtime/RuntimeError.h"
#include "tests/core/TrendTestFolder.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;
using platform::FileStep;
using trendtest::touch;

namespace {

using Steps = std::vector<std::pair<FileStep, QString>>;

// The steps of a piece of work, in their order.
Steps stepsOf(const std::function<void()>& work) {
    Steps steps;
    platform::setFileStepWatcher([&steps](FileStep step, const QString& path) {
        steps.emplace_back(step, path);
        return 0;
    });
    work();
    platform::setFileStepWatcher({});
    return steps;
}

// A trend file stored for the row `seqNo`: kept aside for it, then put in place.
void storeTrend(const QString& path, int64_t seqNo) {
    TrendWriter writer;
    PutRecordTail(1, writer.open(path), {1, 2});
    writer.prepare(seqNo);
    writer.commit();
}

// A program folder with a month folder, its folders above already known on the disk after a
// first store; `noteStood`: the note stood there, never looked at.
struct DataFolder {
    testsupport::TempProgramFolder folder;
    const QString data = QDir::cleanPath(folder.path() + "/Data");
    const QString month = data + "/26/05";
    const QString note = data + "/" + NothingKeptAsideNote;
    explicit DataFolder(bool noteStood = false) {
        QDir().mkpath(month);
        if (noteStood) touch(note, "");
        storeTrend(month + "/iv00.Dat", 1);
    }
};

}  // namespace

// A download whose own removal of the note was refused (the note left standing, or its removal
// not yet on the disk) still stores: the store removes the note itself, and syncs its folder,
// before its samples are kept aside for their row.
TEST(NothingKeptAside, AStoreRemovesTheNoteItselfWhenTheDownloadCouldNot) {
    const struct {
        const char* what;
        FileStep refused;
    } cases[] = {{"the removal refused", FileStep::Remove},
                 {"its sync refused", FileStep::SyncFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolder f;
        NoteNothingKeptAside(f.data);
        platform::setFileStepWatcher(
            [&c](FileStep step, const QString&) { return step == c.refused ? EACCES : 0; });
        EXPECT_THROW(ForgetNothingKeptAside(f.data), rt::RuntimeError);
        platform::setFileStepWatcher({});

        const QString trend = f.month + "/iv01.Dat";
        TrendWriter writer;
        PutRecordTail(1, writer.open(trend), {1, 2});
        const Steps steps = stepsOf([&] { writer.prepare(2); });
        EXPECT_FALSE(QFileInfo::exists(f.note));
        const auto at = [&steps](FileStep step, const QString& path) {
            return std::find(steps.begin(), steps.end(), std::make_pair(step, path)) -
                   steps.begin();
        };
        const auto kept = at(FileStep::Rename, TrendTempPath(trend));
        ASSERT_LT(kept, std::ssize(steps));
        EXPECT_LT(at(FileStep::Remove, f.note), kept);
        EXPECT_LT(at(FileStep::SyncFolder, f.data), kept);
        writer.commit();
    }
}

// The end writes the note again only for a data folder where this process saw it stand and
// removed it, when the month folders it kept files aside in hold none any more; and only after
// those folders are synced, so that a power cut never leaves the note beside what the renames
// left there.
TEST(NothingKeptAside, TheEndRenewsTheNoteOnlyWhereItWasSeenAndAfterTheMonthIsSynced) {
    const struct {
        const char* what;
        bool seen;     // the note stood and this process looked at it
        bool planted;  // the note stood, unseen
        bool left;     // a file stays kept aside in the month folder
        bool renewed;
    } cases[] = {
        {"seen, removed by a store, nothing left", true, false, false, true},
        {"never there", false, false, false, false},
        {"there and never looked at", false, true, false, false},
        {"seen, a file still kept aside", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolder f(c.planted);
        if (c.seen) {
            NoteNothingKeptAside(f.data);
            EXPECT_TRUE(NothingKeptAside(f.data));
        }
        storeTrend(f.month + "/iv01.Dat", 2);
        EXPECT_FALSE(QFileInfo::exists(f.note));
        if (c.left) touch(f.month + "/iv02.Dat.3.ready");
        bool renewed = false;
        const Steps steps = stepsOf([&] { renewed = RenewNothingKeptAside(f.data); });
        EXPECT_EQ(renewed, c.renewed);
        EXPECT_EQ(QFileInfo::exists(f.note), c.renewed);
        const Steps expected = c.renewed ? Steps{{FileStep::SyncFolder, f.month},
                                                 {FileStep::Create, f.note},
                                                 {FileStep::SyncFile, f.note},
                                                 {FileStep::SyncFolder, f.data}}
                                         : Steps{};
        EXPECT_EQ(steps, expected);
    }
}
