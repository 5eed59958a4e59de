/*
 * Checks the program's file locations, the single-copy lock, twip and pixel conversion, USB port
 * numbers, event waiting and a few widgets. Each test stands alone, but some change state the
 * whole process shares: the data-home variable and application name are set and then put back, and
 * the file step watcher is set inside a case and cleared after every case, so a later test never
 * sees a failure that was forced earlier.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <functional>
#include <tuple>

#include "platform/AppPaths.h"
#include "platform/EventPump.h"
#include "platform/FileSteps.h"
#include "platform/SingleInstance.h"
#include "platform/Twips.h"
#include "platform/UsbPortFinder.h"
#include "platform/gui/ColorButton.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/StatusLamp.h"
#include "runtime/Color.h"
#include "runtime/RuntimeError.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempProgramFolder.h"

using namespace platform;

TEST(AppPaths, EveryFileLiesInTheProgramFolder) {
    // The trailing "/" is dropped from the folder, and every file is joined under the folder
    // without it.
    const AppPaths paths(QStringLiteral("/opt/qm73/"));
    EXPECT_EQ(paths.programFolder(), "/opt/qm73");
    EXPECT_EQ(paths.database(), "/opt/qm73/QM73.mdb");
    EXPECT_EQ(paths.settingsFile(), "/opt/qm73/QM73.ini");
    EXPECT_EQ(paths.dataFolder(), "/opt/qm73/Data");
    EXPECT_EQ(paths.serialLog(), "/opt/qm73/SerialLog.log");
}

TEST(AppPaths, ProgramFolderIsThePerUserDataFolderWhereverTheProgramRuns) {
    // The executable's folder (a build folder here) is writable, and still not used.
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath()).isWritable());
    // The data home is pointed at a temporary folder, and the old value and application name are
    // kept so they can be put back for the tests that follow in the same process.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    const QString previousName = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication::setApplicationName("QM73");

    const AppPaths paths = AppPaths::forProgram();
    // The program folder is the data home followed by the application name.
    EXPECT_EQ(paths.programFolder(), home.path() + "/QM73");
    EXPECT_TRUE(QFileInfo(paths.programFolder()).isDir());  // created on first start
    EXPECT_EQ(paths.database(), home.path() + "/QM73/QM73.mdb");

    QCoreApplication::setApplicationName(previousName);
    // A null value means the variable was never set, so it is unset again instead of being set to
    // an empty string.
    if (previousHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousHome);
}

TEST(SingleInstance, SecondHolderIsRefusedAndStaleLockIsTakenOver) {
    testsupport::TempProgramFolder folder;
    const QString lockPath = folder.paths().lockFile();
    {
        // Two holders of the same lock path in one process: once the first acquires it, the second
        // is refused until the first goes out of scope.
        SingleInstance first(lockPath);
        SingleInstance second(lockPath);
        EXPECT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire());  // asking again keeps it
        EXPECT_FALSE(second.acquire());
    }
    // A lock file whose owner no longer runs.
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock is written by hand and names an owner that no longer runs, so the next holder takes
    // it over instead of being refused.
    stale.write("999999\nqm73\n\n");
    stale.close();
    SingleInstance third(lockPath);
    EXPECT_TRUE(third.acquire());
}

// A lock file that cannot be made is no other running copy: the failure names the lock file,
// its cause in the user's words and the next step that fits the cause, and nothing is made.
TEST(SingleInstance, ALockThatCannotBeMadeIsNoOtherInstance) {
    // This step is told for causes the user must put right outside the program. A folder in the
    // lock's way instead gets its own step that names the path.
    const QString putRight = QStringLiteral("Put that right, then start the program again.");
    const struct {
        const char* name;
        // Sets the trouble up in the program folder; the lock file's path.
        std::function<QString(const QString& folder)> make;
        // The cause the user is told, and the next step.
        QString cause;
        std::function<QString(const QString& lock)> step;
    } cases[] = {
        {"its folder is not there",
         [](const QString& folder) { return folder + "/missing/QM73.lock"; }, "it is not there",
         [&putRight](const QString&) { return putRight; }},
        {"a folder stands at its path",
         [](const QString& folder) {
             EXPECT_TRUE(QDir().mkpath(folder + "/QM73.lock/inside"));
             return folder + "/QM73.lock";
         },
         "it is not a regular file",
         [](const QString& lock) {
             return "Remove or rename what stands at " + lock + ", then start the program again.";
         }},
        {"its file system is mounted read-only",
         [](const QString& folder) {
             // Only creating the lock fails, with EROFS, so the program folder itself stays real
             // and writable.
             setFileStepWatcher([](FileStep step, const QString& path) {
                 return step == FileStep::Create && path.endsWith("QM73.lock") ? EROFS : 0;
             });
             return folder + "/QM73.lock";
         },
         "its file system is read-only", [&putRight](const QString&) { return putRight; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempProgramFolder folder;
        const QString lock = c.make(folder.path());
        SingleInstance instance(lock);
        try {
            instance.acquire();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            // The expected text puts "\r\n" between the cause and the next step.
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(),
                      QStringLiteral("The lock file %1, which keeps a second copy of the program "
                                     "from running, cannot be made: %2. The program cannot run "
                                     "without it and ends.\r\n%3")
                          .arg(lock, c.cause, c.step(lock)));
        }
        // This runs after the try block, so the watcher is cleared for every case, not just the
        // one that set it.
        setFileStepWatcher({});
        // Nothing is made: in the folder case a folder still stands at the path, but no regular
        // file does.
        EXPECT_FALSE(QFileInfo(lock).isFile());
    }
}

TEST(Twips, FifteenTwipsPerPixel) {
    // At 15 twips per pixel, 1500 gives 100 and 130 gives 1950. In the rectangle, 60 gives 4 and
    // 3007 (about 200.47) comes out as 200.
    EXPECT_DOUBLE_EQ(twipsToPixels(1500), 100);
    EXPECT_DOUBLE_EQ(pixelsToTwips(130), 1950);
    EXPECT_EQ(toPixels(TwipsRect{60, 0, 1500, 3007}), QRect(4, 0, 100, 200));
    QWidget parent;
    QWidget child(&parent);
    // The rectangle is x, y, width and height in twips: 150, 300, 450 and 600 divided by 15 give
    // 10, 20, 30 and 40.
    placeWidget(&child, {150, 300, 450, 600});
    EXPECT_EQ(child.geometry(), QRect(10, 20, 30, 40));
}

TEST(UsbPortFinder, PortNumbersOfDevices) {
    // A ttyUSB device numbered n is port n + 1, with or without the "/dev/" prefix; any other
    // device is port 0. The reverse map turns port 5 into ttyUSB4.
    EXPECT_EQ(portNumberOfDevice("/dev/ttyUSB0"), 1);
    EXPECT_EQ(portNumberOfDevice("/dev/ttyUSB12"), 13);
    EXPECT_EQ(portNumberOfDevice("ttyUSB3"), 4);
    EXPECT_EQ(portNumberOfDevice("/dev/ttyS0"), 0);
    EXPECT_EQ(deviceOfPortNumber(5), "/dev/ttyUSB4");
}

TEST(UsbPortFinder, MalformedHardwareIdRaises) {
    SerialPortInfoFinder finder;
    // An id that is not in the VID_ and PID_ form raises. Only whether the call raises is checked
    // here, not what a well-formed id finds.
    EXPECT_THROW(finder.find(QStringLiteral("USB\\10C4")), rt::RuntimeError);
    EXPECT_NO_THROW(finder.find(QStringLiteral("VID_10C4&PID_EA60")));
}

TEST(EventPump, WaitsForEventsUntilThePredicateTurnsFalse) {
    QtEventPump pump;
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    // The 1 ms timer fires only while waitWhile processes events; if it did not, fired would stay
    // 0 and the wait would never end.
    timer.start(1);
    pump.waitWhile([&] { return fired < 3; });
    EXPECT_GE(fired, 3);
    // A predicate that is already false returns at once.
    bool called = false;
    // The predicate is still called at least once when it is already false.
    pump.waitWhile([&] {
        called = true;
        return false;
    });
    EXPECT_TRUE(called);
}

// A lamp shows its fill inside its border; a colour button keeps the colour it was given and
// shows it, whatever the style's palette says.
TEST(Widgets, LampAndColourButtonShowTheirColours) {
    StatusLamp lamp;
    lamp.resize(20, 20);
    lamp.setFillColor(rt::RGB(0, 255, 0));
    lamp.setBorderColor(rt::RGB(0, 192, 0));
    const QImage lit = lamp.grab().toImage();
    // The centre of a 20 by 20 lamp shows the fill colour; the border colour is not checked by the
    // picture.
    EXPECT_EQ(lit.pixelColor(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(lamp.FillColor(), rt::RGB(0, 255, 0));

    ColorButton button;
    button.resize(120, 30);
    button.setText("Graph Color - HC");
    // The value is -1 before any colour is given.
    EXPECT_EQ(button.BackColor(), -1);
    button.setBackColor(rt::RGB(255, 0, 0));
    EXPECT_EQ(button.BackColor(), rt::RGB(255, 0, 0));
    const QImage face = button.grab().toImage();
    // A pixel inside the button's face shows the colour that was set, not the style's background.
    EXPECT_EQ(face.pixelColor(4, 4), QColor(255, 0, 0));
}

// The box the print system's password is asked in hides what is typed, and speaks the user's
// language.
TEST(PasswordDialog, HidesWhatIsTypedInTheUsersLanguage) {
    for (const auto& [language, suffix, cancel] :
         {std::tuple{StringTable::Language::English, "en", "Cancel"},
          std::tuple{StringTable::Language::Japanese, "ja", "キャンセル"}}) {
        // The scope sets the language only for this pass, so the Cancel text is checked in each
        // language in turn.
        const testsupport::LanguageScope scope(language);
        const std::unique_ptr<QInputDialog> dialog = platform::MakePasswordDialog(
            nullptr, QStringLiteral("Password for operator7 on printserver? "),
            QStringLiteral("QM-73"));
        EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->cancelButtonText(), QString::fromUtf8(cancel));
        dialog->setTextValue(QStringLiteral("secret"));
        dialog->show();
        QCoreApplication::processEvents();
        // One picture is saved for each language, told apart by its suffix.
        testsupport::savePicture(*dialog, QStringLiteral("dialog-password-") + suffix);
        dialog->hide();
    }
}
