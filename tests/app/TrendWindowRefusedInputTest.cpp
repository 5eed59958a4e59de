#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>
#include <functional>

#include "mainwindow/common/MenuPages.h"
#include "mainwindow/shell/Captions.h"
#include "platform/Twips.h"
#include "tests/app/TrendWindowRig.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserInput.h"
#include "trendview/BrowseControls.h"

// The alarm-trend window, shown modally over the main window, is no command itself: its view
// options, boxes, zoom list and buttons take the user's input while nothing runs from it. While
// its own command runs (a print, an export), what the user gives on them never reaches them: they
// show what is in force, and one line in the window, with one bell, tells what runs.

using testsupport::TrendWindowRig;
namespace Command = trendview::BrowseCommand;

namespace {

QString shortRefusalOf(const QString& running) {
    return QStringLiteral("Not started: \"%1\" is running. Ask again once it has ended.")
        .arg(running);
}

QString ticked(const QAbstractButton* box) {
    return box->isChecked() ? QStringLiteral("ticked ") : QStringLiteral("not ticked ");
}

// A click on a box or an option button where it takes it: on its mark.
void clickBox(QAbstractButton* box) {
    testsupport::QueueClick(box, {8, box->height() / 2});
}

// The main window with a stored alarm trend, and the alarm-trend window made for it; the bells
// the refusals ring are counted.
struct RefusalTrendWindow : TrendWindowRig {
    int bells = 0;
    int32_t alarm = 0;

    RefusalTrendWindow() {
        alarm = storeAlarm({});
        window->refusal().bell = [this] { ++bells; };
    }
    alarmtrend::FrmIntermittence& f() { return form(); }
    // The window on the alarm trend (or the first interval trend) in the table or the graph,
    // shown as the user sees it.
    void show(bool graph, bool interval = false) {
        dataPageView(graph, true);
        if (interval)
            openTrend(seqNoOf(1), 1);
        else
            openTrend(alarm);
        f().activateWindow();
        settle();
    }
    // What the window shows and has done: its view, summary, boxes, zoom and what its commands
    // left behind.
    QString shown() {
        QString s = ticked(f().optBrowse[0]) + ticked(f().optBrowse[1]) + ticked(f().chkEvent) +
                    (f().zvdGraph->isHidden() ? "table " : "graph ") +
                    (f().vfgSummary->isHidden() ? "no summary " : "summary ");
        for (QCheckBox* box : f().chkBrowse)
            s += ticked(box);
        return s +
               QStringLiteral("cursor %1 rows %2 zoom %3 of %4 ")
                   .arg(f().zvdGraph->CursorVisible())
                   .arg(f().vfgBrowse->Rows())
                   .arg(f().cmbBrowse->currentText())
                   .arg(f().zvdGraph->Zoom()) +
               QStringLiteral("prints %1 exports asked %2 clipboard %3 ")
                   .arg(rig.printed.size())
                   .arg(rig.dialogs.saveRequests.size())
                   .arg(QGuiApplication::clipboard()->text()) +
               (f().isVisible() ? "open" : "closed");
    }
    // The window's command `index` started while the user's input `give` is under way.
    void duringCommand(int index, const std::function<void()>& give) {
        give();
        f().cmdBrowse[index]->click();
        settle();
    }
};

}  // namespace

// Each control of the window clicked or keyed while the window prints or exports: it shows
// afterwards what it showed before, which is what is in force; one line in the window and one
// bell tell the refusal by the command's caption; the main window tells nothing.
TEST(TrendWindowRefusedInput, AControlRefusedDuringTheWindowsCommandShowsWhatIsInForce) {
    using W = RefusalTrendWindow;
    const struct {
        const char* name;
        bool graph;
        std::function<void(W&)> give;  // the user's input during the command
        int command = Command::Print;  // the command that runs
        bool interval = false;         // an interval trend opened
    } cases[] = {
        {"the graph chosen", false, [](W& w) { clickBox(w.f().optBrowse[1]); }},
        {"the table chosen", true, [](W& w) { clickBox(w.f().optBrowse[0]); }},
        {"Event Only ticked", false, [](W& w) { clickBox(w.f().chkEvent); }, Command::Print, true},
        {"the cursor shown", true,
         [](W& w) { clickBox(w.f().chkBrowse[trendview::BrowseBox::Cursor]); }},
        {"the zoom turned by the wheel", true,
         [](W& w) { testsupport::QueueWheel(w.f().cmbBrowse, 2); }},
        {"the graph chosen by a key", false,
         [](W& w) {
             w.f().optBrowse[1]->setFocus();
             testsupport::QueueKey(w.f().optBrowse[1], Qt::Key_Space, " ");
         }},
        {"Summary", false,
         [](W& w) { testsupport::QueueClick(w.f().cmdBrowse[Command::Summary]); }},
        {"To clipboard", false,
         [](W& w) { testsupport::QueueClick(w.f().cmdBrowse[Command::ToClipboard]); }},
        {"Export", false, [](W& w) { testsupport::QueueClick(w.f().cmdBrowse[Command::Export]); }},
        {"Return", true, [](W& w) { testsupport::QueueClick(w.f().cmdBrowse[Command::Return]); }},
        {"Print during an export", false,
         [](W& w) {
             w.rig.dialogs.fileNames.push_back(w.rig.folder.path() + "/trend.csv");
             testsupport::QueueClick(w.f().cmdBrowse[Command::Print]);
         },
         Command::Export},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefusalTrendWindow w;
        w.show(c.graph, c.interval);
        QGuiApplication::clipboard()->setText(QStringLiteral("as it was"));
        const QString before = w.shown();
        const size_t printed = w.rig.printed.size(), asked = w.rig.dialogs.saveRequests.size();
        const size_t lines = w.statusLines().size();
        w.duringCommand(c.command, [&] { c.give(w); });
        // The command ran once, as asked.
        EXPECT_EQ(w.rig.printed.size(), printed + (c.command == Command::Print ? 1 : 0));
        EXPECT_EQ(w.rig.dialogs.saveRequests.size(),
                  asked + (c.command == Command::Export ? 1 : 0));
        w.rig.printed.resize(printed);
        w.rig.dialogs.saveRequests.resize(asked);
        EXPECT_EQ(w.shown(), before);
        EXPECT_EQ(w.bells, 1);
        const QString running = shell::CaptionOf(w.f().cmdBrowse[c.command]);
        EXPECT_EQ(w.f().lblRefused->text(), shortRefusalOf(running));
        EXPECT_TRUE(w.f().lblRefused->isVisible());
        EXPECT_EQ(w.window->refusal().shown(), QString());
        EXPECT_EQ(w.statusTexts(lines).filter("Not started: "), QStringList());
        // The user's next click that goes through takes the line away.
        testsupport::QueueClick(w.f().vfgSummary);
        w.settle();
        EXPECT_FALSE(w.f().lblRefused->isVisible());
        w.close();
    }
}

// Nothing running, the window's controls take the user's clicks though it counts as a wait
// while it is open; and while its print runs, the main window below it starts nothing.
TEST(TrendWindowRefusedInput, TheWindowsControlsWorkWhileNothingRunsFromIt) {
    RefusalTrendWindow w;
    w.show(false);
    clickBox(w.f().optBrowse[1]);
    w.settle();
    testsupport::QueueClick(w.f().cmdBrowse[Command::Summary]);
    w.settle();
    EXPECT_FALSE(w.f().zvdGraph->isHidden());
    EXPECT_TRUE(w.f().vfgSummary->isHidden());
    EXPECT_EQ(w.bells, 0);
    EXPECT_FALSE(w.f().lblRefused->isVisible());
    const auto pages = [&w] {
        QString shown;
        for (QGroupBox* page : w.window->fraMenu)
            shown += page->isHidden() ? '-' : '+';
        return shown;
    };
    const QString before = pages();
    w.duringCommand(Command::Print, [&] {
        testsupport::QueueClick(w.window->cmdInst[mainwindow::MenuButton::Data]);
    });
    EXPECT_EQ(pages(), before);
    EXPECT_TRUE(w.f().isVisible());
}

// Opened by the data page's trend search, the window is a wait of the data page's command: a
// refusal in it names the window's own command that runs, in the window.
TEST(TrendWindowRefusedInput, OpenedByTheTrendSearchARefusalNamesTheWindowsCommand) {
    RefusalTrendWindow w;
    core::TrendSearchBefore = -30;
    core::TrendSearchAfter = 45;
    testsupport::AlarmTrend t;
    t.serial = "SN000001";
    t.date = testsupport::AlarmEvent.addSeconds(20);
    w.storeAlarm(t);
    w.open(1);
    platform::FlexGrid& table = *w.page().vfgBrowse;
    const int row = testsupport::alarmRow(table);
    ASSERT_GT(row, 0);
    QString told, summary;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w.form(), [&] {
        if (!w.form().isVisible()) return;
        watch.stop();
        w.f().activateWindow();
        summary = w.f().vfgSummary->isHidden() ? "hidden" : "shown";
        w.duringCommand(Command::Print,
                        [&] { testsupport::QueueClick(w.f().cmdBrowse[Command::Summary]); });
        told = w.f().lblRefused->text();
        summary += w.f().vfgSummary->isHidden() ? "/hidden" : "/shown";
        w.f().cmdBrowse[Command::Return]->click();
    });
    watch.start(5);
    testsupport::pointAt(table, row, 2, true);
    watch.stop();
    EXPECT_EQ(told, shortRefusalOf("Print"));
    EXPECT_TRUE(summary == "shown/shown" || summary == "hidden/hidden") << summary.toStdString();
    EXPECT_EQ(w.bells, 1);
    EXPECT_FALSE(w.f().isVisible());
}

// The refusal's line in each language, at the window's least size and a larger one: the whole
// line shows, whichever of the window's commands it names, in the room the frame leaves.
TEST(TrendWindowRefusedInput, PicturesOfARefusalInTheWindow) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        SCOPED_TRACE(suffix);
        const testsupport::LanguageScope scope(language);
        RefusalTrendWindow w;
        w.show(true);
        w.duringCommand(Command::Print,
                        [&w] { testsupport::QueueClick(w.f().cmdBrowse[Command::Summary]); });
        ASSERT_TRUE(w.f().lblRefused->isVisible());
        QString longest;
        for (const QAbstractButton* button : w.f().cmdBrowse) {
            const QString line = platform::LoadResText(5800, {shell::CaptionOf(button)});
            if (line.size() > longest.size()) longest = line;
        }
        QLabel& line = *w.f().lblRefused;
        for (const auto& [size, name] :
             {std::pair{platform::toPixels({0, 0, 11640, 8250}).size(), "least"},
              std::pair{QSize(1024, 720), "larger"}}) {
            w.f().resize(size);
            w.settle();
            // Right of the frame, inside the window.
            EXPECT_GE(line.geometry().left(), w.f().fraMenu->geometry().right()) << name;
            EXPECT_LE(line.geometry().right(), w.f().width()) << name;
            EXPECT_LE(line.geometry().bottom(), w.f().height()) << name;
            const QString shownLine = line.text();
            line.setText(longest);
            EXPECT_LE(line.heightForWidth(line.width()), line.height())
                << name << ": " << longest.toStdString();
            line.setText(shownLine);
            testsupport::savePicture(w.f(),
                                     QStringLiteral("alarmtrend-refusal-%1-%2").arg(name, suffix));
        }
        w.close();
    }
}
