#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>

#include "platform/FileSteps.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/UserInput.h"

using testsupport::InstrumentWindow;
using testsupport::OtherConnection;

// The user's input and the window's own work while the window waits: for a locked database,
// for a COMMIT, for the instrument.

namespace {

const QString AlarmUpdate = "Alarm Trend Update Database.";
const QString AlarmComplete = "QM-73 Alarm Trend Download Complete.";
constexpr int AlarmButton = 3;

// A connected window whose instrument information has been read.
struct ReadWindow : InstrumentWindow {
    ReadWindow() {
        EXPECT_TRUE(connect());
        click(1);
    }
};

// Runs `each` on every pass of the window's events until it is stopped.
class EveryPass {
  public:
    explicit EveryPass(std::function<void()> each) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, std::move(each));
        timer_.start();
    }

  private:
    QTimer timer_;
};

}  // namespace

TEST(WindowWaits, AClickDuringAStoresCommitIsTakenOnlyOnceTheStoreHasEndedAndRefused) {
    // A slow disk keeps the COMMIT of the alarm trend waiting for its sync; meanwhile the user
    // clicks the Last Calibration page's menu button, whose page reads the database.
    ReadWindow w;
    QWidget* menu = w.window->cmdInst[3];
    std::optional<bool> storedWhenRefused;
    w.window->refusal().bell = [&] { storedWhenRefused = w.statusTexts().contains(AlarmComplete); };
    bool queued = false;
    std::atomic<int> passes{0};
    std::atomic<bool> waited{false};
    const QString log = w.rig.folder.paths().database() + "-wal";
    platform::setFileStepWatcher([&](platform::FileStep step, const QString& path) {
        if (step != platform::FileStep::SyncFile || path != log) return 0;
        QElapsedTimer held;
        held.start();
        while (passes < 20 && !held.hasExpired(3000))
            QThread::msleep(1);
        waited = waited || passes >= 20;
        return 0;
    });
    const auto unwatch = qScopeGuard([] { platform::setFileStepWatcher({}); });
    const EveryPass watch([&] {
        if (!w.statusTexts().contains(AlarmUpdate)) return;
        if (!std::exchange(queued, true)) testsupport::QueueClick(menu);
        ++passes;
    });
    w.click(AlarmButton);
    w.settle();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(w.statusTexts().contains(AlarmComplete));
    // The click did not run in the middle of the store: it was taken once the store had ended,
    // the download still running, and so refused, and told, not lost without a word.
    EXPECT_EQ(storedWhenRefused, true);
    EXPECT_TRUE(w.fraMenuHidden(4));
    const QStringList told = w.statusTexts();
    const qsizetype refused = told.indexOf(
        "Not started: \"Alarm Trend Download\" is running, and nothing else can start until it "
        "has ended. Ask again then.");
    EXPECT_GT(refused, told.indexOf(AlarmUpdate)) << told.join('\n').toStdString();
}

TEST(WindowWaits, NoClickSlipsIntoAWaitNestedInAnotherOutsideACommand) {
    // A statement outside any command finds the database locked; while it waits, the window's
    // clock runs a statement of its own, which waits too. A click made then waits for both.
    InstrumentWindow w;
    OtherConnection other(w.rig.folder.paths().database());
    ASSERT_TRUE(other.holdWhole());
    // The test's own timer: it never fires after the test, into what has gone.
    QTimer letGo;
    letGo.setSingleShot(true);
    QObject::connect(&letGo, &QTimer::timeout, [&] { other.letGo(); });
    QWidget* menu = w.window->cmdInst[3];
    bool inStatement = false;
    std::optional<bool> clickedInStatement;
    QObject::connect(w.window->cmdInst[3], &QAbstractButton::clicked,
                     [&] { clickedInStatement = inStatement; });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            testsupport::QueueClick(menu);
            letGo.start(100);
        });
        EXPECT_NO_THROW(w.db().query("Select Count(*) From Log_Head"));
    });
    inStatement = true;
    EXPECT_NO_THROW(w.db().query("Select SeqNo From Log_Head"));
    inStatement = false;
    w.settle();
    EXPECT_EQ(clickedInStatement, false);
}

TEST(WindowWaits, AnActionTakenDuringADownloadIsNotStartedAndToldSo) {
    // While the alarm trend comes in, the user opens the Last Calibration page, whose table
    // cannot be read: that is another command, not started while the download runs; the status
    // log says which one runs. Once the download has ended, the page is opened, and its error
    // is told when its own action ends.
    ReadWindow w;
    w.db().exec("Drop Table cLatestHist");
    QWidget* menu = w.window->cmdInst[3];
    bool toldDuring = false;
    w.rig.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message& m) {
        if (m.text.contains(w.rig.folder.paths().database()))
            toldDuring = !w.statusTexts().contains(AlarmComplete);
    };
    w.onRequest = [&](const QString& body) {
        if (body == "DJ,R,") testsupport::QueueClick(menu);
    };
    const size_t from = w.statusLines().size();
    w.click(AlarmButton);
    w.settle();
    EXPECT_TRUE(w.statusTexts().contains(AlarmComplete));
    EXPECT_FALSE(toldDuring);
    EXPECT_TRUE(w.statusTexts(from).contains(
        "Not started: \"Alarm Trend Download\" is running, and nothing else can start until it "
        "has ended. Ask again then."))
        << w.statusTexts(from).join('\n').toStdString();
    EXPECT_TRUE(w.fraMenuHidden(4));
    w.onRequest = {};
    w.rig.dialogs.messages.clear();
    testsupport::QueueClick(menu);
    w.settle();
    ASSERT_FALSE(w.rig.dialogs.messages.empty());
    EXPECT_TRUE(w.rig.dialogs.messages.back().text.contains(w.rig.folder.paths().database()));
}
