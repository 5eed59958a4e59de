// The window shows that it works (its title followed by "Working...", the wait cursor) only
// while a wait for the disk lasts longer than a moment, from then until it ends; a window that is
// gone while a wait still runs is told nothing more, and leaves nothing shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "mainwindow/shell/WorkingShown.h"
#include "platform/Disk.h"
#include "platform/FileSteps.h"
#include "platform/Waiting.h"
#include "tests/support/Files.h"
#include "tests/support/TempProgramFolder.h"

using platform::FileStep;

namespace {

// A window that shows, as the main window does, that it works.
struct Window : QWidget {
    Window() { setWindowTitle("Instrument"); }
    shell::WorkingShown working{*this};
};

const QString Working = "Instrument - Working...";

bool waitCursorShown() {
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The window thread waits for a sync of a file that the disk takes `ms` to do.
void waitForASlowSync(const QString& file, int ms) {
    platform::setFileStepDelay([&file, ms](FileStep step, const QString& at) {
        if (step == FileStep::SyncFile && at == file) QThread::msleep(ms);
    });
    platform::RunOffWindowThread([&file] { platform::SyncFile(file); });
    platform::setFileStepDelay({});
}

// A title the window took, when and with which cursor.
struct TitleTaken {
    QString title;
    qint64 atMs;
    bool waitCursor;
};

// Shown only once the wait has lasted: the moment it is told is measured from a little after
// the wait began, to the millisecond.
constexpr qint64 ShownAfterMs = platform::LongWaitMs - 1;

}  // namespace

class WorkingShown : public ::testing::Test {
  protected:
    void SetUp() override {
        file = folder.path() + "/slow.dat";
        testsupport::writeFile(file, "data");
    }
    void TearDown() override {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    testsupport::TempProgramFolder folder;
    QString file;
};

// A short wait shows nothing; a long one shows the title and the wait cursor once it has lasted
// a moment, and both are put back as it ends.
TEST_F(WorkingShown, OnlyALongWaitIsShownFromAMomentOnUntilItEnds) {
    const struct {
        int ms;
        bool shown;
    } cases[] = {{50, false}, {500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        Window window;
        std::vector<TitleTaken> titles;
        int cursorSeen = 0, looked = 0;
        QElapsedTimer waited;
        QObject::connect(&window, &QWidget::windowTitleChanged, [&](const QString& title) {
            titles.push_back({title, waited.elapsed(), waitCursorShown()});
        });
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            ++looked;
            cursorSeen += waitCursorShown() ? 1 : 0;
        });
        look.start(5);
        waited.start();
        waitForASlowSync(file, c.ms);
        const qint64 lasted = waited.elapsed();
        look.stop();

        EXPECT_GT(looked, 0);
        EXPECT_EQ(window.windowTitle(), "Instrument");
        EXPECT_FALSE(waitCursorShown());
        if (!c.shown) {
            EXPECT_EQ(titles.size(), 0u);
            EXPECT_EQ(cursorSeen, 0);
            continue;
        }
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_EQ(titles[0].title, Working);
        EXPECT_GE(titles[0].atMs, ShownAfterMs);
        EXPECT_TRUE(titles[0].waitCursor);
        EXPECT_GT(cursorSeen, 0);
        // Put back as the wait ends, the cursor first.
        EXPECT_EQ(titles[1].title, "Instrument");
        EXPECT_GE(titles[1].atMs, c.ms);
        EXPECT_LE(titles[1].atMs, lasted);
        EXPECT_FALSE(titles[1].waitCursor);
    }
}

// A window that goes while a long wait still runs, before the wait is shown or while it is:
// nothing is told to it any more (the sanitizers see any touch of what it freed), the wait ends
// as it would, and the wait cursor does not stay behind it.
TEST_F(WorkingShown, AWindowGoneDuringALongWaitIsToldNothingAndLeavesNothingShown) {
    const struct {
        const char* name;
        bool goneWhenShown;  // else gone at the wait's first pass of events
    } cases[] = {{"gone before it is shown", false}, {"gone while it is shown", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<Window> window = new Window;
        bool shown = false;
        const auto close = [&window] { QTimer::singleShot(0, [&window] { delete window; }); };
        QObject::connect(window, &QWidget::windowTitleChanged, [&](const QString& title) {
            shown = title == Working;
            if (shown) close();
        });
        if (!c.goneWhenShown) close();
        QElapsedTimer waited;
        waited.start();
        EXPECT_NO_THROW(waitForASlowSync(file, 500));
        EXPECT_GE(waited.elapsed(), 500);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(shown, c.goneWhenShown);
        EXPECT_FALSE(waitCursorShown());
        delete window;
    }
}
