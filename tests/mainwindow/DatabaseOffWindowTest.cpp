#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <functional>
#include <memory>
#include <optional>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/SlowSteps.h"

// No step of the database is taken on the window thread, on any path of the window: the start
// that makes the first database, the downloads, the automatic run, the library, the data view,
// the Last Calibration page, the settings read and recorded. Each step of the database lasts
// until the window's event loop has gone round: a step the window thread took, or one during
// which its events did not go on, is counted.

using platform::FileStep;
using testsupport::InstrumentWindow;

namespace {

bool ofTheDatabase(FileStep, const QString& path) {
    return path.contains(QLatin1String("QM73.mdb"));
}

// A connected window whose instrument's data were downloaded and stored whole, its database's
// connection closed again, so that the path measured opens it as a start would.
std::unique_ptr<InstrumentWindow> storedWindow() {
    auto w = std::make_unique<InstrumentWindow>();
    EXPECT_TRUE(w->connect());
    w->click(0);
    w->settle();
    platform::Database::close(w->rig.folder.paths().database());
    return w;
}

std::unique_ptr<InstrumentWindow> connectedWindow() {
    auto w = std::make_unique<InstrumentWindow>();
    EXPECT_TRUE(w->connect());
    platform::Database::close(w->rig.folder.paths().database());
    return w;
}

// The first stored interval trend opened in the data view, as "View Data" opens it.
void openIntervalTrend(InstrumentWindow& w) {
    const platform::ResultSet heads =
        w.db().query(QStringLiteral("Select SeqNo From Log_Head Where Types=1 Order By SeqNo"));
    ASSERT_GT(heads.rowCount(), 0);
    w.window->cmdInst_Click(2);
    w.settle();
    w.window->dataView->SelectedLogType = 1;
    w.window->dataView->SelectedLogSeqNo = heads.longValue(0, QStringLiteral("SeqNo"));
    w.window->logLibrary->cmdDetail_Click();
    w.settle();
    EXPECT_GT(w.window->dataPage->vfgBrowse->Rows(), 1);
}

}  // namespace

TEST(DatabaseOffWindow, NoStepOfTheDatabaseIsTakenOnTheWindowThreadOnAnyPath) {
    struct Path {
        const char* name;
        std::function<std::unique_ptr<InstrumentWindow>()> make;  // none: the start is the path
        std::function<void(InstrumentWindow&)> run;
    };
    const std::vector<Path> paths = {
        {"the first start", nullptr, nullptr},
        {"Complete Download", connectedWindow, [](InstrumentWindow& w) { w.click(0); }},
        {"the instrument information", connectedWindow, [](InstrumentWindow& w) { w.click(1); }},
        {"the instrument information recorded", connectedWindow,
         [](InstrumentWindow& w) {
             core::SwitchR = true;
             const auto off = qScopeGuard([] { core::SwitchR = false; });
             w.window->downloadCommands->cmdDown_Click(10);
         }},
        {"the automatic run", connectedWindow,
         [](InstrumentWindow& w) {
             core::AutoRemoveData = true;
             const auto off = qScopeGuard([] { core::AutoRemoveData = false; });
             w.window->downloadCommands->RunAutomaticDownload();
         }},
        {"the library", storedWindow,
         [](InstrumentWindow& w) {
             w.window->fields.LogTreeDirty = true;
             w.window->cmdInst_Click(2);
             w.settle();
             auto& tree = *w.window->libraryPage->tvwLog;
             ASSERT_GT(tree.topLevelItemCount(), 0);
             // The serial number's node, its month folder and its first kind: the list and the
             // details of each.
             QTreeWidgetItem* node = tree.topLevelItem(0);
             for (int depth = 0; depth < 3 && node; ++depth) {
                 w.window->logLibrary->tvwLog_NodeClick(node);
                 w.settle();
                 node = node->childCount() > 0 ? node->child(0) : nullptr;
             }
         }},
        {"the data view", storedWindow, openIntervalTrend},
        {"the Last Calibration page", storedWindow,
         [](InstrumentWindow& w) {
             w.window->cmdInst_Click(3);
             w.settle();
             EXPECT_GT(w.window->lastCalibrationPage->vfgHistory->Rows(), 1);
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        std::unique_ptr<InstrumentWindow> w = path.make ? path.make() : nullptr;
        testsupport::SlowSteps slow(ofTheDatabase, 2000);
        if (w) {
            path.run(*w);
            w->settle();
        } else {
            w = std::make_unique<InstrumentWindow>();
            EXPECT_TRUE(QFileInfo::exists(w->rig.folder.paths().database()));
        }
        EXPECT_GT(slow.steps(), 0);
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
        EXPECT_FALSE(w->window->busy.busy());
    }
}

// While a download waits long for the disk, the window shows that it works (its title, the
// wait cursor) and is drawn; once the download has ended, both are as they were.
TEST(DatabaseOffWindow, TheWindowShowsThatItWorksWhileItWaitsLongForTheDisk) {
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    w.window->show();
    const QString title = w.window->windowTitle();
    bool shownWorking = false, waitCursor = false;
    int paints = 0;
    struct PaintWatch : QObject {
        int& count;
        explicit PaintWatch(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } watch(paints);
    w.window->downloadPage->rtbLog->viewport()->installEventFilter(&watch);
    // Every COMMIT of the database lasts longer than a moment.
    platform::setFileStepDelay([&](FileStep step, const QString& at) {
        if (step == FileStep::Commit && at.contains("QM73.mdb"))
            QThread::msleep(platform::LongWaitMs + 100);
    });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (w.window->windowTitle() == title + " - Working...") shownWorking = true;
        if (QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            waitCursor = true;
    });
    look.start(20);
    w.click(1);
    platform::setFileStepDelay({});
    look.stop();
    w.settle();
    EXPECT_TRUE(shownWorking);
    EXPECT_TRUE(waitCursor);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(w.window->windowTitle(), title);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.statusTexts().contains("QM-73 Instrument Information Download Complete."));
}
