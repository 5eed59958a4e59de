// The end of a run writes the data folder's note that nothing is kept aside there again only
// once what left its month folders is on the disk: a kill or a power cut at any step of it
// never leaves the note beside a file kept aside, which the next start would then not look for.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/trendstore/NothingKeptAside.h"
#include "tests/mainwindow/KillStates.h"

using namespace killstates;

// A download whose last rename is not yet on the disk (the month folder's sync refused) leaves
// the samples kept aside on the disk for their row; the end renews the note only after it has
// synced that month folder. Killed or cut off by a power cut at any step of the end, the next
// start finds the row with its whole trend file.
TEST(KillPoints, TheEndRenewsTheNoteOnlyOnceTheRenamesAreOnTheDisk) {
    DownloadWindow w;
    const QString data = w.rig.folder.paths().dataFolder();
    ASSERT_TRUE(core::NothingKeptAside(data));
    const Trends before = w.trends();
    bool putInPlace = false;
    KillPoints kills(w.folder(), [&putInPlace](FileStep step, const QString& path) {
        // The sync that keeps a rename of samples into place is refused.
        if (step == FileStep::Rename && path.endsWith(".ready")) putInPlace = true;
        if (step != FileStep::SyncFolder || !putInPlace) return 0;
        putInPlace = false;
        return EIO;
    });
    w.click(2);
    EXPECT_TRUE(w.statusTexts().contains("QM-73 Interval Trend Download Failed."));
    EXPECT_FALSE(core::NothingKeptAside(data));
    w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
    w.window->close();
    kills.stop();
    EXPECT_TRUE(core::NothingKeptAside(data));
    const Trends after = w.trends();
    EXPECT_FALSE(after.rows.empty());
    expectEveryStateRecoverable(kills, before, after);
}
