// A failure met on a disk with next to no room left is a full disk when nothing else tells its
// cause: the system fails a write there as often without a number of its own (none, or one that
// names no cause) as with the number of a full disk, and the user, told "the disk is full",
// makes room; told that the system refused, the user would look for a refusal that is not
// there. A failure whose number tells its cause keeps it wherever it is met.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <sqlite3.h>

#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/database/Database.h"

using platform::Cause;

namespace {

const QString Where = "/data/QM73/QM73.mdb";

std::shared_ptr<std::exception> fileStep(int systemError) {
    return std::make_shared<platform::FileStepError>("The file cannot be written", systemError);
}
std::shared_ptr<std::exception> engine(platform::DatabaseError::Kind kind, int code,
                                       int systemError = 0) {
    return std::make_shared<platform::DatabaseError>(kind, "Database error", Where, "engine", code,
                                                     systemError);
}

}  // namespace

TEST(Causes, AFailureWithoutATellingNumberOnADiskWithNextToNoRoomIsAFullDisk) {
    using Kind = platform::DatabaseError::Kind;
    const struct {
        const char* name;
        std::shared_ptr<std::exception> error;
        Cause own;  // where the disk has room, or its room is not known
        bool kept;  // its number tells a cause that a full disk does not change
    } errors[] = {
        {"a file step failed without a number", fileStep(0), Cause::Other, false},
        {"a file step failed with a number of no cause", fileStep(EINVAL), Cause::Other, false},
        {"a file step the disk failed", fileStep(EIO), Cause::DiskError, false},
        {"the engine's write failed without a number", engine(Kind::Other, SQLITE_IOERR_WRITE),
         Cause::DiskError, false},
        {"the engine's error of no kind", engine(Kind::Other, SQLITE_ERROR), Cause::Other, false},
        {"an error of no layer of the program", std::make_shared<std::runtime_error>("failed"),
         Cause::Other, false},
        {"a file step this user may not take", fileStep(EACCES), Cause::Permission, true},
        {"a file step on a read-only file system", fileStep(EROFS), Cause::ReadOnlyDisk, true},
        {"a file step on a path that is not there", fileStep(ENOENT), Cause::NotThere, true},
        {"the engine's damaged file", engine(Kind::Other, SQLITE_CORRUPT), Cause::Damaged, true},
        {"the engine's locked file", engine(Kind::Locked, SQLITE_BUSY), Cause::Locked, true},
    };
    const struct {
        const char* name;
        std::optional<qint64> free;  // bytes
        QString where;
        bool full;
    } disks[] = {
        {"no room at all", 0, Where, true},
        {"a block's room", 4096, Where, true},
        {"room", qint64(1) << 30, Where, false},
        {"room not known", std::nullopt, Where, false},
        // Nothing is known of a failure met nowhere, whatever a disk holds.
        {"met nowhere", 0, QString(), false},
    };
    const auto restore = qScopeGuard([] { platform::setFreeSpaceProbe({}); });
    for (const auto& d : disks) {
        QStringList asked;
        platform::setFreeSpaceProbe([&d, &asked](const QString& path) {
            asked << path;
            return d.free;
        });
        for (const auto& e : errors) {
            SCOPED_TRACE(std::string(d.name) + ": " + e.name);
            const Cause cause = platform::CauseOf(*e.error, d.where);
            const Cause expected = d.full && !e.kept ? Cause::NoRoom : e.own;
            EXPECT_EQ(cause, expected);
            EXPECT_EQ(platform::CauseText(cause), platform::CauseText(expected));
            // The error alone keeps the cause its number tells.
            EXPECT_EQ(platform::CauseOf(*e.error), e.own);
        }
        // Only the disk of the place the failure was met is looked at.
        for (const QString& path : asked)
            EXPECT_EQ(path, Where) << d.name;
    }
    EXPECT_EQ(platform::CauseText(Cause::NoRoom), "the disk is full");
}

// Without a probe, the system's own count is asked of the disk that holds the place, or would
// hold it: the nearest folder of its path that stands. This disk has room.
TEST(Causes, ThePlaceOfAFailureNotMadeYetIsLookedAtOnTheDiskOfItsFolder) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& place :
         {dir.path(), dir.path() + "/QM73.mdb", dir.path() + "/not/made/yet/QM73.mdb"}) {
        SCOPED_TRACE(place.toStdString());
        EXPECT_FALSE(platform::DiskIsFull(place));
        EXPECT_EQ(platform::CauseOf(*fileStep(0), place), Cause::Other);
    }
}
