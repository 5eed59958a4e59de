#include <gtest/gtest.h>

#include <cerrno>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "link/Frame.h"
#include "platform/FileSteps.h"
#include "platform/TableWords.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/FolderTroubles.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserWords.h"

// The Download page's single downloads: each kind of log stored and told, with nothing stored,
// without the instrument, and each way one fails, with its reason in the user's words.

using namespace downloadtest;

// ---- single downloads ------------------------------------------------------------------------

TEST(SingleDownload, EachKindStoresTheInstrumentsLogAndTellsSo) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        ReadWindow w;
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.window->fields.LogTreeDirty = false;
        w.click(k.button);
        EXPECT_EQ(ownLines(w.statusLines(from)),
                  (Lines{{k.start, Green}, {k.update, Green}, {k.complete, Green}}));
        EXPECT_TRUE(
            inOrder(serialLines(w.serialLog()).mid(serialFrom), {k.serialStart, k.serialFinished}));
        EXPECT_EQ(logHeads(w, k.types), k.types == 1 ? 2 : 1);
        if (k.table) {
            EXPECT_EQ(w.rows(k.table), k.rows);
        }
        EXPECT_TRUE(w.window->fields.LogTreeDirty);
        EXPECT_EQ(download::ActivityCode, 0);
        EXPECT_FALSE(w.window->frmUpload->isVisible());
    }
}

TEST(SingleDownload, AnInstrumentWithNothingStoredGivesTheNoDataLine) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        FakeQM73 fake = FakeQM73::Typical();
        k.empty(fake);
        ReadWindow w(fake);
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.click(k.button);
        EXPECT_EQ(ownLines(w.statusLines(from)),
                  (Lines{{k.start, Green}, {k.noData, ColorStatusNoData}}));
        EXPECT_TRUE(
            inOrder(serialLines(w.serialLog()).mid(serialFrom), {k.serialStart, k.serialFinished}));
        EXPECT_EQ(logHeads(w, k.types), 0);
    }
}

TEST(SingleDownload, WithoutTheInstrumentNothingIsAskedAndTheDatabaseIsUntouched) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        InstrumentWindow w;  // never connected
        w.window->fields.LogTreeDirty = false;
        w.window->downloadCommands->cmdDown_Click(k.button);
        EXPECT_EQ(w.statusLines(), (Lines{{NoResponse, Red}}));
        EXPECT_TRUE(inOrder(serialLines(w.serialLog()), {k.serialNoResponse}));
        EXPECT_TRUE(w.rig.serial.engine.requests.isEmpty());
        EXPECT_FALSE(w.window->fields.LogTreeDirty);
        EXPECT_EQ(logHeads(w, k.types), 0);
    }
}

TEST(SingleDownload, ATransferThatFailsAfterTheInstrumentAnsweredIsShownAsAFailure) {
    for (const bool debug : {false, true}) {
        for (const Kind& k : kinds()) {
            SCOPED_TRACE(std::string(k.name) + (debug ? " debug" : ""));
            ReadWindow w;
            core::DebugMode = debug;
            // The instrument answers the request, but never with a frame that is whole.
            w.onRequest = [&w, &k](const QString& body) {
                if (body == k.request)
                    w.rig.serial.engine.faults.assign(50, Fault{Fault::BadChecksum, 0});
            };
            const size_t from = w.statusLines().size();
            const qsizetype serialFrom = serialLines(w.serialLog()).size();
            w.click(k.button);
            EXPECT_EQ(ownLines(w.statusLines(from)),
                      (Lines{{k.start, Green}, {k.failed, Red}, {Unreadable, Red}}));
            const QStringList serial = serialLines(w.serialLog()).mid(serialFrom);
            EXPECT_TRUE(inOrder(serial, {k.serialStart, k.serialFailLine, k.serialFailed}));
            EXPECT_FALSE(serial.contains(k.serialFinished));
            EXPECT_EQ(logHeads(w, k.types), 0);
        }
    }
}

namespace {

// The longest time the window's event loop went without a pass while it is watched.
class LoopWatch {
  public:
    // Runs on every pass.
    std::function<void()> onPass;

    LoopWatch() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            pass();
            if (onPass) onPass();
        });
        since_.start();
        timer_.start();
    }
    qint64 longestMs() {
        pass();
        return longest_;
    }

  private:
    void pass() { longest_ = std::max(longest_, since_.restart()); }
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

}  // namespace

TEST(SingleDownload, AStoreThatFindsTheDatabaseLockedWaitsWithoutFreezingTheWindow) {
    // Another program holds the database's write lock while the alarm trend comes in: for longer
    // than the store waits, or only for a few passes of the window's events.
    const Kind& k = kinds()[1];
    const struct {
        const char* name;
        bool released;
        Lines lines;
        int heads;
    } cases[] = {
        {"held throughout",
         false,
         {{k.start, Green},
          {k.update, Green},
          {k.failed, Red},
          {"Reason: the database is locked by another program. Close that program, then "
           "download again.",
           Red}},
         0},
        {"released during the wait",
         true,
         {{k.start, Green}, {k.update, Green}, {k.complete, Green}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        testsupport::OtherConnection other(w.rig.folder.paths().database());
        ASSERT_TRUE(other.run("Begin Immediate"));
        const size_t from = w.statusLines().size();
        const qsizetype serialFrom = serialLines(w.serialLog()).size();

        LoopWatch watch;
        int passesWhileStoring = 0;
        bool held = true;
        watch.onPass = [&] {
            if (!w.statusTexts(from).contains(k.update)) return;
            if (++passesWhileStoring == 3 && c.released) held = !other.run("Rollback");
        };
        w.click(k.button);
        // A statement used to hold the window for the whole 5 s; the slices are 20 ms. The
        // bound leaves room for a loaded machine without letting a whole wait through.
        EXPECT_LT(watch.longestMs(), 500);
        EXPECT_GT(passesWhileStoring, 0);
        if (held) other.run("Rollback");

        EXPECT_EQ(ownLines(w.statusLines(from)), c.lines);
        const QStringList serial = serialLines(w.serialLog()).mid(serialFrom);
        EXPECT_TRUE(
            inOrder(serial, {k.serialStart, c.released ? k.serialFinished : k.serialFailed}));
        EXPECT_EQ(serial.contains(k.serialFinished), c.released);
        EXPECT_EQ(logHeads(w, k.types), c.heads);
    }
}

TEST(SingleDownload, AFailedDownloadSaysWhyInASecondRedLine) {
    const Kind& k = kinds()[0];
    const QString locked =
        "Reason: the database is locked by another program. Close that program, then download "
        "again.";
    const QString full = "Reason: the disk is full. Make room on it, then download again.";
    const QString silent =
        "Reason: the instrument stopped answering. Check the adapter, the cable and the "
        "instrument, then download again.";
    const struct {
        const char* name;
        // Sets the trouble up; what it returns undoes it after the download.
        std::function<std::function<void()>(ReadWindow&, testsupport::OtherConnection&)> trouble;
        Lines lines;
    } cases[] = {
        {"a database another program keeps locked",
         [](ReadWindow&, testsupport::OtherConnection& other) {
             EXPECT_TRUE(other.run("Begin Immediate"));
             return [&other] { other.release(); };
         },
         {{k.start, Green}, {k.update, Green}, {k.failed, Red}, {locked, Red}}},
        {"a full disk",
         [](ReadWindow& w, testsupport::OtherConnection&) {
             // The pages of the tables are full, and the database may not grow by a single
             // page.
             const QString filler(3900, 'x');
             w.db().exec("Insert Into Log_Head (SeqNo, Names, Types) Values (900, ?, 99)",
                         {filler});
             w.db().exec("Insert Into Interval_Data (SeqNo, RelNo, Datetimes) Values (900, 900, ?)",
                         {filler});
             w.db().exec(
                 "Insert Into Interval_Event (SeqNo, RelNo, Datetimes) Values (900, 900, ?)",
                 {filler});
             const int pages = w.db().query("PRAGMA page_count").value(0, 0).toInt();
             w.db().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
             return [&w] { w.db().exec("PRAGMA max_page_count = 1073741823"); };
         },
         {{k.start, Green}, {k.update, Green}, {k.failed, Red}, {full, Red}}},
        {"a disk without room for the samples",
         [](ReadWindow&, testsupport::OtherConnection&) {
             platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
                 return step == platform::FileStep::Write && path.contains(".Dat") ? ENOSPC : 0;
             });
             return [] { platform::setFileStepWatcher({}); };
         },
         {{k.start, Green}, {k.update, Green}, {k.failed, Red}, {full, Red}}},
        {"a disk without room for the store's COMMIT",
         [](ReadWindow&, testsupport::OtherConnection&) {
             platform::setFileStepWatcher([](platform::FileStep step, const QString&) {
                 return step == platform::FileStep::Commit ? ENOSPC : 0;
             });
             return [] { platform::setFileStepWatcher({}); };
         },
         {{k.start, Green}, {k.update, Green}, {k.failed, Red}, {full, Red}}},
        {"an instrument that stops answering",
         [&k](ReadWindow& w, testsupport::OtherConnection&) {
             w.onRequest = [&w, &k](const QString& body) {
                 if (body == k.request)
                     w.rig.serial.engine.faults.assign(50, Fault{Fault::Silence, 0});
             };
             return [] {};
         },
         {{k.start, Green}, {k.failed, Red}, {silent, Red}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        testsupport::OtherConnection other(w.rig.folder.paths().database());
        const auto undo = c.trouble(w, other);
        const size_t from = w.statusLines().size();
        w.click(k.button);
        undo();
        EXPECT_EQ(ownLines(w.statusLines(from)), c.lines);
        EXPECT_EQ(logHeads(w, k.types), 0);
    }
}

// A trend download whose trend files cannot be stored is a failed download, told with the
// folder and the cause in the user's language as a full disk is told; nothing is stored.
TEST(SingleDownload, TrendFilesThatCannotBeStoredFailTheDownloadNamingTheFolderAndCause) {
    const struct {
        const Kind& kind;
        const char* month;  // the month folder of the first record
    } trends[] = {{kinds()[0], "24/05"}, {kinds()[1], "24/03"}};
    for (const auto& t : trends) {
        const Kind& k = t.kind;
        for (const testsupport::FolderTrouble& trouble : testsupport::folderTroubles()) {
            for (const bool japanese : {false, true}) {
                SCOPED_TRACE(std::string(k.name) + ", " + trouble.name + (japanese ? ", ja" : ""));
                const testsupport::LanguageScope scope(
                    japanese ? platform::StringTable::Language::Japanese
                             : platform::StringTable::Language::English);
                ReadWindow w;
                const QString data = w.rig.folder.paths().dataFolder();
                const auto undo = trouble.make(data);
                const size_t from = w.statusLines().size();
                w.click(k.button);
                undo();
                const QString folder = trouble.folder(data, data + "/" + t.month);
                const Lines lines = ownLines(w.statusLines(from));
                ASSERT_EQ(lines.size(), 4u);
                EXPECT_EQ(lines[2].second, Red);
                EXPECT_EQ(lines[3],
                          std::make_pair(
                              japanese ? testsupport::FolderTroubleReasonJa(folder, trouble.causeJa)
                                       : testsupport::FolderTroubleReason(folder, trouble.cause),
                              Red));
                if (!japanese) {
                    EXPECT_EQ(
                        lines,
                        (Lines{{k.start, Green}, {k.update, Green}, {k.failed, Red}, lines[3]}));
                }
                EXPECT_EQ(logHeads(w, k.types), 0);
                testsupport::ExpectDataFolderUntouched(data);
            }
        }
    }
}

// A store the database refuses is told by the database's file and the engine's words: never
// the statement the program ran.
TEST(SingleDownload, AStoreTheDatabaseRefusesNamesTheFileAndNoStatement) {
    const Kind& k = kinds()[0];
    const struct {
        const char* name;
        // Sets the trouble up; what it returns undoes it after the download.
        std::function<std::function<void()>(ReadWindow&)> trouble;
        QString reason;  // with <db> for the database's path
    } cases[] = {
        {"a table the database lost",
         [](ReadWindow& w) -> std::function<void()> {
             w.db().exec("Drop Table Interval_Data");
             return [] {};
         },
         "Reason: the database <db> could not save it (the system refused it; the details are "
         "in the serial log)."},
        {"a database this user may only read",
         [](ReadWindow& w) -> std::function<void()> {
             const QString path = w.rig.folder.paths().database();
             platform::Database::close(path);
             EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
             {
                 // Opened as any user opens it, also when the tests run as root: the engine
                 // keeps the connection for reading alone.
                 const testsupport::FilePermissionsEnforced asAnyUser;
                 w.db();
             }
             return [path] {
                 platform::Database::close(path);
                 QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             };
         },
         "Reason: the database <db> may only be read by this user. Allow this user to write the "
         "file and its folder, start the program again, then download again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow w;
        const QString path = w.rig.folder.paths().database();
        const auto undo = c.trouble(w);
        if (!w.db().readOnly() && QString(c.name).contains("only read")) {
            undo();
            GTEST_SKIP() << "this process writes a file of mode 0400 whatever its permissions";
        }
        const size_t from = w.statusLines().size();
        w.click(k.button);
        undo();
        EXPECT_EQ(ownLines(w.statusLines(from)),
                  (Lines{{k.start, Green},
                         {k.update, Green},
                         {k.failed, Red},
                         {QString(c.reason).replace("<db>", path), Red}}));
        EXPECT_EQ(logHeads(w, k.types), 0);
    }
}

TEST(SingleDownload, PicturesOfAFailedDownloadAndItsReason) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        {
            ReadWindow w;
            w.window->resize(1024, 720);
            w.onRequest = [&w](const QString& body) {
                if (body == "DR,R,")
                    w.rig.serial.engine.faults.assign(50, Fault{Fault::Silence, 0});
            };
            w.click(2);
            w.settle();
            testsupport::savePicture(
                *w.window, QStringLiteral("frmMain-download-reason-") + QLatin1String(suffix));
        }
        {
            // A store refused for want of free numbers names the stored data in the user's
            // words, never their table. No test fills every number of a Long: the lines are
            // shown as the download tells them.
            ReadWindow w;
            w.window->resize(1024, 720);
            QString reason = platform::LoadResText(
                5848, {platform::StoredDataOf(QStringLiteral("Interval_Data")), "2147483647"});
            reason[0] = reason.at(0).toLower();  // as it follows "Reason: "
            testsupport::ExpectUserWords(reason);
            w.window->downloadPage->statusLog().append(platform::LoadResText(5421), Red);
            w.window->downloadPage->statusLog().append(platform::LoadResText(5486, {reason}), Red);
            w.settle();
            testsupport::savePicture(*w.window, QStringLiteral("frmMain-download-no-number-left-") +
                                                    QLatin1String(suffix));
        }
        // A trend folder that cannot be written: its folder and cause in the reason.
        ReadWindow w;
        w.window->resize(1024, 720);
        const auto undo = testsupport::folderTroubles()[0].make(w.rig.folder.paths().dataFolder());
        w.click(2);
        undo();
        w.settle();
        testsupport::savePicture(
            *w.window, QStringLiteral("frmMain-download-folder-reason-") + QLatin1String(suffix));
    }
}

TEST(SingleDownload, AStoredNumberOutOfRangeIsToldAsTheReasonNamingWhatToDelete) {
    // The instrument's alarm events are stored under a download numbered beyond a Long, which
    // the program cannot add to.
    const Kind& k = kinds()[2];
    ReadWindow w;
    w.db().exec(
        "Insert Into Log_Head (SeqNo, Names, UserID, SerialNo, Types) Values "
        "(4294967296, 'Alarm Events', 'USER01', 'SN000001', 5)");
    const size_t from = w.statusLines().size();
    w.click(k.button);
    EXPECT_EQ(ownLines(w.statusLines(from)),
              (Lines{{k.start, Green},
                     {k.update, Green},
                     {k.failed, Red},
                     {"Reason: the stored download \"Alarm Events\" (serial number SN000001, user "
                      "USER01) is numbered 4294967296, beyond the numbers this program gives: "
                      "nothing can be added to it. Delete it on the Data page, then download "
                      "again.",
                      Red}}));
    EXPECT_EQ(w.rows("Alarm_Event"), 0);
}

TEST(SingleDownload, AWaitForTheLockedDatabaseOutsideACommandCountsAsOne) {
    // Until the statement has run, an instrument that connects waits, and the window stays.
    InstrumentWindow w;
    testsupport::OtherConnection other(w.rig.folder.paths().database());
    ASSERT_TRUE(other.run("Begin Immediate"));
    bool busyWhileWaiting = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            busyWhileWaiting = w.window->busy.busy();
            other.run("Rollback");
        },
        Qt::QueuedConnection);
    ASSERT_FALSE(w.window->busy.busy());
    w.db().exec("Delete From Log_Head");
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_FALSE(w.window->busy.busy());
}

TEST(SingleDownload, CancelInTheProgressWindowEndsTheTransferAndStoresNothing) {
    ReadWindow w;
    w.fake.linesPerBlock = 1;
    // The user presses Cancel while the blocks of the interval trend come in.
    w.onRequest = [&](const QString& body) {
        if (body == "DR,R,")
            QMetaObject::invokeMethod(
                w.window->frmUpload.get(), [&w] { w.window->frmUpload->cmdUpload->click(); },
                Qt::QueuedConnection);
    };
    const size_t from = w.statusLines().size();
    const qsizetype serialFrom = serialLines(w.serialLog()).size();
    w.click(2);
    EXPECT_EQ(ownLines(w.statusLines(from)),
              (Lines{{kinds()[0].start, Green}, {"Cominucation Canceled.", Red}}));
    EXPECT_TRUE(inOrder(serialLines(w.serialLog()).mid(serialFrom),
                        {kinds()[0].serialStart, "---Process to Canceled---. Date = <date>"}));
    EXPECT_EQ(logHeads(w, 1), 0);
    EXPECT_EQ(w.rows("Interval_Event"), 0);
    // The next download runs whole.
    w.onRequest = {};
    w.click(2);
    EXPECT_EQ(logHeads(w, 1), 2);
}

TEST(SingleDownload, ARecordThatDidNotDecodeKeepsTheSerialLogUnderItsTime) {
    FakeQM73 fake = FakeQM73::Typical();
    fake.powerEvents.push_back({"241399", "250000", true});  // no such date
    ReadWindow w(fake);
    w.window->downloads->now = [] {
        return rt::OleDate::fromDateTime(QDateTime(QDate(2026, 12, 10), QTime(16, 5, 7)));
    };
    const QString errorLogs = w.rig.folder.paths().errorLogsFolder();
    // A log of that second is already kept: the new one takes the next free name.
    QDir().mkpath(errorLogs);
    QFile taken(errorLogs + "/SerialLog_20261210_160507.log");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    w.click(6);
    core::FlushLog();
    EXPECT_TRUE(QFile::exists(errorLogs + "/SerialLog_20261210_160507_1.log"));
    EXPECT_FALSE(QFile::exists(w.rig.folder.paths().serialLog()));
    // The download itself succeeded.
    EXPECT_EQ(w.statusTexts().last(), kinds()[4].complete);
    EXPECT_EQ(w.rows("Power_Event"), 3);
}

TEST(SingleDownload, AfterwardsTheButtonsAreAsTheyWereBefore) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    // Connected, not yet read: only the buttons of a new connection are enabled.
    const std::vector<bool> connected = {true,  true,  false, false, false, false,
                                         false, false, true,  false, false};
    EXPECT_EQ(w.enabledDownloadButtons(), connected);
    w.window->downloadCommands->cmdDown_Click(4);
    EXPECT_EQ(w.enabledDownloadButtons(), connected);
    EXPECT_EQ(w.rows("Alarm_Event"), 2);
}

// ---- the reason of a failure, in each language -----------------------------------------------

// A failed download's reason follows its Failed line directly, and the blank line that closes
// the download's block comes after the reason; the reason is in the program's words and the
// user's language, the engine's own words only in the serial log.
TEST(SingleDownload, TheReasonFollowsItsFailedLineInTheUsersWordsInEachLanguage) {
    const Kind& k = kinds()[0];
    const struct {
        const char* what;
        std::function<void(ReadWindow&)> trouble;
    } cases[] = {
        {"store refused", [](ReadWindow& w) { w.db().exec("Drop Table Interval_Data"); }},
        {"trend file not under its name",
         [](ReadWindow&) {
             platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
                 return step == platform::FileStep::Rename && path.endsWith(".ready") ? EIO : 0;
             });
         }},
        {"no answer",
         [](ReadWindow& w) {
             w.onRequest = [&w](const QString& body) {
                 if (body == "DR,R,")
                     w.rig.serial.engine.faults.assign(50, Fault{Fault::Silence, 0});
             };
         }},
    };
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        const QString failed = platform::LoadResText(5421).trimmed();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + suffix);
            ReadWindow w;
            c.trouble(w);
            w.click(k.button);
            w.settle();
            platform::setFileStepWatcher({});
            const auto lines = w.window->downloadPage->statusLog().lines();
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [&](const auto& line) { return line.first == failed; });
            ASSERT_NE(at, lines.end());
            ASSERT_GE(lines.end() - at, 3);
            const QString reason = (at + 1)->first;
            EXPECT_TRUE(reason.startsWith(platform::LoadResText(5486, {""})))
                << reason.toStdString();
            EXPECT_EQ((at + 1)->second, Red);
            EXPECT_TRUE((at + 2)->first.isEmpty()) << (at + 2)->first.toStdString();
            testsupport::ExpectUserWords(reason);
        }
    }
}
