#include <gtest/gtest.h>

#include <QScopeGuard>
#include <cerrno>

#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

// A first start on a disk without room: the engine cannot write the new database and says only
// that its write failed. The user is told that the disk is full and what to do, in the
// program's language, and a download then says why nothing can be stored, not the program's own
// English words.

using platform::StringTable;
using testsupport::InstrumentWindow;

namespace {

struct Told {
    const char* language;
    StringTable::Language table;
    QString notMade;  // the start's line; ~1 the database
    QString reason;   // the download's reason; ~1 the database
};

const std::vector<Told>& told() {
    static const std::vector<Told> all = {
        {"en", StringTable::Language::English,
         "The database ~1 could not be made: the disk that holds the program's folder is full. "
         "Stored data cannot be read or saved. Make room on that disk, then start the program "
         "again.",
         "Reason: the database ~1 is not there: it could not be made when the program started, "
         "or it was moved away. Make room on the disk that holds the program's folder if it is "
         "full, then start the program again: it makes a new database."},
        {"ja", StringTable::Language::Japanese,
         "データベース ~1 を作成できませんでした。プログラムのフォルダーがあるディスクの空き容量"
         "がありません。保存データの読み込みと保存はできません。そのディスクの空き容量を確保して"
         "から、プログラムを起動し直してください。",
         "原因：データベース ~1 が見つかりません。プログラムの起動時に作成できなかったか、別の場所"
         "に移されています。プログラムのフォルダーがあるディスクの空き容量がなければ確保してから、"
         "プログラムを起動し直してください。新しいデータベースを作成します。"},
    };
    return all;
}

}  // namespace

TEST(FirstStartFullDisk, TheStartAndTheDownloadTellAFullDiskInTheUsersLanguage) {
    for (const Told& t : told()) {
        SCOPED_TRACE(t.language);
        const testsupport::LanguageScope scope(t.table);
        // The engine's write fails as on a full disk: an input/output error, nothing more.
        platform::setFreeSpaceProbe([](const QString&) { return qint64(4096); });
        const auto restore = qScopeGuard([] {
            platform::setFileStepWatcher({});
            platform::setFreeSpaceProbe({});
        });
        QString database;
        InstrumentWindow w(testsupport::FakeQM73::Typical(), [&](testsupport::WindowRig& rig) {
            database = rig.folder.paths().database();
            platform::setFileStepWatcher([database](platform::FileStep step, const QString& at) {
                return step == platform::FileStep::Commit && at.startsWith(database) ? EIO : 0;
            });
        });
        platform::setFileStepWatcher({});
        const QString notMade = QString(t.notMade).replace("~1", database);
        ASSERT_FALSE(w.statusLines().empty());
        EXPECT_EQ(w.statusLines().front().first, notMade);
        EXPECT_EQ(w.statusLines().front().second, download::ColorStatusFailed);

        ASSERT_TRUE(w.connect());
        const size_t from = w.statusLines().size();
        w.click(1);
        w.settle();
        const QString reason = QString(t.reason).replace("~1", database);
        const QStringList lines = w.statusTexts(from);
        EXPECT_TRUE(lines.contains(reason)) << lines.join('\n').toStdString();
        w.window->resize(1024, 720);
        testsupport::savePicture(
            *w.window, QStringLiteral("frmMain-download-first-start-disk-full-") + t.language);
    }
}

// Where the disk still has room, an input/output error is the disk's own trouble, not a full
// disk; a read-only folder is told as such. Each says what to do, in the user's language.
TEST(FirstStartFullDisk, OtherTroublesOfTheFirstStartAreToldByTheirCause) {
    const struct {
        int error;
        const char* language;
        StringTable::Language table;
        QString line;  // ~1 the database
    } cases[] = {
        {EIO, "en", StringTable::Language::English,
         "The database ~1 could not be made (the disk could not read or write it). Stored data "
         "cannot be read or saved. Put that right, then start the program again: it makes the "
         "database as it starts."},
        {EROFS, "en", StringTable::Language::English,
         "The database ~1 could not be made (its file system is read-only). Stored data cannot "
         "be read or saved. Put that right, then start the program again: it makes the database "
         "as it starts."},
        {EROFS, "ja", StringTable::Language::Japanese,
         "データベース ~1 "
         "を作成できませんでした（そのファイルシステムは読み取り専用です）。保存データ"
         "の読み込みと保存はできません。原因を解消してから、プログラムを起動し直してください。起動"
         "時"
         "にデータベースを作成します。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.error));
        const testsupport::LanguageScope scope(c.table);
        platform::setFreeSpaceProbe([](const QString&) { return qint64(1) << 30; });
        const auto restore = qScopeGuard([] {
            platform::setFileStepWatcher({});
            platform::setFreeSpaceProbe({});
        });
        QString database;
        const int error = c.error;
        InstrumentWindow w(testsupport::FakeQM73::Typical(), [&](testsupport::WindowRig& rig) {
            database = rig.folder.paths().database();
            platform::setFileStepWatcher([database, error](platform::FileStep step,
                                                           const QString& at) {
                return step == platform::FileStep::Commit && at.startsWith(database) ? error : 0;
            });
        });
        platform::setFileStepWatcher({});
        ASSERT_FALSE(w.statusLines().empty());
        EXPECT_EQ(w.statusLines().front().first, QString(c.line).replace("~1", database));
    }
}
