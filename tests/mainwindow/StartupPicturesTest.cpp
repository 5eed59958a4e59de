/*
 * Builds the texts of start-up troubles and refusals and checks that they read in the user's
 * words, then saves pictures of them in English and Japanese. Most tests run a StartedWindow whose
 * callback sets a trouble up in the rig's folder before the window starts. The test then reads the
 * window's status lines, its scripted dialog messages or its serial log. Each language pass holds
 * a LanguageScope, so LoadResText and the window give that language's words. Whatever a case sets
 * up (a lock, a file-step watcher, permissions) is undone, and the database is closed by its path,
 * before the next case.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/database/Database.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/UserWords.h"

// What the start and the window tell of their troubles, in the user's words and each language,
// with pictures of the lines and boxes.

using namespace startuptest;

// ---- what the start tells, in pictures -------------------------------------------------------

// A foreign file in the database's place and a database that lost columns, as the start tells
// them in each language: what it is and what to do, in the user's words.
TEST(Startup, PicturesOfADatabaseNotOursAndOneThatLostColumns) {
    // Each case names the picture and makes the trouble at the database's path before the window
    // starts.
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"not-ours", [](const QString& path) { writeFile(path, "plain text, not a database"); }},
        {"columns",
         [](const QString& path) {
             // A sound database with one column dropped from cLatestHist, so the start finds a
             // table of its own that lacks part of what it keeps.
             core::CreateDatabase(path);
             platform::Database::open(path).exec("Alter Table cLatestHist Drop Column Gas4AutoCal");
             platform::Database::close(path);
         }},
    };
    // Every case runs once per language; the suffix goes into the picture's name, so each language
    // keeps its own file.
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + suffix);
            QString path;
            StartedWindow s([&](WindowRig& rig) {
                path = rig.folder.paths().database();
                c.make(path);
            });
            // Only red lines that name the database's path count here; both the foreign file and
            // the lost column must be told in exactly one such line.
            QStringList red;
            for (const auto& [line, colour] : s.statusLines())
                if (colour == ColorStatusFailed && line.contains(path)) red << line;
            ASSERT_EQ(red.size(), 1);
            testsupport::ExpectUserWords(red.front());
            // The table's and the column's names stay out of the user's line, because they are for
            // the serial log.
            EXPECT_FALSE(red.front().contains("cLatestHist") ||
                         red.front().contains("Gas4AutoCal"));
            // A fixed size of 1024x720 keeps the pictures comparable, and settle runs before the
            // picture is taken.
            s.window->resize(1024, 720);
            settle();
            testsupport::savePicture(*s.window, QStringLiteral("frmMain-startup-database-%1-%2")
                                                    .arg(QLatin1String(c.name), suffix));
            // The window goes first, so the database is closed by its path only after the window's
            // last use of it.
            s.window.reset();
            platform::Database::close(path);
        }
    }
}

// How the lines of links that lead nowhere show on the Download page, in both languages.
TEST(Startup, PicturesOfLinksThatLeadNowhere) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        StartedWindow s([&](WindowRig& rig) {
            // The database, the Data folder and the settings file are each made as a link into
            // "away", which is never created, so every link leads nowhere.
            for (const char* name : {"QM73.mdb", "Data", "QM73.ini"})
                ASSERT_TRUE(QFile::link(rig.folder.path() + "/away/" + name,
                                        rig.folder.path() + "/" + name));
        });
        s.window->resize(1024, 720);
        settle();
        testsupport::savePicture(
            *s.window, QStringLiteral("frmMain-startup-links-nowhere-") + QLatin1String(suffix));
        s.window.reset();
        platform::Database::close(s.file("QM73.mdb"));
    }
}

// A port that cannot be opened, with the cause, and what follows: what to do when the user may
// not open it, or what the program does and what to check when the device is not there, as
// the start tells them in each language.
TEST(Startup, PicturesOfAPortThatCannotBeOpened) {
    // Each trouble pairs a cause with the number of the string-table entry the start is expected
    // to use for it.
    const struct {
        const char* name;
        platform::Cause cause;
        int text;
    } troubles[] = {{"denied", platform::Cause::Permission, 5919},
                    {"missing", platform::Cause::NotThere, 5491}};
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& trouble : troubles) {
            SCOPED_TRACE(trouble.name);
            const bool denied = trouble.cause == platform::Cause::Permission;
            StartedWindow s([&](WindowRig& rig) {
                // One port is found, and opening it fails with the given words and cause; denied
                // also marks the failure as a refusal.
                rig.finder.ports = {{"/dev/ttyUSB0", "CP2102", "COM1"}};
                rig.serial.openFailure = QStringLiteral("/dev/ttyUSB0: system words");
                rig.serial.openDenied = denied;
                rig.serial.openCause = trouble.cause;
            });
            // The expected line is built from the entry, the port's name and the cause's own text.
            // The system words in openFailure must therefore not show.
            std::vector<std::pair<QString, int32_t>> told = {
                {platform::LoadResText(trouble.text,
                                       {"/dev/ttyUSB0", platform::CauseText(trouble.cause)}),
                 ColorStatusFailed}};
            // Only a refused port gets a second red line, which says what to do.
            if (denied) told.push_back({platform::LoadResText(5493), ColorStatusFailed});
            // The status lines are compared whole, so any extra line would fail the test.
            EXPECT_EQ(s.statusLines(), told);
            s.window->resize(1024, 720);
            settle();
            testsupport::savePicture(*s.window, QStringLiteral("frmMain-startup-port-%1-%2")
                                                    .arg(trouble.name, QLatin1String(suffix)));
        }
    }
}

// What the start-up tells of a database it cannot use is in the program's words and the user's
// language: the cause, never the engine's or the system's own words nor a statement, which go to
// the serial log. A picture of each in both languages.
TEST(Startup, DatabaseTroublesAreToldInTheUsersWordsInEachLanguage) {
    const struct {
        const char* what;
        // Sets the trouble up before the start; what it returns undoes it after.
        std::function<std::function<void()>(const QString& path)> make;
        // The case passes only if the serial log contains this text.
        const char* details;  // what the serial log holds of it
    } cases[] = {
        {"locked",
         [](const QString& path) -> std::function<void()> {
             core::CreateDatabase(path);
             platform::Database::close(path);
             // A shared_ptr lets the returned undo keep the connection alive until it runs.
             // EXPECT_TRUE is used because ASSERT_TRUE cannot be used in a lambda that returns a
             // value.
             auto other = std::make_shared<testsupport::OtherConnection>(path);
             EXPECT_TRUE(other->holdWhole()) << other->lastError().toStdString();
             return [other] { other->release(); };
         },
         "database is locked"},
        {"not up to date, locked",
         [](const QString& path) -> std::function<void()> {
             core::CreateDatabase(path);
             const platform::Database db = platform::Database::open(path);
             // Dropping one index means the database needs an update, and the other connection's
             // write lock keeps that update from being made.
             db.exec("Drop Index Interval_Data_RelNo");
             platform::Database::close(path);
             auto other = std::make_shared<testsupport::OtherConnection>(path);
             EXPECT_TRUE(other->run("Begin Immediate")) << other->lastError().toStdString();
             return [other] { other->release(); };
         },
         "locked"},
        {"not to be read",
         [](const QString& path) -> std::function<void()> {
             core::CreateDatabase(path);
             platform::Database::close(path);
             // With no permission bits at all, the file cannot be opened. The undo closes it and
             // gives the owner read and write again.
             EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
             return [path] {
                 platform::Database::close(path);
                 QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             };
         },
         "Permission denied"},
        {"not made",
         [](const QString& path) -> std::function<void()> {
             // The rename of the temporary file onto the database's name fails with EROFS, so the
             // first start cannot make its database.
             platform::setFileStepWatcher([path](platform::FileStep step, const QString& at) {
                 return step == platform::FileStep::Rename && at == path + ".tmp" ? EROFS : 0;
             });
             return [] { platform::setFileStepWatcher({}); };
         },
         "Read-only file system"},
    };
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + suffix);
            // Per case, the file's permissions hold as for any user, also when the tests run as
            // root, so "not to be read" is really refused.
            const testsupport::FilePermissionsEnforced asAnyUser;
            QString path;
            std::function<void()> undo;
            StartedWindow s([&](WindowRig& rig) {
                path = rig.folder.paths().database();
                undo = c.make(path);
            });
            QStringList told;
            // Only the lines that name the database's path are checked; lines about other things
            // are ignored.
            for (const auto& [line, colour] : s.statusLines())
                if (line.contains(path)) told << line;
            ASSERT_FALSE(told.isEmpty());
            for (const QString& line : told)
                testsupport::ExpectUserWords(line);
            // A Japanese line must use the Japanese word for database; this catches text left in
            // English.
            if (language == platform::StringTable::Language::Japanese) {
                EXPECT_TRUE(told.join('\n').contains(QStringLiteral("データベース")));
            }
            // The system's or the engine's own words go to the serial log and not to the user's
            // lines.
            EXPECT_TRUE(s.log().contains(c.details));
            s.window->resize(1024, 720);
            settle();
            testsupport::savePicture(
                *s.window,
                QStringLiteral("frmMain-startup-database-%1-%2")
                    .arg(QString::fromLatin1(c.what).replace(' ', '-'), QLatin1String(suffix)));
            // The window goes before undo, so the lock is released or the permissions are restored
            // only after the window no longer needs them.
            s.window.reset();
            undo();
            platform::Database::close(path);
        }
    }
}

// ---- what the user reads of a refusal --------------------------------------------------------

// A page whose table cannot be read and a save of the settings at the close that finds no room:
// the user reads the file and the cause in the program's words and language, never the
// engine's, the system's or a statement; their own words are in the serial log.
TEST(Refusals, APageOrTheSettingsSaveThatFailsIsToldInTheUsersWordsInEachLanguage) {
    // act brings about the refusal on a running window; told builds the single critical box's
    // expected text, in the scope's language.
    const struct {
        const char* what;
        std::function<void(StartedWindow&)> act;
        std::function<QString(StartedWindow&)> told;  // what the user reads
        const char* details;                          // what the serial log holds of it
    } cases[] = {
        {"page",
         [](StartedWindow& s) {
             // The table is dropped under the running window, so the click that follows finds it
             // missing.
             platform::Database::open(s.rig.folder.paths().database())
                 .exec("Drop Table cLatestHist");
             s.window->cmdInst[3]->click();
             settle();
         },
         [](StartedWindow& s) {
             return platform::LoadResText(
                 5951, {s.rig.folder.paths().database(), platform::LoadResText(5938)});
         },
         "cLatestHist"},
        {"settings-save",
         [](StartedWindow& s) {
             const QString settings = s.rig.folder.paths().settingsFile();
             // Any write to a path that begins with the settings file's path fails with ENOSPC;
             // this covers names such as the settings file plus ".bak".
             platform::setFileStepWatcher([settings](platform::FileStep step, const QString& at) {
                 return step == platform::FileStep::Write && at.startsWith(settings) ? ENOSPC : 0;
             });
             // The one scripted answer is Yes, for a question the close may ask.
             s.rig.dialogs.answers = {MsgAnswer::Yes};
             s.window->close();
             settle();
             // The watcher is cleared after the close so that later cases write normally.
             platform::setFileStepWatcher({});
         },
         [](StartedWindow& s) {
             return platform::LoadResText(
                 5954, {s.rig.folder.paths().settingsFile(), platform::LoadResText(5934)});
         },
         "No space left"},
    };
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + suffix);
            StartedWindow s;
            // Messages shown by the start are cleared, so only what the act brings about is
            // counted.
            s.rig.dialogs.messages.clear();
            c.act(s);
            std::vector<testsupport::ScriptedDialogs::Message> failures;
            for (const auto& m : s.rig.dialogs.messages)
                if (m.icon == platform::MsgIcon::Critical) failures.push_back(m);
            // Exactly one critical box is expected; warnings and information boxes are not
            // counted.
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].text, c.told(s));
            // The title is checked together with the text, since the user reads both in the box.
            testsupport::ExpectUserWords(failures[0].text + failures[0].title);
            EXPECT_TRUE(s.log().contains(c.details));
            testsupport::saveBoxPicture(
                failures[0].text, failures[0].title, QMessageBox::Critical,
                QStringLiteral("frmMain-refused-%1-%2").arg(c.what, suffix));
        }
    }
}

// The boxes and lines of refusals as the program words them, in each language: whole on a
// screen of 1024x720, in the user's words.
TEST(Refusals, PicturesOfTheirBoxesInEachLanguage) {
    // These paths only go into the texts; no file is made or read there.
    const QString folder = QStringLiteral("/home/operator/.local/share/QM73");
    const QString settings = folder + "/QM73.ini";
    const QString trend = folder + "/Data/26/05/iv01080000_QM73-0123456789.Dat";
    // Text and title are functions so that they are built inside the loop, after the LanguageScope
    // is set, in that language.
    const struct {
        const char* name;
        std::function<QString()> text;
        std::function<QString()> title;
        QMessageBox::Icon icon;
    } cases[] = {
        {"unusable-sampling",
         [] {
             return platform::LoadResText(5843, {"iv01080000_QM73-0123456789", "fast"});
         },
         [] { return platform::LoadResText(5950); }, QMessageBox::Warning},
        {"settings-not-regular",
         [&] {
             return platform::LoadResText(5861, {settings, platform::LoadResText(5975)});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Warning},
        {"settings-not-saved", [&] { return platform::LoadResText(5862, {settings}); },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Information},
        {"settings-too-long",
         [&] {
             return platform::LoadResText(5901, {settings, 52428800, 65536, settings + ".bak"});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Warning},
        {"answers-unreadable", [] { return platform::LoadResText(5902); },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
        {"print-user-refused",
         [] {
             return platform::LoadResText(5794, {"Office", platform::LoadResText(5946)});
         },
         [] { return QStringLiteral("Office"); }, QMessageBox::Critical},
        {"print-job-not-taken",
         [] {
             return platform::LoadResText(5794, {"Office", platform::LoadResText(5947)});
         },
         [] { return QStringLiteral("Office"); }, QMessageBox::Critical},
        {"print-no-jobs",
         [] {
             return platform::LoadResText(5794, {"Office", platform::LoadResText(5948)});
         },
         [] { return QStringLiteral("Office"); }, QMessageBox::Critical},
        {"print-pages-not-whole",
         [] {
             return platform::LoadResText(5794, {"Office", platform::LoadResText(5949)});
         },
         [] { return QStringLiteral("Office"); }, QMessageBox::Critical},
        {"print-not-started",
         [] {
             return platform::LoadResText(5794, {"Office", platform::LoadResText(5958)});
         },
         [] { return QStringLiteral("Office"); }, QMessageBox::Critical},
        {"not-done", [] { return platform::LoadResText(5952, {platform::LoadResText(5938)}); },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
        {"trend-not-opened",
         [&] {
             return platform::LoadResText(5953, {trend, platform::LoadResText(5931)});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
        {"settings-not-kept",
         [&] {
             return platform::LoadResText(
                 5955, {settings, settings + ".bak", platform::LoadResText(5934)});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
        {"trend-not-under-its-name",
         [&] {
             return platform::LoadResText(5956, {trend, platform::LoadResText(5937)});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
        {"picture-not-made",
         [&] {
             return platform::LoadResText(5791,
                                          {folder + "/graph.bmp", platform::LoadResText(5957)});
         },
         [] { return QStringLiteral("QM-73"); }, QMessageBox::Critical},
    };
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + suffix);
            // The text is built once per pass, checked for the user's words, and then drawn as it
            // would show.
            const QString text = c.text();
            testsupport::ExpectUserWords(text);
            // The box is drawn from its text, title and icon alone, with no window started, and
            // saved under the case's name and the language's suffix.
            testsupport::saveBoxPicture(text, c.title(), c.icon,
                                        QStringLiteral("box-%1-%2").arg(c.name, suffix));
        }
    }
}
