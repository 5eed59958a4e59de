#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/ModMain.h"
#include "mainwindow/library/LibraryKey.h"
#include "platform/Waiting.h"
#include "tests/support/Files.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/SlowSteps.h"

// No file of the program's folder is read or written on the window thread on the paths that
// read one: the data view that opens a stored trend (an interval trend as a table and as a
// graph, an alarm trend), the library's details of an alarm trend (its alarm point read from
// its trend file), the power off that brings the window back to its start (the settings file
// read again), the automatic run (which ends with that power off), and the window's start over
// a settings file of an earlier run. Each step of the folder lasts until the window's event
// loop has gone round: a step the window thread took, or one during which its events did not
// go on, is counted. The database's own steps are watched so by DatabaseOffWindowTest.

using platform::FileStep;
using testsupport::InstrumentWindow;

namespace {

const QByteArray EarlierSettings = "Retry\t5\r\n";

void withSettingsFile(testsupport::WindowRig& rig) {
    testsupport::writeFile(rig.folder.paths().settingsFile(), EarlierSettings);
}

// A connected window, a settings file of an earlier run in its folder.
std::unique_ptr<InstrumentWindow> connectedWindow() {
    auto w = std::make_unique<InstrumentWindow>(testsupport::FakeQM73::Typical(), withSettingsFile);
    EXPECT_TRUE(w->connect());
    return w;
}

// A connected window whose instrument's data were downloaded and stored whole, its database's
// connection closed again.
std::unique_ptr<InstrumentWindow> storedWindow() {
    std::unique_ptr<InstrumentWindow> w = connectedWindow();
    w->click(0);
    w->settle();
    platform::Database::close(w->rig.folder.paths().database());
    return w;
}

// The first stored download of the kind `types`.
int64_t firstStored(InstrumentWindow& w, int types) {
    return w.db()
        .query(QStringLiteral("Select SeqNo From Log_Head Where Types=? Order By SeqNo"), {types})
        .longValue(0, QStringLiteral("SeqNo"));
}

// The first stored download of the kind `types` opened in the data view as "View Data" opens
// it, in the view `view` (0: the table, 1: the graph).
void viewData(InstrumentWindow& w, int types, int view) {
    const int64_t seqNo = firstStored(w, types);
    ASSERT_GT(seqNo, 0);
    w.window->cmdInst_Click(2);
    w.settle();
    w.window->dataPage->optBrowse[view]->setEnabled(true);
    w.window->dataPage->optBrowse[view]->setChecked(true);
    w.window->dataView->SelectedLogType = types;
    w.window->dataView->SelectedLogSeqNo = seqNo;
    w.window->logLibrary->cmdDetail_Click();
    w.settle();
    EXPECT_GT(w.window->dataPage->vfgBrowse->Rows(), 1);
    if (view == 1) {
        EXPECT_GT(w.window->dataPage->zvdGraph->SampleCount, 0);
    }
}

}  // namespace

TEST(ReadsOffWindow, NoFileIsReadOrWrittenOnTheWindowThreadOnAPathThatReadsOne) {
    // The window a path runs on: one whose instrument's data are stored (the paths that only
    // read them share it), a connected one of its own, or none (the start is the path).
    enum class On { Stored, Connected, Start };
    struct Path {
        const char* name;
        On on;
        std::function<void(InstrumentWindow&)> run;
        QString read;  // the end of the name of a file the path reads
    };
    const std::vector<Path> paths = {
        {"the data view, an interval trend's table", On::Stored,
         [](InstrumentWindow& w) { viewData(w, 1, 0); }, ".Dat"},
        {"the data view, an alarm trend", On::Stored,
         [](InstrumentWindow& w) { viewData(w, 2, 0); }, ".Dat"},
        {"the data view, an interval trend's graph", On::Stored,
         [](InstrumentWindow& w) { viewData(w, 1, 1); }, ".Dat"},
        {"the library's details of an alarm trend", On::Stored,
         [](InstrumentWindow& w) {
             w.window->cmdInst_Click(2);
             w.settle();
             w.window->logLibrary->ShowLogDetail(library::LibraryKey::parse(
                 QString::number(firstStored(w, 2)) + QStringLiteral(" K")));
             w.settle();
         },
         ".Dat"},
        {"the power off", On::Connected,
         [](InstrumentWindow& w) {
             w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
             w.window->downloadCommands->cmdDown_Click(8);
             EXPECT_TRUE(w.fake.poweredOff);
         },
         "QM73.ini"},
        {"the automatic run", On::Connected,
         [](InstrumentWindow& w) {
             core::AutoRemoveData = true;
             const auto off = qScopeGuard([] { core::AutoRemoveData = false; });
             w.window->downloadCommands->RunAutomaticDownload();
             EXPECT_TRUE(w.fake.poweredOff);
         },
         "QM73.ini"},
        {"the start", On::Start, nullptr, "QM73.ini"},
    };
    std::unique_ptr<InstrumentWindow> stored;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        std::unique_ptr<InstrumentWindow> own;
        if (path.on == On::Stored && !stored) stored = storedWindow();
        if (path.on == On::Connected) own = connectedWindow();
        InstrumentWindow* w = path.on == On::Stored ? stored.get() : own.get();
        // Every step of a file, read or written, wherever it lies (the database engine's own
        // are watched elsewhere); the names of the files opened to be read (the watcher sees
        // one step at a time).
        QStringList read;
        testsupport::SlowSteps slow(
            [&read](FileStep step, const QString& at) {
                if (step == FileStep::EngineOpen || step == FileStep::EngineRead ||
                    step == FileStep::EngineWrite)
                    return false;
                if (step == FileStep::OpenRead) read << QFileInfo(at).fileName();
                return true;
            },
            2000);
        if (w) {
            path.run(*w);
            w->settle();
        } else {
            own = std::make_unique<InstrumentWindow>(testsupport::FakeQM73::Typical(),
                                                     withSettingsFile);
            w = own.get();
            EXPECT_EQ(core::RetryLimit, 5);
        }
        EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&path](const QString& name) {
            return name.endsWith(path.read);
        })) << read.join(' ').toStdString();
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
        EXPECT_FALSE(w->window->busy.busy());
    }
}

// While a read waits long for the disk (the data view's trend file; the settings file read
// again after a power off), the window shows that it works (its title, the wait cursor) and is
// drawn; once the read has ended, both are as they were.
TEST(ReadsOffWindow, TheWindowShowsThatItWorksWhileAReadWaitsLong) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<InstrumentWindow>()> make;
        std::function<void(InstrumentWindow&)> run;
        QString read;  // the end of the name of the file whose open lasts
    } cases[] = {
        {"the data view", storedWindow, [](InstrumentWindow& w) { viewData(w, 1, 0); }, ".Dat"},
        {"the power off", connectedWindow,
         [](InstrumentWindow& w) {
             w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
             w.window->downloadCommands->cmdDown_Click(8);
         },
         "QM73.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<InstrumentWindow> w = c.make();
        w->window->show();
        w->settle();
        const QString title = w->window->windowTitle();
        bool shownWorking = false, waitCursor = false;
        int paints = 0;
        struct PaintWatch : QObject {
            int& count;
            explicit PaintWatch(int& n) : count(n) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++count;
                return false;
            }
        } watch(paints);
        w->window->downloadPage->rtbLog->viewport()->installEventFilter(&watch);
        w->window->dataPage->vfgBrowse->installEventFilter(&watch);
        // Each open of the file lasts longer than a moment, as on a slow disk.
        platform::setFileStepDelay([&c](FileStep step, const QString& at) {
            if (step == FileStep::OpenRead && at.endsWith(c.read))
                QThread::msleep(platform::LongWaitMs + 100);
        });
        const auto undelayed = qScopeGuard([] { platform::setFileStepDelay({}); });
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (w->window->windowTitle() == title + " - Working...") shownWorking = true;
            const QCursor* cursor = QApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor) waitCursor = true;
        });
        look.start(20);
        c.run(*w);
        look.stop();
        w->settle();
        EXPECT_TRUE(shownWorking);
        EXPECT_TRUE(waitCursor);
        EXPECT_GT(paints, 0);
        EXPECT_EQ(w->window->windowTitle(), title);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
