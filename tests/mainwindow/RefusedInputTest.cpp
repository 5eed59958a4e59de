#include <gtest/gtest.h>

#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <functional>

#include "core/ModMain.h"
#include "mainwindow/shell/Captions.h"
#include "tests/mainwindow/LibraryWindow.h"
#include "tests/support/HeldDatabase.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserInput.h"
#include "trendview/BrowseControls.h"

// What the user gives on a command's control while another command runs: refused before it
// reaches the control, so that every control shows what is in force; told once, by the name of
// the command that runs, where the user looks. What the program changes itself is never refused.

using testsupport::HeldDatabase;
using testsupport::LibraryWindow;

namespace {

const QString NotStarted = QStringLiteral("Not started: ");
const QString AutoStart = QStringLiteral("QM-73 Start Automatic Download.");

// The refusal as the Download page's status log tells it, and as the status bar does.
QString refusalOf(const QString& running) {
    return QStringLiteral(
               "Not started: \"%1\" is running, and nothing else can start until it "
               "has ended. Ask again then.")
        .arg(running);
}
QString shortRefusalOf(const QString& running) {
    return QStringLiteral("Not started: \"%1\" is running. Ask again once it has ended.")
        .arg(running);
}

// A window whose instrument's downloads are stored (with "-R": the record file's suffix shows),
// the instrument taken out of its cradle since; the bells it rings are counted.
struct RefusalWindow : LibraryWindow {
    int bells = 0;

    RefusalWindow() : LibraryWindow([](testsupport::WindowRig&) { core::SwitchR = true; }) {
        EXPECT_TRUE(connect());
        click(0);
        settle();
        EXPECT_TRUE(takeOut());
        window->refusal().bell = [this] { ++bells; };
        window->activateWindow();
        settle();
    }
    // An edit that has the focus hands its text over as it loses it: while the window is
    // whole, as its close does, not while it is taken apart.
    ~RefusalWindow() {
        window->hide();
        settle();
    }
    int32_t firstTrend() {
        return db()
            .query("Select SeqNo From Log_Head Where Types = 1 Order By SeqNo")
            .longValue(0, "SeqNo");
    }
    void showPage(int menuButton) {
        window->cmdInst_Click(menuButton);
        settle();
    }
    // The first interval trend in the data view, as a table or a graph.
    void openTrend(bool graph) {
        window->dataPage->optBrowse[graph ? 1 : 0]->setChecked(true);
        window->dataView->SelectedLogType = 1;
        window->dataView->SelectedLogSeqNo = firstTrend();
        window->dataView->ShowDataView();
        for (int i = 0; i < 6; ++i)
            window->fraMenu[i]->setVisible(i == 3);
        window->Form_Resize();
        settle();
    }
    // A command that waits for the database while `give` gives the user's input: the Last
    // Calibration page's reading, or on that page the library's. Named `running`.
    QString duringACommand(const std::function<void()>& give) {
        const bool calibrations = !fraMenuHidden(4);
        HeldDatabase database;
        QTimer steps;
        int step = 0;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (step == 0) give();
            if (step == 4) database.release();
            ++step;
        });
        database.hold();
        steps.start(10);
        const QString running = shell::CaptionOf(window->cmdInst[calibrations ? 2 : 3]);
        window->RunAsCommand(running, [this, calibrations] {
            if (!calibrations) return window->calibrationList->ShowCalibrationHistory();
            window->fields.LogTreeDirty = true;
            window->BuildLogTree();
        });
        steps.stop();
        database.release();
        settle();
        return running;
    }
    QString statusBar() const { return window->refusal().shown(); }
    QStringList refusalLines(size_t from) const { return statusTexts(from).filter(NotStarted); }
    QTreeWidgetItem* kindNode(const QString& text) {
        const QList<QTreeWidgetItem*> found =
            tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void addLatestCalibration(const QString& serial) {
        db().exec(
            "Insert Into cLatestHist (SerialNo, UserID, WriteDates, CalLimit, Gas4Name, "
            "Gas4Enable, Gas4CalDate, Gas4Before, Gas4After, Gas4AutoCal, Gas4Point) "
            "Values (?,?,?,?,?,?,?,?,?,?,?)",
            {serial, QStringLiteral("U1"), rt::OleDate::DateSerial(2026, 6, 12), 180,
             QStringLiteral("O2"), true, rt::OleDate::DateSerial(2026, 3, 1), 20.5f, 20.9f, 20.9f,
             int16_t(1)});
    }
};

// A click on a box or an option button where it takes it: on its mark.
void clickBox(QAbstractButton* box) {
    testsupport::QueueClick(box, {8, box->height() / 2});
}

QString ticked(const QAbstractButton* box) {
    return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
}

}  // namespace

// A stored interval or alarm trend opened from the library: the graph filled behind the table
// sets its boxes and its zoom list in code, which is the program's own doing: nothing is
// refused, told or rung, and the graph is drawn at the zoom its list shows.
TEST(RefusedInput, AStoredTrendOpensFromTheLibraryWithNothingRefused) {
    for (const char* kind : {"Interval Trend", "Alarm Trend"}) {
        SCOPED_TRACE(kind);
        RefusalWindow w;
        // A trend seen before on a graph zoomed in.
        w.openTrend(true);
        w.window->dataPage->cmbBrowse->setCurrentIndex(1);
        ASSERT_GT(w.window->dataPage->zvdGraph->Zoom(), 1);
        w.window->dataPage->optBrowse[0]->setChecked(true);
        w.showPage(2);
        QTreeWidgetItem* node = w.kindNode(QString::fromLatin1(kind));
        ASSERT_NE(node, nullptr);
        w.window->logLibrary->tvwLog_NodeClick(node);
        const size_t from = w.statusLines().size();
        w.page().cmdDetail->click();
        w.settle();
        EXPECT_FALSE(w.fraMenuHidden(3));
        EXPECT_EQ(w.refusalLines(from), QStringList());
        EXPECT_EQ(w.statusBar(), QString());
        EXPECT_EQ(w.bells, 0);
        const QComboBox& zoom = *w.window->dataPage->cmbBrowse;
        EXPECT_EQ(zoom.currentText(), "1");
        EXPECT_EQ(w.window->dataPage->zvdGraph->Zoom(), 1);
    }
}

// Each page opened by the user's click on its menu button, and a trend opened in the data view:
// what a page does as it opens (its reads, its fills, the waits they take) is the program's own,
// and nothing of it is refused, told or rung.
TEST(RefusedInput, EveryPageOpensWithNothingRefused) {
    RefusalWindow w;
    const size_t from = w.statusLines().size();
    QSet<QWidget*> shown;
    for (const int button : {1, 2, 3, 4, 0}) {
        testsupport::QueueClick(w.window->cmdInst[button]);
        w.settle();
        for (QWidget* page : w.window->fraMenu)
            if (!page->isHidden()) shown.insert(page);
    }
    EXPECT_EQ(shown.size(), 5);
    EXPECT_FALSE(w.fraMenuHidden(0));
    w.openTrend(true);
    w.openTrend(false);
    EXPECT_EQ(w.refusalLines(from), QStringList());
    EXPECT_EQ(w.statusBar(), QString());
    EXPECT_EQ(w.bells, 0);
}

// Every control that starts a command, clicked or keyed as the user does while a command waits:
// it shows afterwards what it showed before, which is what is in force; one line and one bell
// tell the refusal, on the page shown (the Download page's status log, the window's status bar
// elsewhere). The automatic mode in force is the one its box shows: an instrument put in after
// a refused click is run automatically exactly when the box is ticked.
TEST(RefusedInput, AControlRefusedDuringACommandShowsWhatIsInForce) {
    using W = RefusalWindow;
    const auto automatic = [](W& w) {
        w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
        w.window->downloadPage->chkAutoLoad[0]->click();
        w.settle();
    };
    const auto autoBoxes = [](W& w) {
        return ticked(w.window->downloadPage->chkAutoLoad[0]) +
               QStringLiteral(" mode %1 ").arg(core::AutoLoadMode) +
               ticked(w.window->downloadPage->chkAutoLoad[1]) +
               QStringLiteral(" removal %1").arg(core::AutoRemoveData);
    };
    const auto dataView = [](W& w) {
        dataview::DataViewPage& p = *w.window->dataPage;
        QString s = ticked(p.optBrowse[0]) + ticked(p.optBrowse[1]) + ticked(p.chkEvent) +
                    ticked(p.chkOutline) + QStringLiteral(" outline %1").arg(core::OutlineMode);
        for (int gas = 0; gas < 4; ++gas)
            s += ticked(p.chkBrowse[gas]) +
                 QStringLiteral(" shown %1 ").arg(p.zvdGraph->SampleVisible(gas));
        s += ticked(p.chkBrowse[trendview::BrowseBox::Event]) +
             QStringLiteral(" marks %1 ").arg(p.zvdGraph->EventVisible(0));
        return s +
               QStringLiteral("rows %1 zoom %2 of %3 ")
                   .arg(p.vfgBrowse->Rows())
                   .arg(p.cmbBrowse->currentText())
                   .arg(p.zvdGraph->Zoom()) +
               (p.zvdGraph->isHidden() ? "table" : "graph");
    };
    const auto library = [](W& w) {
        platform::KeyedTree& tree = w.tree();
        const QTreeWidgetItem* node = tree.SelectedNode();
        const QTreeWidgetItem* item = w.list().SelectedItem();
        // Where each shows its choice, as the user sees it.
        const QTreeWidgetItem* nodeShown = tree.currentItem();
        const QTreeWidgetItem* itemShown = w.list().currentItem();
        return QStringLiteral("%1 (%2) %3 (%4) ")
                   .arg(node ? tree.KeyOf(node) : "-", nodeShown ? tree.KeyOf(nodeShown) : "-",
                        item ? w.list().KeyOf(item) : "-",
                        itemShown ? w.list().KeyOf(itemShown) : "-") +
               QStringLiteral("%1 %2 %3 | ")
                   .arg(ticked(w.page().chkLog[0]), ticked(w.page().chkLog[1]),
                        w.fraMenuHidden(3) ? "library" : "data view") +
               w.listLines().join('/') + " | " + w.treeLines().join('/');
    };
    const auto calibrations = [](W& w) {
        library::LastCalibrationPage& p = *w.window->lastCalibrationPage;
        return ticked(p.optHistory[0]) + ticked(p.optHistory[1]) +
               QStringLiteral(" row %1 of %2").arg(p.vfgHistory->Row()).arg(p.vfgHistory->Rows());
    };
    const auto openLibrary = [](W& w) {
        w.showPage(2);
        w.window->logLibrary->tvwLog_NodeClick(w.kindNode("Interval Trend"));
        w.settle();
    };
    const struct {
        const char* name;
        std::function<void(W&)> prepare;     // the page shown and what is in force
        std::function<void(W&)> give;        // the user's input during the command
        std::function<QString(W&)> shown;    // what must stay
        std::function<void(W&)> after = {};  // what follows
    } cases[] = {
        {"Automatic Download ticked", [](W& w) { w.showPage(0); },
         [](W& w) { clickBox(w.window->downloadPage->chkAutoLoad[0]); }, autoBoxes,
         [](W& w) {
             EXPECT_TRUE(w.putIn(testsupport::FakeQM73::Typical()));
             w.tick(10);
             EXPECT_FALSE(w.statusTexts().contains(AutoStart));
         }},
        {"Automatic Download unticked",
         [&](W& w) {
             w.showPage(0);
             automatic(w);
         },
         [](W& w) { clickBox(w.window->downloadPage->chkAutoLoad[0]); }, autoBoxes,
         [](W& w) {
             // Run automatically, it ends switched off.
             w.putIn(testsupport::FakeQM73::Typical());
             w.tick(10);
             EXPECT_TRUE(w.statusTexts().contains(AutoStart));
         }},
        {"Automatic Data Removal ticked",
         [&](W& w) {
             w.showPage(0);
             automatic(w);
         },
         [](W& w) { clickBox(w.window->downloadPage->chkAutoLoad[1]); }, autoBoxes},
        {"the record file's suffix typed into",
         [](W& w) {
             w.showPage(0);
             w.window->downloadPage->txtSuffix->setFocus();
         },
         [](W& w) { testsupport::QueueKey(w.window->downloadPage->txtSuffix, Qt::Key_X, "x"); },
         [](W& w) {
             return w.window->downloadPage->txtSuffix->text() + "/" + core::FactoryRecordSuffix;
         }},
        {"text dropped on the record file's suffix", [](W& w) { w.showPage(0); },
         [](W& w) { testsupport::DropText(w.window->downloadPage->txtSuffix, "-X"); },
         [](W& w) {
             return w.window->downloadPage->txtSuffix->text() + "/" + core::FactoryRecordSuffix;
         }},
        {"the graph chosen", [](W& w) { w.openTrend(false); },
         [](W& w) { clickBox(w.window->dataPage->optBrowse[1]); }, dataView},
        {"Event only ticked", [](W& w) { w.openTrend(false); },
         [](W& w) { clickBox(w.window->dataPage->chkEvent); }, dataView},
        {"Condensed unticked", [](W& w) { w.openTrend(false); },
         [](W& w) { clickBox(w.window->dataPage->chkOutline); }, dataView},
        {"the graph's event marks hidden", [](W& w) { w.openTrend(true); },
         [](W& w) { clickBox(w.window->dataPage->chkBrowse[trendview::BrowseBox::Event]); },
         dataView},
        {"the zoom turned by the wheel", [](W& w) { w.openTrend(true); },
         [](W& w) { testsupport::QueueWheel(w.window->dataPage->cmbBrowse, 2); }, dataView},
        {"the zoom changed by a key",
         [](W& w) {
             w.openTrend(true);
             w.window->dataPage->cmbBrowse->setFocus();
         },
         [](W& w) { testsupport::QueueKey(w.window->dataPage->cmbBrowse, Qt::Key_Down); },
         dataView},
        {"another node of the tree", openLibrary,
         [](W& w) {
             QTreeWidgetItem* node = w.node({"03/24"});
             testsupport::QueueClick(w.tree().viewport(), LibraryWindow::centreOf(w.tree(), node));
         },
         library},
        {"a download of the list double clicked", openLibrary,
         [](W& w) {
             QTreeWidgetItem* item = w.list().Item(w.list().Count() - 1);
             testsupport::QueueDoubleClick(w.list().viewport(),
                                           LibraryWindow::centreOf(w.list(), item));
         },
         library},
        {"a grouping box ticked", openLibrary, [](W& w) { clickBox(w.page().chkLog[1]); }, library},
        {"the other view of the calibrations", [](W& w) { w.showPage(3); },
         [](W& w) { clickBox(w.window->lastCalibrationPage->optHistory[1]); }, calibrations},
        {"the next calibration by the Down key",
         [](W& w) {
             w.addLatestCalibration("B2");
             w.addLatestCalibration("C3");
             w.showPage(3);
             w.window->lastCalibrationPage->vfgHistory->setFocus();
         },
         [](W& w) {
             testsupport::QueueKey(w.window->lastCalibrationPage->vfgHistory, Qt::Key_Down);
         },
         calibrations},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefusalWindow w;
        c.prepare(w);
        const QString before = c.shown(w);
        const bool downloadPage = !w.fraMenuHidden(0);
        const size_t from = w.statusLines().size();
        const QString running = w.duringACommand([&] { c.give(w); });
        EXPECT_EQ(c.shown(w), before);
        EXPECT_EQ(w.bells, 1);
        EXPECT_EQ(w.refusalLines(from),
                  downloadPage ? QStringList{refusalOf(running)} : QStringList());
        EXPECT_EQ(w.statusBar(), downloadPage ? QString() : shortRefusalOf(running));
        if (c.after) c.after(w);
    }
}

// A click on a command while another runs: one line and one bell, naming the command that runs
// by its control's caption, on the page the user looks at; the window's close asked meanwhile
// is refused without a question, as before.
TEST(RefusedInput, ARefusalNamesTheCommandThatRunsWhereTheUserLooks) {
    using W = RefusalWindow;
    // The user's input given once, inside the instrument's waits of the run that `running` tells.
    const auto duringTheRun = [](W& w, const std::function<bool()>& running,
                                 const std::function<void()>& give) {
        auto given = std::make_shared<bool>(false);
        w.onRequest = [running, give, given](const QString&) {
            if (*given || !running()) return;
            *given = true;
            give();
        };
    };
    const auto clickANode = [](W& w) {
        testsupport::QueueClick(w.tree().viewport(),
                                LibraryWindow::centreOf(w.tree(), w.node({"03/24"})));
    };
    const struct {
        const char* name;
        std::function<void(W&)> run;  // the command, and the click on another meanwhile
        const char* running;          // as its caption names it
        bool statusLog;               // told on the Download page's status log
    } cases[] = {
        {"a deletion",
         [&](W& w) {
             w.showPage(2);
             HeldDatabase database;
             QTimer steps;
             int step = 0;
             QObject::connect(&steps, &QTimer::timeout, [&] {
                 if (step == 0) {
                     clickANode(w);
                     testsupport::QueueClick(w.window->cmdInst[5]);
                     QMetaObject::invokeMethod(w.window.get(), [&w] { w.window->close(); });
                 }
                 if (step == 4) database.release();
                 ++step;
             });
             database.hold();
             steps.start(10);
             w.answerPassword(true);
             w.page().mnuDelete->setData(QStringLiteral("0 #"));
             w.rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
             w.page().mnuDelete->trigger();
             steps.stop();
         },
         "Delete", false},
        {"the data view opened",
         [](W& w) {
             w.showPage(2);
             w.window->logLibrary->tvwLog_NodeClick(w.kindNode("Interval Trend"));
             HeldDatabase database;
             QTimer steps;
             int step = 0;
             QObject::connect(&steps, &QTimer::timeout, [&] {
                 if (step == 0) testsupport::QueueClick(w.window->cmdInst[2]);
                 if (step == 4) database.release();
                 ++step;
             });
             database.hold();
             steps.start(10);
             w.page().cmdDetail->click();
             steps.stop();
         },
         "View Data", false},
        {"a download",
         [&](W& w) {
             EXPECT_TRUE(w.putIn(testsupport::FakeQM73::Typical()));
             w.showPage(0);
             duringTheRun(
                 w, [&w] { return w.window->busy.busy(); },
                 [&w] { testsupport::QueueClick(w.window->cmdInst[3]); });
             w.click(0);
         },
         "Complete Download", true},
        {"an automatic run",
         [&](W& w) {
             w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
             w.window->downloadPage->chkAutoLoad[0]->click();
             w.showPage(2);
             duringTheRun(
                 w, [] { return download::ActivityCode == 6; }, [&] { clickANode(w); });
             // The run ends with the instrument switched off.
             w.putIn(testsupport::FakeQM73::Typical());
             w.tick(20);
         },
         "Automatic Download", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefusalWindow w;
        const size_t from = w.statusLines().size();
        const size_t asked = w.rig.dialogs.messages.size();
        c.run(w);
        w.settle();
        w.onRequest = {};
        EXPECT_EQ(w.bells, 1);
        const QString running = QString::fromLatin1(c.running);
        EXPECT_EQ(w.refusalLines(from),
                  c.statusLog ? QStringList{refusalOf(running)} : QStringList());
        EXPECT_EQ(w.statusBar(), c.statusLog ? QString() : shortRefusalOf(running));
        // No question was asked of the close; the window stays.
        for (size_t i = asked; i < w.rig.dialogs.messages.size(); ++i)
            EXPECT_NE(w.rig.dialogs.messages[i].text, "End ?");
        EXPECT_TRUE(w.window->isVisible());
    }
}

// The refusal on the window's status bar, in each language, at the window's first size and at
// its least: the whole line shows below the page, whichever command it names; and every page at
// the least size with the bar below it.
TEST(RefusedInput, PicturesOfARefusalOnTheStatusBar) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        SCOPED_TRACE(suffix);
        const testsupport::LanguageScope scope(language);
        RefusalWindow w;
        w.showPage(2);
        const QString running = w.duringACommand([&w] { testsupport::QueueClick(&w.tree()); });
        ASSERT_EQ(w.statusBar(), platform::LoadResText(5800, {running}));
        // The longest line: the one naming the command of the longest caption.
        QString longest;
        for (const auto& [key, control] : w.window->controls().all())
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                const QString told = platform::LoadResText(5800, {shell::CaptionOf(button)});
                if (told.size() > longest.size()) longest = told;
            }
        const QStatusBar& bar = *w.window->statusBar();
        for (const auto& [size, name] :
             {std::pair{QSize(1024, 720), "first"}, std::pair{w.window->minimumSize(), "least"}}) {
            w.window->resize(size);
            w.settle();
            // The line's room: the bar less its margins.
            EXPECT_LE(bar.fontMetrics().horizontalAdvance(longest), bar.width() - 18)
                << name << ": " << longest.toStdString();
            EXPECT_GE(bar.geometry().top(), w.window->centralWidget()->geometry().bottom()) << name;
            testsupport::savePicture(*w.window,
                                     QStringLiteral("frmMain-refusal-%1-%2").arg(name, suffix));
        }
        // Every page at the least size, the bar taking its room below it.
        for (int page = 0; page < 6; ++page) {
            for (int i = 0; i < 6; ++i)
                w.window->fraMenu[i]->setVisible(i == page);
            w.window->Form_Resize();
            w.settle();
            testsupport::savePicture(
                *w.window, QStringLiteral("frmMain-least-page%1-%2").arg(page).arg(suffix));
        }
    }
}
