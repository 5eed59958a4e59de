#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/ModMain.h"
#include "platform/StringTable.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserWords.h"

// The settings file at the window's start: the temporary file of a save cut short, and what the
// start tells of a file it cannot read whole.

using namespace startuptest;

// ---- the settings file at the start ----------------------------------------------------------

TEST(Startup, TheTemporarySettingsFileOfACutShortSaveIsRemovedAndNothingElse) {
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        {"QM73.ini.tmp", true},
        // The user's own copies, whatever their names look like.
        {"QM73.ini.a1B2c3", false},
        {"QM73.ini.XyZ789", false},
        {"QM73.ini.backup", false},
        {"QM73.ini.before", false},
        {"QM73.ini.2024v1", false},
        {"QM73.ini", false},
        {"QM73.ini.bak", false},
        {"QM73.ini.a1B2c", false},
        {"QM73.ini.a1B2c3d", false},
        {"QM73.ini.a1-2c3", false},
        {"QM73.ini.tmp.txt", false},
        {"Other.ini.tmp", false},
        {"QM73.ini.tmp2", false},
        {"Data/QM73.ini.tmp", false},
        {"Data/QM73.ini.a1B2c3", false},
    };
    StartedWindow s([&files](WindowRig& rig) {
        QDir().mkpath(rig.folder.paths().dataFolder());
        for (const auto& f : files)
            writeFile(rig.folder.path() + "/" + f.name, "Retry\t3\r\n");
    });
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(s.file(f.name)), !f.removed) << f.name;
    EXPECT_EQ(readFile(s.file("QM73.ini.bak")), "Retry\t3\r\n");
}

TEST(Startup, ADamagedSettingsLineIsToldInRed) {
    StartedWindow s([](WindowRig& rig) {
        writeFile(rig.folder.paths().settingsFile(),
                  "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n");
    });
    // The first line: the port's comes after it.
    const auto lines = s.statusLines();
    ASSERT_FALSE(lines.empty());
    const auto& [text, color] = lines.front();
    EXPECT_EQ(text, "The settings file " + s.file("QM73.ini") +
                        " was read only up to line 2, which cannot be used (\"IrCOMM "
                        "Num\t40000\": a number is out of range). The settings after it keep "
                        "their defaults; the file as it was is kept as " +
                        s.file("QM73.ini.bak") + " when the settings are next saved.");
    EXPECT_EQ(color, ColorStatusFailed);
    EXPECT_EQ(core::RetryLimit, 5);
}

// When the first line is the bad one nothing was read: the line says so, in the user's words
// and language, and names the file with its folder.
TEST(Startup, ASettingsFileDamagedFromItsFirstLineIsToldAsNothingRead) {
    const struct {
        const char* what;
        QByteArray content;
        QString told;  // after the file's path
    } cases[] = {
        {"a bad value", "IrCOMM Num\t40000\r\nRetry\t7\r\n",
         " could not be read from its first line on (\"IrCOMM Num\t40000\": a number is out of "
         "range). The program runs with its default settings; the file as it was is kept as "},
        {"a long line", "; " + QByteArray(200000, 'x') + "\r\nRetry\t7\r\n",
         " could not be read from its first line on (\"; " + QString(78, 'x') +
             "...\": the line is far longer than any setting). The program runs with its default "
             "settings; the file as it was is kept as "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartedWindow s(
            [&](WindowRig& rig) { writeFile(rig.folder.paths().settingsFile(), c.content); });
        const auto lines = s.statusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().first, "The settings file " + s.file("QM73.ini") + c.told +
                                           s.file("QM73.ini.bak") +
                                           " when the settings are next saved.");
        EXPECT_EQ(lines.front().second, ColorStatusFailed);
        EXPECT_EQ(core::RetryLimit, 3);
    }
    // How the lines show on the Download page, in both languages.
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const auto& [content, name] :
             {std::pair{QByteArray("IrCOMM Num\t40000\r\n"), "first-line"},
              std::pair{"Retry\t5\r\n; " + QByteArray(200000, 'x') + "\r\n", "long-line"},
              std::pair{"Retry\t5\r\n" + QByteArray(3 * 1024 * 1024, '\n'), "long-file"}}) {
            StartedWindow shown(
                [&](WindowRig& rig) { writeFile(rig.folder.paths().settingsFile(), content); });
            const auto lines = shown.statusLines();
            ASSERT_FALSE(lines.empty());
            EXPECT_FALSE(lines.front().first.contains("32767"));
            if (language == platform::StringTable::Language::Japanese) {
                EXPECT_FALSE(lines.front().first.contains(QRegularExpression("[a-z]{3} [a-z]{3}")))
                    << lines.front().first.toStdString();
            }
            shown.window->resize(1024, 720);
            settle();
            testsupport::savePicture(*shown.window, QStringLiteral("frmMain-startup-settings-") +
                                                        QLatin1String(name) + "-" +
                                                        QLatin1String(suffix));
        }
    }
}

// A settings file that goes on far past what a settings file holds (hundreds of thousands of
// empty lines): told in one line, how much of it was read and from which line on the rest was
// ignored; how much of it the next save keeps is part of the same line.
TEST(Startup, ASettingsFileThatGoesOnTooLongIsToldInOneLine) {
    const struct {
        const char* what;
        QByteArray content;
        QString kept;  // the end of the line
    } cases[] = {
        {"empty lines", "Retry\t5\r\n" + QByteArray(200000, '\n'),
         "; the file as it was is kept as <bak> when the settings are next saved."},
        {"empty lines with carriage returns", "Retry\t5\r\n" + QByteArray("\r\n").repeated(200000),
         "; only the first 262144 bytes of the file as it was are kept as <bak> when the "
         "settings are next saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartedWindow s(
            [&](WindowRig& rig) { writeFile(rig.folder.paths().settingsFile(), c.content); });
        QStringList red;
        for (const auto& [line, colour] : s.statusLines())
            if (colour == ColorStatusFailed && line.contains("QM73.ini")) red << line;
        ASSERT_EQ(red.size(), 1) << red.join('\n').toStdString();
        EXPECT_EQ(red.front(),
                  "The settings file " + s.file("QM73.ini") +
                      " goes on far longer than a settings file: its first 10000 lines were read, "
                      "and from line 10001 on it was ignored. The settings of those lines are "
                      "used, the others keep their defaults" +
                      QString(c.kept).replace("<bak>", s.file("QM73.ini.bak")));
        testsupport::ExpectUserWords(red.front());
        EXPECT_EQ(core::RetryLimit, 5);
    }
}

// A settings file the program may not read: told in red with its reason, the program runs
// with its defaults, and the file is never written over (the close tells why nothing is saved).
TEST(Startup, ASettingsFileThatCannotBeReadIsToldInRedAndNeverWrittenOver) {
    const QByteArray content = "Execute Count\t77\r\nAuto Load Mode\tTrue\tTrue\tFalse\r\n";
    std::unique_ptr<testsupport::FilePermissionsEnforced> asAUser;
    StartedWindow s([&](WindowRig& rig) {
        writeFile(rig.folder.paths().settingsFile(), content);
        ASSERT_TRUE(QFile::setPermissions(rig.folder.paths().settingsFile(), QFile::WriteOwner));
        asAUser = std::make_unique<testsupport::FilePermissionsEnforced>();
    });
    const auto lines = s.statusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().first, "The settings file " + s.file("QM73.ini") +
                                       " cannot be read (this user may not read it). The program "
                                       "runs "
                                       "with its default settings and leaves the file as it is.");
    EXPECT_EQ(lines.front().second, ColorStatusFailed);
    EXPECT_FALSE(core::AutoLoadMode);
    EXPECT_FALSE(s.window->downloadPage->chkAutoLoad[0]->isChecked());
    s.rig.dialogs.answers = {MsgAnswer::Yes};
    s.window->close();
    settle();
    asAUser.reset();
    EXPECT_FALSE(s.window->isVisible());
    ASSERT_EQ(s.rig.dialogs.messages.size(), 2u);
    EXPECT_TRUE(s.rig.dialogs.messages[1].text.contains("are not saved"))
        << s.rig.dialogs.messages[1].text.toStdString();
    // Nothing fails now: the outcome was told at the start.
    EXPECT_EQ(s.rig.dialogs.messages[1].icon, platform::MsgIcon::Information);
    ASSERT_TRUE(QFile::setPermissions(s.file("QM73.ini"), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readFile(s.file("QM73.ini")), content);
    EXPECT_EQ(QDir(s.rig.folder.path()).entryList({"QM73.ini*"}, QDir::Files | QDir::Hidden),
              QStringList{"QM73.ini"});
    // How the line shows on the Download page, in both languages.
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        std::unique_ptr<testsupport::FilePermissionsEnforced> hold;
        StartedWindow shown([&](WindowRig& rig) {
            writeFile(rig.folder.paths().settingsFile(), content);
            QFile::setPermissions(rig.folder.paths().settingsFile(), QFile::WriteOwner);
            hold = std::make_unique<testsupport::FilePermissionsEnforced>();
        });
        hold.reset();
        shown.window->resize(1024, 720);
        settle();
        testsupport::savePicture(
            *shown.window,
            QStringLiteral("frmMain-startup-settings-unreadable-") + QLatin1String(suffix));
        QFile::setPermissions(shown.file("QM73.ini"), QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(Startup, AnOverlongSettingsLineIsToldInPartWithItsNumber) {
    // Long enough to show when the whole of it goes into the status log; how fast a start with
    // a line of fifty megabytes is, is the benchmark's to tell.
    const QByteArray line = "IrCOMM Num\t" + QByteArray(300 * 1024, '7');
    StartedWindow s([&line](WindowRig& rig) {
        writeFile(rig.folder.paths().settingsFile(), "Retry\t5\r\n" + line + "\r\nRetry\t7\r\n");
    });
    const auto lines = s.statusLines();
    ASSERT_FALSE(lines.empty());
    const auto& [text, color] = lines.front();
    EXPECT_TRUE(text.contains("line 2")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("IrCOMM Num\t777")) << text.left(300).toStdString();
    EXPECT_LE(text.size(), 600) << text.left(300).toStdString();
    EXPECT_EQ(color, ColorStatusFailed);
    EXPECT_EQ(core::RetryLimit, 5);
}
