#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "mainwindow/shell/StartupDatabase.h"
#include "mainwindow/shell/WindowStart.h"
#include "platform/TerminationSignals.h"
#include "platform/database/Database.h"
#include "tests/core/SettingsRig.h"
#include "tests/support/GlobalsSnapshot.h"
#include "tests/support/TempProgramFolder.h"

// The window's start driven alone, with a window that only writes down what it is asked; and
// the database at the start, without a window.

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

struct StartRig {
    testsupport::GlobalsSnapshot globals;
    testsupport::TempProgramFolder folder;
    testsupport::FakeWindow window;
    QStringList steps;
    QStringList told;
    // The window's step that fails (its name), as a step may.
    QString failing;
    shell::WindowStart start{folder.paths(), window, events()};

    ~StartRig() { platform::setUnsavedAtTheEnd({}); }

    std::function<void()> windowStep(const char* name) {
        return [this, name] {
            steps << QString::fromLatin1(name);
            // What the window's steps see of the start: never ended before its last one.
            if (start.started()) steps << QStringLiteral("started early");
            if (failing == QLatin1String(name)) throw std::runtime_error("failed");
        };
    }
    shell::WindowStart::Events events() {
        return {[this](const QString& line) { told << line; },
                windowStep("arm"),
                windowStep("defaults"),
                windowStep("settings read"),
                windowStep("settings shown"),
                windowStep("link"),
                windowStep("serial log on"),
                windowStep("suffix"),
                [this] { steps << (start.started() ? "ended" : "ended before its end"); }};
    }
};

const QStringList AllSteps = {"arm",  "defaults",      "settings read", "settings shown",
                              "link", "serial log on", "suffix",        "ended"};

}  // namespace

TEST(WindowStart, TheWindowsStepsRunInTheirOrderAndTheStartEndsAfterThem) {
    StartRig rig;
    EXPECT_FALSE(rig.start.started());
    rig.start.load();
    EXPECT_EQ(rig.steps, AllSteps);
    EXPECT_TRUE(rig.start.started());
    EXPECT_TRUE(rig.told.isEmpty()) << rig.told.join('\n').toStdString();
    // The folders and the database of the first start are there.
    EXPECT_TRUE(QFileInfo(rig.folder.paths().dataFolder()).isDir());
    EXPECT_TRUE(QFileInfo::exists(rig.folder.paths().database()));
    platform::Database::close(rig.folder.paths().database());
    // Until the window's end saves them, the settings are in memory only.
    EXPECT_TRUE(platform::unsavedAtTheEnd());
}

TEST(WindowStart, AStepThatFailsLeavesTheNextOnesToRun) {
    for (const char* failing : {"defaults", "settings read", "serial log on", "suffix"}) {
        SCOPED_TRACE(failing);
        StartRig rig;
        rig.failing = QString::fromLatin1(failing);
        rig.start.load();
        EXPECT_EQ(rig.steps, AllSteps);
        EXPECT_TRUE(rig.start.started());
        platform::Database::close(rig.folder.paths().database());
    }
}

TEST(WindowStart, ADamagedSettingsFileIsToldOnceAndIsNoUnreadableOne) {
    StartRig rig;
    writeFile(rig.folder.paths().settingsFile(), "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n");
    rig.start.readSettingsFile();
    EXPECT_EQ(rig.steps, QStringList{"settings read"});
    ASSERT_EQ(rig.told.size(), 1);
    EXPECT_TRUE(rig.told[0].contains(rig.folder.paths().settingsFile()));
    EXPECT_TRUE(rig.told[0].contains("line 2")) << rig.told[0].toStdString();
    EXPECT_FALSE(rig.start.settingsUnreadable());
    EXPECT_EQ(core::RetryLimit, 5);
    // A sound file read again is told nothing.
    writeFile(rig.folder.paths().settingsFile(), "Retry\t6\r\n");
    rig.start.readSettingsFile();
    EXPECT_EQ(rig.told.size(), 1);
    EXPECT_EQ(core::RetryLimit, 6);
}

// ---- the database at the start, alone --------------------------------------------------------

TEST(StartupDatabase, MadeAtTheFirstStartAndLeftAloneWhereALinkLeadsNowhere) {
    testsupport::GlobalsSnapshot globals;
    testsupport::TempProgramFolder folder;
    QStringList told;
    const auto tell = [&told](const QString& line) { told << line; };
    const QString path = folder.paths().database();
    shell::LoadDatabase(path, tell);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(told.isEmpty());
    platform::Database::close(path);

    // The link is the user's: told with where it leads, and nothing is made at its target.
    const QString link = QDir(folder.path()).filePath("Other.mdb");
    const QString target = QDir(folder.path()).filePath("gone/QM73.mdb");
    ASSERT_TRUE(QFile::link(target, link));
    shell::LoadDatabase(link, tell);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(link));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(shell::TellLinkLeadingNowhere(path, tell));  // a file, not a link
}

TEST(StartupDatabase, AFileThatIsNotADatabaseIsToldAndNeverReplaced) {
    testsupport::GlobalsSnapshot globals;
    testsupport::TempProgramFolder folder;
    QStringList told;
    const QString path = folder.paths().database();
    writeFile(path, QByteArray("a letter, not a database\n").repeated(200));
    EXPECT_THROW(shell::LoadDatabase(path, [&told](const QString& line) { told << line; }),
                 std::exception);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("a letter"));
}
