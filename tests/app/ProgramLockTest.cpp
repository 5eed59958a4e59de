// The lock file that keeps a second copy out cannot be made: the program run to its end tells
// why in the user's language, the lock file named, its cause in the user's words and what to do,
// and ends without its main window; the system's own words go to the serial log only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cerrno>
#include <functional>

#include "core/SerialLog.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/UserWords.h"

using platform::FileStep;
using platform::StringTable;

namespace {

// The box's words for a lock file, its cause and the next step, in English and in Japanese.
QString LockBox(const QString& lock, const QString& cause, const QString& step) {
    return QStringLiteral(
               "The lock file %1, which keeps a second copy of the program from running, cannot "
               "be made: %2. The program cannot run without it and ends.\r\n%3")
        .arg(lock, cause, step);
}
QString LockBoxJa(const QString& lock, const QString& cause, const QString& step) {
    return QStringLiteral(
               "プログラムの二重起動を防ぐロックファイル %1 を作成できません（%2）。"
               "ロックファイルがないとプログラムは動作できないため、終了します。\r\n%3")
        .arg(lock, cause, step);
}

// A way the lock file is refused. Tests run as root, whom the system lets write every folder:
// a folder refused to this user is a refusal of the file-step seam, as the system would give it.
struct LockTrouble {
    const char* name;
    // The name of its box's picture.
    const char* picture;
    // Sets the trouble up at the lock file's path.
    std::function<void(const QString& lock)> make;
    // What the user reads, in English and in Japanese, of the lock file and its folder.
    std::function<QString(const QString&lock, const QString&folder)> told, toldJa;
    // The system's own words of it, for the serial log.
    const char* systemWords;
};

const LockTrouble Troubles[] = {
    {"a folder stands at the lock file's path", "folder",
     [](const QString& lock) {
         ASSERT_TRUE(QDir().mkpath(lock));
         testsupport::writeFile(lock + "/kept", "the user's");
     },
     [](const QString& lock, const QString&) {
         return LockBox(
             lock, "it is not a regular file",
             "Remove or rename what stands at " + lock + ", then start the program again.");
     },
     [](const QString& lock, const QString&) {
         return LockBoxJa(lock, "通常のファイルではありません",
                          lock +
                              " にあるものを削除するか名前を変更してから、プログラムを起動し"
                              "直してください。");
     },
     "Is a directory"},
    {"the folder refuses this user", "refused",
     [](const QString& lock) {
         platform::setFileStepWatcher([lock](FileStep step, const QString& path) {
             return step == FileStep::Create && path == lock ? EACCES : 0;
         });
     },
     [](const QString& lock, const QString& folder) {
         return LockBox(lock, "this user may not read or write it",
                        "Allow this user to write in the folder " + folder +
                            ", and to the lock file if there is one, then start the program "
                            "again.");
     },
     [](const QString& lock, const QString& folder) {
         return LockBoxJa(lock, "このユーザーには読み書きが許可されていません",
                          "このユーザーにフォルダー " + folder +
                              " と、ロックファイルがあればそのファイルへの書き込みを許可してから、"
                              "プログラムを起動し直してください。");
     },
     "Permission denied"},
};

}  // namespace

TEST(ProgramLock, ALockFileThatCannotBeMadeIsToldInTheUsersWordsAndTheProgramEnds) {
    for (const auto& [language, suffix] : {std::pair{StringTable::Language::English, "en"},
                                           std::pair{StringTable::Language::Japanese, "ja"}}) {
        for (const LockTrouble& trouble : Troubles) {
            SCOPED_TRACE(std::string(trouble.name) + ", " + suffix);
            const testsupport::LanguageScope scope(language);
            testsupport::ProgramRun program;
            const QString lock = program.rig.folder.paths().lockFile();
            const QString folder = program.rig.folder.path();
            trouble.make(lock);
            bool mainShown = false;
            program.whenShown = [&mainShown](shell::FrmMain& window) {
                mainShown = true;
                window.close();
            };
            EXPECT_EQ(program.run(), 1);
            platform::setFileStepWatcher({});
            EXPECT_FALSE(mainShown);

            ASSERT_EQ(program.rig.dialogs.messages.size(), 1u);
            const auto& box = program.rig.dialogs.messages[0];
            const bool japanese = language == StringTable::Language::Japanese;
            EXPECT_EQ(box.text,
                      japanese ? trouble.toldJa(lock, folder) : trouble.told(lock, folder));
            EXPECT_EQ(box.title, japanese ? "QM-73 - データロガー管理プログラム"
                                          : "QM-73 - Data Logger Management Program");
            EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
            EXPECT_EQ(box.buttons, platform::MsgButtons::OK);
            testsupport::ExpectUserWords(box.text);
            testsupport::saveBoxPicture(
                box.text, box.title, QMessageBox::Critical,
                QStringLiteral("box-lock-file-%1-%2").arg(trouble.picture, suffix));

            // The system's own words are the serial log's; what stands there is the user's.
            core::FlushLog();
            EXPECT_TRUE(testsupport::readFile(program.rig.folder.paths().serialLog())
                            .contains(trouble.systemWords));
            if (QFileInfo(lock).isDir()) {
                EXPECT_EQ(testsupport::readFile(lock + "/kept"), "the user's");
            }
        }
    }
}
