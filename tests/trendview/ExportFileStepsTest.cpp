// An export's file is made, written, put in place and, when it was not, removed off the window
// thread: a disk that hangs never freezes the window at the export's start or end.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

#include "platform/FileSteps.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SlowSteps.h"
#include "trendview/ExportFile.h"

using platform::FileStep;

namespace {

using Export = std::function<bool(platform::Dialogs&, const QString& path)>;

bool text(platform::Dialogs& dialogs, const QString& path) {
    return trendview::WriteExportFile(dialogs, path, [](trendview::LineSink& sink) {
        for (int i = 0; i < 100; ++i)
            sink.write(QStringLiteral("%1,2024/05/31 10:00:00,1.5\r\n").arg(i));
    });
}

bool picture(platform::Dialogs& dialogs, const QString& path) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    return trendview::WriteBitmapFile(dialogs, path, image);
}

}  // namespace

// On a disk where every step of the export's files lasts until the window's event loop has
// gone round, each is taken off the window thread with the window's events going on, whether
// the export is whole or refused: the removal of what a killed export left, the making of the
// temporary file, its writes, its sync and rename, and the removal of a temporary file that
// was not put in place.
TEST(ExportFileSteps, EveryStepOfAnExportsFilesIsTakenOffTheWindowThread) {
    using namespace testsupport::temporarysteps;
    const struct {
        const char* name;
        Export write;
        std::optional<FileStep> refused;  // by the disk
        std::vector<FileStep> steps;      // in order, a run of writes as one
    } cases[] = {
        {"text whole", text, {}, replacing(placed)},
        {"text not written", text, S::Write, replacing(removed)},
        {"picture whole", picture, {}, replacing(placed)},
        {"picture not renamed", picture, S::Rename, replacing(notRenamed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.csv"));
        testsupport::writeFile(file, "old");
        // What an export killed before left.
        testsupport::writeFile(file + ".~QM73-Killed", "old");
        testsupport::ScriptedDialogs dialogs;
        const testsupport::SlowSteps slow(
            [&](FileStep, const QString& path) { return path.startsWith(dir.path()); }, 400,
            c.refused);
        const bool written = c.write(dialogs, file);
        EXPECT_EQ(slow.kinds(), c.steps);
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
        EXPECT_EQ(written, !c.refused);
        EXPECT_EQ(dialogs.messages.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(testsupport::readFile(file) == "old", c.refused.has_value());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.csv"}));
    }
}
