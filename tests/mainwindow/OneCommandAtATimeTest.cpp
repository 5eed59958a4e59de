#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "tests/mainwindow/LibraryWindow.h"
#include "tests/support/HeldDatabase.h"
#include "tests/support/UserInput.h"

// One command at a time: while a command of the window waits (on the disk, the database, the
// instrument), the user's click on another command starts nothing; the running command ends as
// it would have, and the command asked for can be run afterwards.

using testsupport::HeldDatabase;
using testsupport::LibraryWindow;

namespace {

const QString AllStored = "\"Complete Download\" finished: all 5 parts were stored.";

// A window with an instrument connected and its downloads stored, the Data page shown.
struct BusyWindow : LibraryWindow {
    BusyWindow() {
        EXPECT_TRUE(connect());
        click(0);
        settle();
        EXPECT_TRUE(statusTexts().contains(AllStored));
        answerPassword(true);
        openDataPage();
    }
    int heads() { return db().query("Select Count(*) As n From Log_Head").longValue(0, "n"); }
    // The first interval trend stored.
    int32_t firstTrend() {
        return db()
            .query("Select SeqNo From Log_Head Where Types = 1 Order By SeqNo")
            .longValue(0, "SeqNo");
    }
    // The delete menu taken on a key, its question answered Yes.
    void deleteAt(const QString& key) {
        page().mnuDelete->setData(key);
        rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
        page().mnuDelete->trigger();
        settle();
    }
};

}  // namespace

// While a command of the Data page or the data view waits on a disk that holds its steps, the
// user clicks the Download page's tab, then its Complete Download: the page is shown, the
// download is not started (not then, nor once the command has ended), and the status log says
// which command runs. The command that waited ends as it would have; the download can then be
// run, and stores its parts.
TEST(OneCommandAtATime, ACompleteDownloadClickedWhileAnotherCommandWaitsStartsNothing) {
    const struct {
        const char* name;
        std::function<void(BusyWindow&)> run;  // the command that waits, as the user gives it
        const char* running;                   // as the refusal names it: its caption
        int deleted;                           // downloads it deletes (-1: all)
    } cases[] = {
        {"delete all", [](BusyWindow& w) { w.deleteAt("0 #"); }, "Delete", -1},
        {"delete one", [](BusyWindow& w) { w.deleteAt(QString::number(w.firstTrend()) + " G"); },
         "Delete", 1},
        {"the library opened",
         [](BusyWindow& w) {
             w.window->fields.LogTreeDirty = true;
             w.window->RunAsCommand("Data", [&w] { w.window->cmdInst_Click(2); });
         },
         "Data", 0},
        {"the data view",
         [](BusyWindow& w) {
             w.window->RunAsCommand("View Data", [&w] {
                 w.window->dataView->SelectedLogType = 1;
                 w.window->dataView->SelectedLogSeqNo = w.firstTrend();
                 w.window->dataView->ShowDataView();
             });
         },
         "View Data", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BusyWindow w;
        const int before = w.heads();
        ASSERT_GT(before, 0);
        HeldDatabase database;
        // While the command waits for the database: the Download page's tab, then its Complete
        // Download, clicked as the user does; then the database goes on.
        QTimer clicks;
        int step = 0;
        QObject::connect(&clicks, &QTimer::timeout, [&] {
            if (step == 0) testsupport::QueueClick(w.window->cmdInst[0]);
            if (step == 1) testsupport::QueueClick(w.window->downloadPage->cmdDown[0]);
            if (step == 5) database.release();
            ++step;
        });
        const qsizetype requests = w.rig.serial.engine.requests.size();
        const size_t from = w.statusLines().size();
        database.hold();
        clicks.start(10);
        c.run(w);
        w.tick(5);
        clicks.stop();
        database.release();
        EXPECT_GT(step, 5);
        EXPECT_FALSE(w.rig.serial.engine.requests.mid(requests).contains("DR,R,"));
        EXPECT_FALSE(w.statusTexts(from).contains(AllStored));
        EXPECT_TRUE(w.statusTexts(from).contains(
            QStringLiteral("Not started: \"%1\" is running, and nothing else can start until "
                           "it has ended. Ask again then.")
                .arg(c.running)))
            << w.statusTexts(from).join('\n').toStdString();
        // The library as the command left it, the Download page shown.
        EXPECT_EQ(w.heads(), c.deleted < 0 ? 0 : before - c.deleted);
        EXPECT_FALSE(w.fraMenuHidden(0));
        // Asked again, the download runs, and stores its parts.
        const int left = w.heads();
        w.click(0);
        w.settle();
        EXPECT_TRUE(w.statusTexts(from).contains(AllStored));
        // What was deleted is stored again; what was there stays as it was.
        EXPECT_EQ(w.heads() > left, c.deleted != 0);
    }
}
