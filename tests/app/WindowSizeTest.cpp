// The window keeps the size the user left it at: the size written at the close is the one read
// at the next start, whatever frame the window system draws around the window. The program is
// run to its end again and again on one program folder; the user never resizes the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include "mainwindow/shell/OuterSize.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramRun.h"

namespace {

// The window's size as the settings file keeps it: "Size Values" and its three numbers.
QString sizeValues(const QString& settings) {
    static const QRegularExpression line(QStringLiteral("\r\nSize Values\t([^\r]*)\r\n"));
    return line.match(QString::fromUtf8(testsupport::readFile(settings))).captured(1);
}

}  // namespace

TEST(WindowSize, TheSizeWrittenAtTheCloseIsTheSizeReadAtTheNextStart) {
    testsupport::ProgramRun program;
    const QString settings = program.rig.folder.paths().settingsFile();
    // A program run many times before (the second run sizes the window to the screen) whose
    // window the user left larger than its least size.
    const QString left = QStringLiteral("0\t16575\t10500");
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("Execute Count\t5\r\nSize Values\t" + left + "\r\n").toUtf8());
    }
    QStringList written;
    QSize frame;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        program.whenShown = [&](shell::FrmMain& window) {
            // Once the window is placed (after its first show), as the user would close it.
            QTimer::singleShot(100, &window, [&program, &window, &frame] {
                frame = window.frameGeometry().size() - window.size();
                program.rig.dialogs.answers = {platform::MsgAnswer::Yes};
                window.close();
            });
        };
        EXPECT_EQ(program.run(), 0);
        written << sizeValues(settings);
    }
    // The window system draws a frame (the offscreen one, a few pixels), which the size written
    // includes.
    EXPECT_GT(frame.width(), 0);
    EXPECT_GT(frame.height(), 0);
    EXPECT_EQ(written, QStringList(4, left));
}

// A window manager that frames the window only after it was placed (its title bar and borders
// come late, or in steps), or draws another frame later, takes the frame's room from the window's
// own size: the outer size placed stays, and is the one told back while the window is sized anew.
// A size the user gives the window (its own, with the frame it had) is its new outer size.
TEST(WindowSize, AFrameDrawnLateTakesItsRoomFromTheWindowsOwnSize) {
    shell::OuterSize outer;
    outer.askWidth(1105);
    outer.askHeight(700);
    EXPECT_EQ(outer.toPlace({800, 600}), QSize(1105, 700));
    EXPECT_EQ(outer.outer({800, 600}), QSize(1105, 700));
    // Placed before any frame was drawn: the window's own size is the outer one.
    outer.placed({1105, 700}, {0, 0});
    EXPECT_EQ(outer.keep({1105, 700}, {0, 0}), std::nullopt);
    // The frame comes in steps: borders of 1 pixel, told with the size the window had before it
    // was placed; then a title bar of 28 above them.
    EXPECT_EQ(outer.keep({1024, 720}, {2, 2}), QSize(1103, 698));
    EXPECT_EQ(outer.outer({1026, 722}), QSize(1105, 700));
    EXPECT_EQ(outer.keep({1103, 698}, {2, 30}), QSize(1103, 670));
    EXPECT_EQ(outer.keep({1103, 670}, {2, 30}), std::nullopt);
    EXPECT_EQ(outer.outer({1105, 700}), QSize(1105, 700));
    // Another frame, thinner.
    EXPECT_EQ(outer.keep({1103, 670}, {0, 24}), QSize(1105, 676));
    // The user sizes the window.
    EXPECT_EQ(outer.keep({900, 600}, {0, 24}), std::nullopt);
    EXPECT_EQ(outer.outer({900, 624}), QSize(900, 624));
    // Nothing is asked any more: placed anew, at the size it has.
    EXPECT_EQ(outer.toPlace({900, 624}), QSize(900, 624));
}
