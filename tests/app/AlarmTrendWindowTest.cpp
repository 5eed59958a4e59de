/*
 * Tests the alarm-trend window, alarmtrend::FrmIntermittence, through TrendWindowRig: how it
 * opens, its captions, table, summary, graph, zoom list, layout, export, clipboard and print. Each
 * test builds a rig, stores trends with storeAlarm or picks stored logs with seqNoOf, opens the
 * window with openTrend or ShowModal, checks it and closes it again. The rig's dialogs replace the
 * real file and message boxes. A test queues the file names, filter indexes and answers that the
 * window will be given, then reads back the messages, save requests and print jobs that were
 * recorded. Modal openings use a 5 ms timer that waits until the window is visible, takes what it
 * needs, and clicks Return (cmdBrowse[4]) so the modal call can return.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "app/PrintForms.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "platform/Twips.h"
#include "runtime/Color.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "tests/app/TrendWindowRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserFolders.h"
#include "trendview/TrendRows.h"

using platform::MsgAnswer;
using testsupport::AlarmTrend;
using testsupport::readFile;
using testsupport::TrendWindowRig;
using testsupport::writeFile;

namespace {

// Collects the texts of one grid column from row 0 down, header included, so callers skip the
// header with mid(1, …).
QStringList column(const platform::FlexGrid& g, int col) {
    QStringList texts;
    for (int r = 0; r < g.Rows(); ++r)
        texts << g.TextMatrix(r, col);
    return texts;
}

// Returns the combo box's item texts in list order, which lets a zoom list be compared whole with
// one QStringList.
QStringList zoomList(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

// The values the grid's Alignment cell property reports, as compared by the tests below for
// left-standing and centred cells.
constexpr int AlignLeft = 1, AlignCentre = 4;

}  // namespace

// ---- opening -----------------------------------------------------------------------------------

// A click on the ALARM event of the data page's table opens the nearest alarm trend in the
// window, modally; Return closes it and the data page goes on.
TEST(AlarmTrendWindow, TheTrendSearchOpensItModallyAndReturnClosesIt) {
    TrendWindowRig w;
    // The trend's date lies 20 seconds after the alarm event, inside the bounds set here, and the
    // test expects the search to select exactly this trend.
    core::TrendSearchBefore = -30;
    core::TrendSearchAfter = 45;
    AlarmTrend t;
    t.serial = "SN000001";
    t.date = testsupport::AlarmEvent.addSeconds(20);
    const int32_t seqNo = w.storeAlarm(t);
    w.open(1);
    platform::FlexGrid& table = *w.page().vfgBrowse;
    // Row 0 is the header, so a positive row means the ALARM event was found among the data rows.
    const int row = testsupport::alarmRow(table);
    ASSERT_GT(row, 0);
    bool modal = false;
    QString caption, title;
    int32_t samples = 0, kind = 0;
    // Looks at the window once it is on screen, then presses Return.
    QTimer watch;
    // pointAt blocks inside the window's modal loop, so the window's state can only be read from
    // this timer. The form is the context object, so the connection ends with the form.
    QObject::connect(&watch, &QTimer::timeout, &w.form(), [&] {
        if (!w.form().isVisible()) return;
        watch.stop();
        modal = w.form().isModal();
        caption = w.form().fraMenu->title();
        title = w.form().windowTitle();
        samples = w.form().AlarmRecord.DataCount();
        kind = w.form().TrendKind;
        w.form().cmdBrowse[4]->click();
    });
    watch.start(5);
    // The click starts the search and opens the window; it returns only after the timer has
    // clicked Return.
    testsupport::pointAt(table, row, 2, true);
    watch.stop();
    EXPECT_TRUE(modal);
    EXPECT_EQ(core::TrendSelSeqNo, seqNo);
    EXPECT_EQ(caption, "Data View(Alarm Trend)");
    EXPECT_EQ(title, "QM-73 - Data Logger Management Program [P.No.73412]");
    // A default AlarmTrend stores 720 samples, which is the count the loaded record must report
    // here.
    EXPECT_EQ(samples, 720);
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(w.form().isVisible());
    // The data page is as it was.
    EXPECT_FALSE(w.window->fraMenu[3]->isHidden());
    EXPECT_EQ(w.window->dataView->SelectedLogType, 1);
}

// A trend file with records that are no samples: the window tells it once, naming the
// download and the file, before it opens with the samples there are.
TEST(AlarmTrendWindow, ADamagedTrendFileIsToldOnceAsItOpens) {
    // The trend file is damaged on disk after it is stored and before the window opens, so the
    // damage is found while the window loads.
    TrendWindowRig w;
    AlarmTrend t;
    t.name = "al0009";
    const int32_t seqNo = w.storeAlarm(t);
    {
        // Every other record's time is no number.
        QFile f(records::TrendFileOf("05/24", t.name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Every odd record (1, 3, …, 719) gets eight 0xff bytes at its start. With the default 720
        // samples, 360 records are damaged and 360 remain, which is the count checked at the end.
        for (int record = 1; record < t.samples; record += 2) {
            f.seek(qint64(record) * core::TrendRecordSize);
            f.write(QByteArray(8, '\xff'));
        }
    }
    core::TrendSelSeqNo = seqNo;
    core::TrendSelMode = 2;
    // Messages from setting up the rig are cleared, so the counts below hold only what the opening
    // told.
    w.rig.dialogs.messages.clear();
    size_t toldBeforeShown = 0;
    int32_t samples = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w.form(), [&] {
        if (!w.form().isVisible()) return;
        watch.stop();
        // Counted when the window first shows: one message already there proves it was told before
        // the window appeared, not after.
        toldBeforeShown = w.rig.dialogs.messages.size();
        samples = w.form().AlarmRecord.DataCount();
        w.form().cmdBrowse[4]->click();
    });
    watch.start(5);
    w.form().ShowModal();
    watch.stop();
    EXPECT_EQ(toldBeforeShown, 1u);
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].text,
              "The trend file Data/24/05/al0009.Dat of \"al0009\" is damaged: what cannot be "
              "read is left out.");
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Damaged Data");
    EXPECT_EQ(samples, 360);
}

// A FolderID of ".." must not lead the loader out of the data folder. The trend has to load empty
// and be reported as damaged, without any message box.
TEST(AlarmTrendWindow, ATrendFileOutsideTheDataFolderIsNotReadAndTheTrendShowsAsDamaged) {
    TrendWindowRig w;
    const int32_t good = w.storeAlarm({});
    // The same trend file, and a copy where the folder ID ".." would lead.
    AlarmTrend outside;
    // The name carries the rig folder's own name, so the planted copy two folders above the data
    // folder stands apart from other files there.
    outside.name = QFileInfo(w.rig.folder.path()).fileName() + "_up";
    const int32_t seqNo = w.storeAlarm(outside);
    const QString planted = w.rig.folder.paths().dataFolder() + "/../../" + outside.name + ".Dat";
    ASSERT_TRUE(QFile::copy(records::TrendFileOf("05/24", outside.name), planted));
    // The scope guard removes the planted file even when an assertion leaves the test early.
    const auto removePlanted = qScopeGuard([&planted] { QFile::remove(planted); });
    // Only the stored row's folder ID is changed; the trend file itself stays where storeAlarm
    // wrote it.
    w.db().exec("Update Log_Head Set FolderID = '..' Where SeqNo = ?", {seqNo});

    // The good trend first shows that an unchanged trend loads all 720 samples with nothing told.
    w.openTrend(good);
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
    EXPECT_EQ(w.form().AlarmRecord.DataCount(), 720);
    w.close();
    // What the window's loading finds is told as it opens.
    for (const int32_t trend : {seqNo, good}) {
        // Each opening gets its own DamageFindings, so take() returns only what that opening's
        // loading found.
        core::DamageFindings findings;
        w.openTrend(trend);
        const QString told = findings.take();
        if (trend == good) {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(w.form().AlarmRecord.DataCount(), 720);
        } else {
            EXPECT_EQ(w.form().AlarmRecord.DataCount(), 0);
            EXPECT_EQ(told, "The stored data of \"" + outside.name +
                                "\" are damaged: what cannot be read shows empty.");
        }
        w.close();
    }
    // Findings are collected rather than shown: across all three openings no message box was
    // raised.
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
}

// The frame caption depends on the kind the window is opened with and on the trend's sampling
// flag. Print stays enabled for every kind, and "Event Only" is enabled only for kind 1.
TEST(AlarmTrendWindow, CaptionsByKindAndSamplingFlag) {
    TrendWindowRig w;
    AlarmTrend sampled;
    sampled.sampling = 2;
    sampled.name = "al0002";
    const struct {
        const char* what;
        int32_t seqNo;
        int mode;
        const char* caption;
        bool printEnabled;
    } cases[] = {
        {"alarm trend, flag 0", w.storeAlarm({}), 2, "Data View(Alarm Trend)", true},
        {"alarm trend, flag 2", w.storeAlarm(sampled), 2, "Data View(Interval Trend)", true},
        {"interval trend", w.seqNoOf(1), 1, "Data View(Interval Trend)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.openTrend(c.seqNo, c.mode);
        EXPECT_EQ(w.form().fraMenu->title(), c.caption);
        EXPECT_EQ(w.form().cmdBrowse[0]->isEnabled(), c.printEnabled);
        EXPECT_EQ(w.form().chkEvent->isEnabled(), c.mode == 1);
        w.close();
    }
    // Any other kind: an empty window whose frame keeps "Data View".
    const int32_t before = w.form().AlarmRecord.DataCount();
    w.openTrend(cases[0].seqNo, 3);
    EXPECT_EQ(w.form().fraMenu->title(), "Data View");
    EXPECT_EQ(w.form().TrendKind, 3);
    EXPECT_EQ(w.form().AlarmRecord.DataCount(), before);
    EXPECT_FALSE(w.form().fraMenu->isHidden());
    w.close();

    // The fixed captions, and the gas boxes from the program's instrument.
    w.openTrend(cases[0].seqNo);
    // The same form object serves every opening, so this reference stays valid across the close
    // and reopen calls below.
    alarmtrend::FrmIntermittence& f = w.form();
    EXPECT_EQ(f.optBrowse[0]->text(), "Table");
    EXPECT_EQ(f.optBrowse[1]->text(), "Graph");
    EXPECT_EQ(f.chkBrowse[5]->text(), "Event");
    EXPECT_EQ(f.chkBrowse[6]->text(), "Cursor");
    EXPECT_EQ(f.lblTitle1->text(), "Zoom");
    const QStringList buttons = {"Print", "To clipboard", "Export", "Summary", "Return"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.cmdBrowse[i]->text(), buttons[i]);
    EXPECT_EQ(f.chkEvent->text(), "Event Only");
    EXPECT_TRUE(f.fraMenu->font().bold());
    EXPECT_FALSE(f.optBrowse[0]->font().bold());
    // A trend with a graph names its gas boxes after its own gases.
    EXPECT_EQ(f.chkBrowse[3]->text(), "H2S");
    w.close();

    // Without a graph they keep the names of the program's instrument: the connected one's
    // once its information was read, else the settings file's.
    AlarmTrend small;
    small.samples = 4;
    small.name = "al0004";
    const int32_t four = w.storeAlarm(small);
    core::clsInstrument& connected = w.window->instrument();
    connected.setGasName(0, "GAS-A");
    core::DefaultInstrument.setGasName(0, "GAS-D");
    connected.setCommFlags(0);
    w.openTrend(four);
    EXPECT_EQ(f.chkBrowse[0]->text(), "GAS-D");
    w.close();
    connected.setCommFlags(1);
    w.openTrend(four);
    EXPECT_EQ(f.chkBrowse[0]->text(), "GAS-A");
}

TEST(AlarmTrendWindow, TheTitleCarriesTheCatalogueNumberOfTheLanguage) {
    TrendWindowRig w;
    const int32_t seqNo = w.storeAlarm({});
    w.openTrend(seqNo);
    EXPECT_EQ(w.form().windowTitle(), "QM-73 - Data Logger Management Program [P.No.73412]");
    w.close();
    // The Japanese language scope changes both the resource title and the catalogue number in the
    // brackets.
    testsupport::LanguageScope japanese(platform::StringTable::Language::Japanese);
    w.openTrend(seqNo);
    EXPECT_TRUE(w.form().windowTitle().endsWith(" [P.No.73411]"));
    EXPECT_EQ(w.form().windowTitle(), platform::LoadResText(5001) + " [P.No.73411]");
}

// Fewer than five samples: the Table view only, the graph left empty.
TEST(AlarmTrendWindow, FiveSamplesOfferTheGraph) {
    // The graph is offered from five samples on. Four samples leave it disabled, unchecked and
    // empty, even though the data page asks for the graph view.
    TrendWindowRig w;
    w.dataPageView(true, false);
    for (int samples : {4, 5}) {
        SCOPED_TRACE(samples);
        AlarmTrend t;
        t.samples = samples;
        t.name = QStringLiteral("al%1").arg(samples);
        w.openTrend(w.storeAlarm(t));
        alarmtrend::FrmIntermittence& f = w.form();
        const bool graph = samples >= 5;
        EXPECT_EQ(f.optBrowse[1]->isEnabled(), graph);
        EXPECT_EQ(f.optBrowse[1]->isChecked(), graph);
        EXPECT_EQ(f.zvdGraph->isVisible(), graph);
        EXPECT_EQ(f.vfgBrowse->isVisible(), !graph);
        EXPECT_EQ(f.zvdGraph->SampleCount, graph ? 5 : 0);
        // The table has one header row plus one row per sample in both cases.
        EXPECT_EQ(f.vfgBrowse->Rows(), samples + 1);
        w.close();
    }
}

// A full alarm trend holds 721 samples, the one at the alarm in the middle: the data page and
// the window show every one of them in the table, the graph and the exported text.
TEST(AlarmTrendWindow, AFullTrendShowsEverySampleOnTheDataPageAndInTheWindow) {
    // 721 samples is one more than the default, and the last sample carries a distinct value, so a
    // view that dropped it would fail.
    TrendWindowRig w;
    w.dataPageView(false, false);
    AlarmTrend t;
    t.samples = 721;
    t.name = "al0721";
    t.gas3 = [](int i) { return i == 720 ? 99.5f : 10.0f; };
    const int32_t seqNo = w.storeAlarm(t);
    // The last sample's time is the start plus 720 intervals, since sample indexes run from 0 to
    // 720.
    const rt::OleDate last = t.start.addSeconds(720 * t.interval);
    // Messages already told are counted, so each export can be checked to add none.
    const size_t told = w.rig.dialogs.messages.size();

    const auto check = [&](platform::FlexGrid& table, graph::uclZvdGraph& graph,
                           QAbstractButton& exportButton, const QString& file) {
        // 721 samples plus the header give 722 rows, and row 721 holds the last sample.
        ASSERT_EQ(table.Rows(), 722);
        EXPECT_EQ(table.TextMatrix(721, 0), "721");
        EXPECT_EQ(table.TextMatrix(721, 1), rt::GeneralDate(last));
        EXPECT_EQ(table.TextMatrix(721, 2), "99.5");
        // The graph indexes samples from 0, so index 720 is the same last sample.
        EXPECT_EQ(graph.SampleCount, 721);
        EXPECT_EQ(graph.valueX(720), last);
        EXPECT_FLOAT_EQ(graph.valueY(3, 720), 99.5f);

        const QString path = w.rig.folder.path() + "/" + file;
        // The queued name and filter 1 answer the export's save dialog, giving comma-separated
        // text.
        w.rig.dialogs.fileNames.push_back(path);
        w.rig.dialogs.filterIndexes.push_back(1);
        exportButton.click();
        // Lines end in CRLF. Everything after the column header line, with empty lines removed,
        // must be exactly the 721 sample lines.
        const QStringList text = QString::fromLatin1(readFile(path)).split("\r\n");
        const qsizetype head = text.indexOf("No,Date/Time,H2S(100.0ppm)");
        ASSERT_GE(head, 0);
        QStringList samples = text.mid(head + 1);
        samples.removeAll(QString());
        ASSERT_EQ(samples.size(), 721);
        EXPECT_EQ(samples.last(), "721," + rt::FormatDate(last, "yyyy/mm/dd hh:nn:ss") + ",99.5");
        EXPECT_EQ(w.rig.dialogs.messages.size(), told);
    };

    {
        SCOPED_TRACE("data page");
        w.window->dataView->SelectedLogType = 2;
        w.window->dataView->SelectedLogSeqNo = seqNo;
        w.window->dataView->ShowDataView();
        // settle lets the data page finish its deferred drawing before the views are read.
        w.settle();
        check(*w.page().vfgBrowse, *w.page().zvdGraph, *w.page().cmdBrowse[2], "page.csv");
    }
    {
        SCOPED_TRACE("alarm-trend window");
        w.openTrend(seqNo);
        alarmtrend::FrmIntermittence& f = w.form();
        check(*f.vfgBrowse, *f.zvdGraph, *f.cmdBrowse[2], "window.csv");
        w.close();
    }
}

// The window opens in the data page's view, boxes and summary.
TEST(AlarmTrendWindow, TakesOverTheDataPageView) {
    // The window copies the data page's view choice, summary visibility and cursor box when it
    // opens, each time it is opened.
    TrendWindowRig w;
    const int32_t seqNo = w.storeAlarm({});
    w.dataPageView(true, true);
    w.page().chkBrowse[6]->setChecked(true);
    w.openTrend(seqNo);
    alarmtrend::FrmIntermittence& f = w.form();
    EXPECT_TRUE(f.optBrowse[1]->isChecked());
    EXPECT_TRUE(f.zvdGraph->isVisible());
    EXPECT_FALSE(f.vfgBrowse->isVisible());
    EXPECT_TRUE(f.vfgSummary->isVisible());
    EXPECT_TRUE(f.cmbBrowse->isVisible());
    EXPECT_TRUE(f.chkBrowse[6]->isChecked());
    EXPECT_TRUE(f.zvdGraph->CursorVisible());
    w.close();

    w.dataPageView(false, false);
    w.page().chkBrowse[6]->setChecked(false);
    w.openTrend(seqNo);
    EXPECT_TRUE(f.optBrowse[0]->isChecked());
    EXPECT_TRUE(f.vfgBrowse->isVisible());
    EXPECT_FALSE(f.zvdGraph->isVisible());
    EXPECT_FALSE(f.vfgSummary->isVisible());
    EXPECT_FALSE(f.cmbBrowse->isVisible());
    // In the table view none of the graph's boxes is visible, the cursor box included.
    for (QCheckBox* box : f.chkBrowse)
        EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(f.chkBrowse[6]->isChecked());
}

// ---- table and summary -------------------------------------------------------------------------

TEST(AlarmTrendWindow, TheAlarmTableShowsValuesWordsAndTheRedAlarmRow) {
    // Covers how gas values become cell words, the red alarm row, the alignments, the hidden
    // temperature column and where the table scrolls.
    TrendWindowRig w;
    AlarmTrend t;
    t.samples = 361;
    t.gas3 = [](int i) {
        switch (i) {
            case 0:
                return 12.5f;
            case 1:
                return 100.04f;  // rounds to the full scale: stays
            case 2:
                return 100.2f;  // above: OVER
            case 3:
                return -0.1f;  // below 0: OVER
            case 4:
                return -101.0f;  // no reading
            case 5:
                return -107.0f;  // OVER code
            default:
                return 1.0f;
        }
    };
    // Column 3's first three rows read OVER, U_OVER and 20 for the values 45, 5 and 20.
    t.gas5 = [](int i) { return i == 0 ? 45.0f : i == 1 ? 5.0f : 20.0f; };
    w.openTrend(w.storeAlarm(t));
    const platform::FlexGrid& g = *w.form().vfgBrowse;
    ASSERT_EQ(g.Rows(), 362);
    EXPECT_EQ(g.TextMatrix(0, 0), "No");
    EXPECT_EQ(g.TextMatrix(0, 1), "Date/Time");
    EXPECT_EQ(g.TextMatrix(0, 2), "H2S(100.0ppm)");
    EXPECT_EQ(column(g, 2).mid(1, 6),
              QStringList({"12.5", "100.0", "OVER", "OVER", "-----", "OVER"}));
    EXPECT_EQ(column(g, 3).mid(1, 3), QStringList({"OVER", "U_OVER", "20"}));
    EXPECT_EQ(g.TextMatrix(361, 0), "361");
    // The alarm moment is red from its date on.
    EXPECT_EQ(g.CellBackColor(361, 0), 0);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(g.CellBackColor(361, c), rt::RGB(255, 0, 0));
    // The sample before the alarm stays uncoloured, so only the alarm row is marked.
    EXPECT_EQ(g.CellBackColor(360, 2), 0);
    // The alarm row is the last: the table shows its end.
    EXPECT_EQ(g.BottomRow(), 361);
    // Centred but the date; the temperature hidden without "-DEBUG".
    EXPECT_EQ(g.Cell(platform::FlexProperty::Alignment, 5, 2), AlignCentre);
    EXPECT_EQ(g.Cell(platform::FlexProperty::Alignment, 5, 1), AlignLeft);
    EXPECT_TRUE(g.ColHidden(3));
    w.close();
    // The alarm row stands in the middle of the rows shown.
    w.openTrend(w.storeAlarm({}));
    EXPECT_LT(g.TopRow(), 361);
    EXPECT_GT(g.BottomRow(), 361);
    EXPECT_LE(std::abs((g.TopRow() + g.BottomRow()) / 2 - 361), 2);
    w.close();

    // Debug mode shows the temperature column that stays hidden otherwise.
    core::DebugMode = true;
    t.samples = 360;
    t.name = "al0360";
    w.openTrend(w.storeAlarm(t));
    EXPECT_FALSE(g.ColHidden(3));
    EXPECT_EQ(g.CellBackColor(360, 2), 0);
    // A table too short for the alarm row shows its end, clamped.
    EXPECT_EQ(g.BottomRow(), 360);
}

// The summary names the date by the sampling flag; a trend kept as an interval trend stands
// left throughout and its table stays at the top.
TEST(AlarmTrendWindow, TheAlarmSummaryBySamplingFlag) {
    // Sampling flag 0 names the date "Alarm Date/Time" with a centred title cell; flag 2 names it
    // "Start Date/Time" with everything on the left.
    TrendWindowRig w;
    w.dataPageView(false, true);
    const struct {
        int sampling;
        const char* dateLabel;
        int titleAlignment;
    } cases[] = {{0, "Alarm Date/Time", AlignCentre}, {2, "Start Date/Time", AlignLeft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampling);
        AlarmTrend t;
        t.sampling = c.sampling;
        t.name = QStringLiteral("s%1").arg(c.sampling);
        w.openTrend(w.storeAlarm(t));
        const platform::FlexGrid& s = *w.form().vfgSummary;
        EXPECT_EQ(column(s, 0), QStringList({"Property", "Name", c.dateLabel, "Serial No.",
                                             "User ID", "Data Count", "Interval Time (sec)"}));
        EXPECT_EQ(column(s, 1).mid(0, 2), QStringList({"Value", t.name}));
        // The rows after the date read serial, user ID, data count (720 by default) and interval
        // (5 s).
        EXPECT_EQ(column(s, 1).mid(3), QStringList({"A1", "*", "720", "5"}));
        EXPECT_EQ(s.Cell(platform::FlexProperty::Alignment, 0, 1), c.titleAlignment);
        EXPECT_EQ(s.Cell(platform::FlexProperty::Alignment, 3, 1), AlignLeft);
        // A trend kept as an interval trend is not scrolled to an alarm row; its table opens at
        // the first data row.
        if (c.sampling == 2) {
            EXPECT_EQ(w.form().vfgBrowse->TopRow(), 1);
        }
        w.close();
    }
}

// An interval trend (opened with kind 1): samples and events in time order, the event cells
// with their words; "Event Only" leaves the events alone, numbered without gaps.
TEST(AlarmTrendWindow, TheIntervalTableAndSummary) {
    // Kind 1 opens a stored interval log, whose table merges samples and events into one list.
    TrendWindowRig w;
    w.dataPageView(false, true);
    w.openTrend(w.seqNoOf(1), 1);
    alarmtrend::FrmIntermittence& f = w.form();
    const platform::FlexGrid& g = *f.vfgBrowse;
    const records::clsInterval& r = f.IntervalRecord;
    ASSERT_GT(r.EventCount(), 0);
    // MergeTrendRows gives the expected row counts: all rows when events are not filtered, only
    // the events when they are.
    const int merged = static_cast<int>(trendview::MergeTrendRows(r, false).size());
    const int events = static_cast<int>(trendview::MergeTrendRows(r, true).size());
    EXPECT_EQ(g.Rows(), merged + 1);
    // Row dates never decrease, so the merged list is in time order.
    for (int row = 2; row < g.Rows(); ++row)
        ASSERT_LE(g.RowDate(row - 1), g.RowDate(row)) << row;
    const int alarm = testsupport::alarmRow(g);
    ASSERT_GT(alarm, 0);
    EXPECT_TRUE(g.TextMatrix(alarm, 2).startsWith("ALARM("));
    EXPECT_EQ(g.CellBackColor(alarm, 2), rt::RGB(255, 0, 0));
    EXPECT_EQ(g.Cell(platform::FlexProperty::Alignment, alarm, 2), AlignLeft);
    EXPECT_EQ(g.Cell(platform::FlexProperty::Alignment, alarm, 0), AlignCentre);
    // Words stand left, numbers and "-----" centred.
    for (int row = 1; row < g.Rows(); ++row) {
        const QString text = g.TextMatrix(row, 2);
        const bool centred = rt::IsNumeric(text) || text == "-----";
        EXPECT_EQ(g.Cell(platform::FlexProperty::Alignment, row, 2),
                  centred ? AlignCentre : AlignLeft)
            << row << " " << text.toStdString();
    }

    const platform::FlexGrid& s = *f.vfgSummary;
    // Thirteen summary rows: the seven property rows followed by six gas statistics rows from row
    // 7 on.
    ASSERT_EQ(s.Rows(), 13);
    EXPECT_EQ(column(s, 0).mid(7), QStringList({"Gas(FullScale)", "Avg", "Max", "Max Date/Time",
                                                "Min", "Min Date/Time"}));
    EXPECT_EQ(s.TextMatrix(11, 1), "-----");
    EXPECT_EQ(s.TextMatrix(12, 1), "-----");
    // The summary's data count is the samples plus the events, not the samples alone.
    EXPECT_EQ(s.TextMatrix(5, 1), QString::number(r.DataCount() + r.EventCount()));
    EXPECT_EQ(s.CellBackColor(7, 1), rt::RGB(224, 224, 224));
    EXPECT_EQ(s.Cell(platform::FlexProperty::Alignment, 11, 1), AlignCentre);
    EXPECT_EQ(s.Cell(platform::FlexProperty::Alignment, 12, 1), AlignLeft);

    // The first click shows the events only, numbered 1…n without gaps; the second click brings
    // back the full merged list.
    f.chkEvent->click();
    ASSERT_EQ(g.Rows(), events + 1);
    for (int row = 1; row < g.Rows(); ++row)
        EXPECT_EQ(g.TextMatrix(row, 0), QString::number(row));
    f.chkEvent->click();
    EXPECT_EQ(g.Rows(), merged + 1);
}

// ---- graph -------------------------------------------------------------------------------------

TEST(AlarmTrendWindow, TheGraphOfAnAlarmTrend) {
    // The data page's Event box is checked before opening, which is why the alarm flag is expected
    // among the graph's events.
    TrendWindowRig w;
    w.dataPageView(true, false);
    w.page().chkBrowse[5]->setChecked(true);
    AlarmTrend t;
    t.samples = 362;
    // Sample 0 is above full scale, sample 1 is the no-reading code, and the rest read 12.34,
    // which the graph shows rounded to 12.3.
    t.gas3 = [](int i) { return i == 0 ? 150.0f : i == 1 ? -101.0f : 12.34f; };
    t.gas5 = [](int i) { return i == 0 ? 45.0f : i == 1 ? 5.0f : i == 2 ? -101.0f : 20.0f; };
    w.openTrend(w.storeAlarm(t));
    alarmtrend::FrmIntermittence& f = w.form();
    graph::uclZvdGraph& g = *f.zvdGraph;
    EXPECT_EQ(g.TitleTop, "Data Browse (al0001) - Alarm Trend");
    EXPECT_TRUE(g.TitleBottom.startsWith("Sampling Date/Time: "));
    EXPECT_EQ(g.SampleCount, 362);
    EXPECT_EQ(g.valueY(3, 0), 100.0f);        // at the full scale
    EXPECT_FLOAT_EQ(g.valueY(3, 1), -0.01f);  // a gap
    EXPECT_FLOAT_EQ(g.valueY(3, 2), 12.3f);
    // The second gas's plotted values differ from the stored ones; a code sample such as -101
    // plots at the same value as the low reading 5.
    EXPECT_EQ(g.valueY(4, 0), 40.0f);
    EXPECT_EQ(g.valueY(4, 1), 10.0f);
    EXPECT_EQ(g.valueY(4, 2), 10.0f);  // a code plots at the minimum
    EXPECT_EQ(g.EventFlag(1000, 360), "Alarm");
    EXPECT_TRUE(g.EventVisible(1000));
    EXPECT_EQ(zoomList(*f.cmbBrowse), QStringList({"1", "3", "5", "10", "20", "30"}));
    // The gas boxes hidden, the temperature's too without "-DEBUG"; Event hidden for an alarm
    // trend, Cursor shown.
    for (int i = 0; i <= 5; ++i)
        EXPECT_FALSE(f.chkBrowse[i]->isVisible()) << i;
    EXPECT_TRUE(f.chkBrowse[6]->isVisible());
    EXPECT_EQ(f.chkBrowse[3]->text(), "H2S");
    EXPECT_TRUE(g.SampleVisible(3));
    EXPECT_FALSE(g.SampleVisible(4));
    // The window icon is compared with the data page's Alarm0 picture, both at 32×32 pixels.
    EXPECT_EQ(f.windowIcon().pixmap(32).toImage(),
              w.page().Alarm0->pixmap().toImage().scaled(32, 32));
    // A box's handler: the cursor follows box 6.
    f.chkBrowse[6]->click();
    EXPECT_EQ(g.CursorVisible(), f.chkBrowse[6]->isChecked());
    w.close();

    // Sampling flag 2 makes the same window read as an interval trend: a different title, no alarm
    // flag and the Interval0 icon.
    AlarmTrend kept;
    kept.samples = 361;
    kept.sampling = 2;
    kept.name = "al0361";
    w.openTrend(w.storeAlarm(kept));
    EXPECT_EQ(g.TitleTop, "Data Browse (al0361) - Interval Trend");
    EXPECT_EQ(g.EventFlag(1000, 360), "");
    EXPECT_EQ(f.windowIcon().pixmap(32).toImage(),
              w.page().Interval0->pixmap().toImage().scaled(32, 32));
}

// The zoom list grows with the sample count: 30 samples allow only 1, 31 add 3, and 101 reach 10.
TEST(AlarmTrendWindow, TheZoomListBySampleCountAndBackToOneOnEachGraph) {
    TrendWindowRig w;
    w.dataPageView(true, false);
    const struct {
        int samples;
        QStringList zoom;
    } cases[] = {{30, {"1"}}, {31, {"1", "3"}}, {101, {"1", "3", "5", "10"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        AlarmTrend t;
        t.samples = c.samples;
        t.name = QStringLiteral("z%1").arg(c.samples);
        w.openTrend(w.storeAlarm(t));
        EXPECT_EQ(zoomList(*w.form().cmbBrowse), c.zoom);
        w.close();
    }
    // The stored type-2 log gives a full zoom list, so index 2 selects the zoom "5".
    w.openTrend(w.seqNoOf(2));
    alarmtrend::FrmIntermittence& f = w.form();
    f.cmbBrowse->setCurrentIndex(2);  // "5"
    EXPECT_EQ(f.zvdGraph->Zoom(), 5);
    f.optBrowse[0]->click();
    EXPECT_TRUE(f.vfgBrowse->isVisible());
    EXPECT_FALSE(f.cmbBrowse->isVisible());
    // In the table view this trend's icon is the page's AlarmG picture.
    EXPECT_EQ(f.windowIcon().pixmap(32).toImage(),
              w.page().AlarmG->pixmap().toImage().scaled(32, 32));
    // Going back to the graph resets the zoom to 1 and shows the zoom list again.
    f.optBrowse[1]->click();
    EXPECT_EQ(f.zvdGraph->Zoom(), 1);
    EXPECT_EQ(f.cmbBrowse->currentText(), "1");
    EXPECT_TRUE(f.cmbBrowse->isVisible());
}

// ---- layout ------------------------------------------------------------------------------------

TEST(AlarmTrendWindow, TheLayoutFollowsTheSizeAndTheSummary) {
    // Geometry is checked in twips, the unit the layout rules use, allowing a small tolerance for
    // rounding between pixels and twips.
    TrendWindowRig w;
    w.dataPageView(false, false);
    w.openTrend(w.storeAlarm({}));
    alarmtrend::FrmIntermittence& f = w.form();
    const auto twipsOf = [](QWidget* widget) { return platform::toTwips(widget->geometry()); };
    for (QSize size : {QSize(1000, 700), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        f.resize(size);
        w.settle();
        const platform::TwipsRect frame = twipsOf(f.fraMenu);
        // The frame takes 88% of the window width less 240 twips.
        EXPECT_NEAR(frame.width, 0.88 * platform::pixelsToTwips(size.width()) - 240, 30);
        const platform::TwipsRect table = twipsOf(f.vfgBrowse);
        // The table starts 240 + 252 + 120 = 612 twips from the frame's top, and ends 120 twips
        // above the frame's bottom.
        EXPECT_NEAR(table.top, 240 + 252 + 120, 20);
        EXPECT_NEAR(table.bottom(), frame.height - 120, 20);
        // The buttons right-aligned over the table, To clipboard left of Print.
        EXPECT_NEAR(twipsOf(f.cmdBrowse[4]).right(), table.right(), 20);
        EXPECT_NEAR(twipsOf(f.cmdBrowse[1]).right(), twipsOf(f.cmdBrowse[0]).left, 20);
        EXPECT_GE(twipsOf(f.cmdBrowse[1]).left, twipsOf(f.chkEvent).right() - 20);
        // Summary twice: the layout as it was.
        const QRect before = f.vfgBrowse->geometry();
        f.cmdBrowse[3]->click();
        EXPECT_TRUE(f.vfgSummary->isVisible());
        const platform::TwipsRect summary = twipsOf(f.vfgSummary);
        // The summary takes 30% of the frame's height, and the table moves to start 120 twips
        // below it.
        EXPECT_NEAR(summary.height, 0.3 * frame.height, 20);
        EXPECT_NEAR(twipsOf(f.vfgBrowse).top, summary.bottom() + 120, 20);
        f.cmdBrowse[3]->click();
        EXPECT_FALSE(f.vfgSummary->isVisible());
        EXPECT_EQ(f.vfgBrowse->geometry(), before);
    }
    // The column widths by the table's four columns.
    EXPECT_NEAR(f.vfgBrowse->ColWidth(0), 0.07 * twipsOf(f.vfgBrowse).width, 20);
    EXPECT_NEAR(f.vfgBrowse->ColWidth(1), 0.22 * twipsOf(f.vfgBrowse).width, 20);

    // Never below the minimum size; a minimised window keeps its controls.
    f.resize(200, 150);
    w.settle();
    EXPECT_GE(platform::pixelsToTwips(f.frameGeometry().width()), alarmtrend::MinimumWidth - 20);
    EXPECT_GE(platform::pixelsToTwips(f.frameGeometry().height()), alarmtrend::MinimumHeight - 20);
    const QRect placed = f.vfgBrowse->geometry();
    f.showMinimized();
    w.settle();
    // Form_Resize is called directly while the window is minimised; the controls must keep their
    // place.
    f.Form_Resize();
    EXPECT_EQ(f.vfgBrowse->geometry(), placed);
}

// Pictures of both views in both languages, to be looked at.
TEST(AlarmTrendWindow, Pictures) {
    // Writes pictures of the table and graph views in English and Japanese, and of an interval
    // log, for a person to look at.
    TrendWindowRig w;
    const int32_t seqNo = w.storeAlarm({});
    for (const auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        testsupport::LanguageScope scope(language);
        const QString suffix = language == platform::StringTable::Language::English ? "en" : "ja";
        for (const bool graph : {false, true}) {
            w.dataPageView(graph, true);
            w.openTrend(seqNo);
            // The caption names the kind in the brackets of its language.
            EXPECT_EQ(w.form().fraMenu->title(),
                      QString::fromUtf8(language == platform::StringTable::Language::English
                                            ? "Data View(Alarm Trend)"
                                            : "データ表示（アラームトレンド）"));
            // Each picture is taken at 11640×8250 twips, converted to pixels.
            w.form().resize(platform::toPixels({0, 0, 11640, 8250}).size());
            w.settle();
            testsupport::savePicture(
                w.form(),
                QStringLiteral("alarmtrend-%1-%2").arg(graph ? "graph" : "table", suffix));
            w.close();
        }
    }
    w.dataPageView(false, false);
    w.openTrend(w.seqNoOf(1), 1);
    w.form().resize(1300, 850);
    w.settle();
    testsupport::savePicture(w.form(), "alarmtrend-interval-en");
}

// A full trend on the data page and in the window: the graph to its last sample, the table
// scrolled to its last row.
TEST(AlarmTrendWindow, PicturesOfAFullTrend) {
    // For each language a new rig, with a fixed main-window size, pictures a full 721-sample trend
    // on the data page and in the window.
    for (const auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        testsupport::LanguageScope scope(language);
        const QString suffix = language == platform::StringTable::Language::English ? "en" : "ja";
        TrendWindowRig w;
        w.window->resize(1200, 800);
        AlarmTrend t;
        t.samples = 721;
        // The values run 10 to 19 over and over, and the last reads 60, so the last sample stands
        // out in the graph.
        t.gas3 = [](int i) { return i == 720 ? 60.0f : 10.0f + static_cast<float>(i % 10); };
        const int32_t seqNo = w.storeAlarm(t);
        for (const bool graph : {false, true}) {
            const QString view = graph ? "graph" : "table";
            w.dataPageView(graph, false);
            w.window->dataView->SelectedLogType = 2;
            w.window->dataView->SelectedLogSeqNo = seqNo;
            w.window->dataView->ShowDataView();
            w.window->Form_Resize();
            // Row 721, the last sample, is set as the top row, so the picture shows the table's
            // end.
            w.page().vfgBrowse->setTopRow(721);
            w.settle();
            testsupport::savePicture(*w.window,
                                     QStringLiteral("fulltrend-page-%1-%2").arg(view, suffix));
            w.openTrend(seqNo);
            w.form().resize(platform::toPixels({0, 0, 11640, 8250}).size());
            w.settle();
            // The window is settled first so its own opening scroll has run before the table is
            // moved to its end.
            w.form().vfgBrowse->setTopRow(721);
            w.settle();
            testsupport::savePicture(w.form(),
                                     QStringLiteral("fulltrend-window-%1-%2").arg(view, suffix));
            w.close();
        }
    }
}

// ---- export and clipboard ----------------------------------------------------------------------

namespace {

// Two samples, the second above the full scale.
AlarmTrend twoSamples() {
    // Two samples 5 seconds apart from 10:00:00; the second is above full scale and is written as
    // OVER.
    AlarmTrend t;
    t.samples = 2;
    t.name = "al09103000_A1";
    t.interval = 5;
    t.date = *rt::OleDate::fromCivil(2008, 10, 9, 10, 30, 0);
    t.start = *rt::OleDate::fromCivil(2008, 10, 9, 10, 0, 0);
    t.gas3 = [](int i) { return i == 0 ? 12.5f : 150.0f; };
    return t;
}

// The expected comma export of twoSamples(): title, summary, an empty line, then the column header
// and one line per sample, every line ending in CRLF.
const QByteArray TwoSamplesComma =
    "QM-73 Data Sample (Alarm Trend)\r\n"
    "Property,Value\r\n"
    "Name,al09103000_A1\r\n"
    "Alarm Date/Time,2008/10/09 10:30:00\r\n"
    "Serial No.,A1\r\n"
    "User ID,*\r\n"
    "Data Count,2\r\n"
    "Interval Time (sec),5\r\n"
    "\r\n"
    "No,Date/Time,H2S(100.0ppm)\r\n"
    "1,2008/10/09 10:00:00,12.5\r\n"
    "2,2008/10/09 10:00:05,OVER\r\n";

}  // namespace

TEST(AlarmTrendWindow, ExportWritesTheTextOfEachFilter) {
    // UserFolders supplies the documents folder that the first save proposal is expected in.
    const testsupport::UserFolders user;
    TrendWindowRig w;
    w.dataPageView(false, false);
    w.openTrend(w.storeAlarm(twoSamples()));
    alarmtrend::FrmIntermittence& f = w.form();
    QByteArray tab = TwoSamplesComma;
    tab.replace(',', '\t');
    // Filters 1 and 3 write the comma text and filter 2 the tab text. Each file ends with one
    // extra CRLF after the text.
    const struct {
        const char* file;
        int filter;
        QByteArray bytes;
    } cases[] = {{"comma.csv", 1, TwoSamplesComma + "\r\n"},
                 {"tab.csv", 2, tab + "\r\n"},
                 {"text.txt", 3, TwoSamplesComma + "\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = w.rig.folder.path() + "/" + c.file;
        w.rig.dialogs.fileNames.push_back(path);
        w.rig.dialogs.filterIndexes.push_back(c.filter);
        f.cmdBrowse[2]->click();
        EXPECT_EQ(readFile(path), c.bytes);
        EXPECT_EQ(f.LastExportFile, path);
    }
    // The dialog: its title and filters; the first proposal in the documents folder, the next
    // from the last file written.
    const auto& asked = w.rig.dialogs.saveRequests;
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Export");
    EXPECT_EQ(asked[0].initialPath, user.documents() + "/Sample.csv");
    EXPECT_EQ(asked[0].filter, platform::LoadResText(5701));
    EXPECT_EQ(asked[0].filterIndex, 1);
    EXPECT_EQ(asked[1].initialPath, w.rig.folder.path() + "/comma.csv");
    EXPECT_EQ(asked[2].initialPath, w.rig.folder.path() + "/tab.csv");
    // After a.txt: a.csv for the table, a.bmp for the graph, also at the next opening.
    w.close();
    w.openTrend(w.storeAlarm({}));
    // No file name is queued, so the dialog is cancelled, but its request is still recorded.
    f.cmdBrowse[2]->click();  // cancelled
    // The last file was text.txt: the table view proposes the same name with .csv, and the graph
    // view with .bmp and its own filter.
    EXPECT_EQ(asked.back().initialPath, w.rig.folder.path() + "/text.csv");
    f.optBrowse[1]->click();
    f.cmdBrowse[2]->click();
    EXPECT_EQ(asked.back().initialPath, w.rig.folder.path() + "/text.bmp");
    EXPECT_EQ(asked.back().filter, platform::LoadResText(5712));
}

// Overwriting an existing file asks first. No, cancel and a failed write all leave the old file as
// it was.
TEST(AlarmTrendWindow, ExportAsksBeforeReplacingAndKeepsTheOldFileOnFailure) {
    TrendWindowRig w;
    w.dataPageView(false, false);
    w.openTrend(w.storeAlarm(twoSamples()));
    alarmtrend::FrmIntermittence& f = w.form();
    const QString path = w.rig.folder.path() + "/old.csv";
    writeFile(path, "old contents");
    // No: nothing written, the last export's name unchanged.
    w.rig.dialogs.fileNames.push_back(path);
    w.rig.dialogs.answers.push_back(MsgAnswer::No);
    f.cmdBrowse[2]->click();
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(f.LastExportFile, "");
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].text, "File Found. Over Write OK?");
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Override");
    EXPECT_EQ(w.rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Question);
    // Cancel: nothing asked or written.
    f.cmdBrowse[2]->click();
    EXPECT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.LastExportFile, "");
    // Yes: replaced.
    w.rig.dialogs.fileNames.push_back(path);
    w.rig.dialogs.answers.push_back(MsgAnswer::Yes);
    f.cmdBrowse[2]->click();
    EXPECT_EQ(readFile(path), TwoSamplesComma + "\r\n");
    EXPECT_EQ(f.LastExportFile, path);
    // A write that fails half way (the file size limit reached): told, the old file intact,
    // the last name kept.
    w.close();
    w.openTrend(w.storeAlarm({}));
    const QString full = w.rig.folder.path() + "/full.csv";
    writeFile(full, "kept");
    w.rig.dialogs.fileNames.push_back(full);
    w.rig.dialogs.answers.push_back(MsgAnswer::Yes);
    const size_t told = w.rig.dialogs.messages.size();
    {
        // The limit stops the default 720-sample export partway through; it applies only within
        // this block.
        const testsupport::FileSizeLimit limit(4096);
        f.cmdBrowse[2]->click();
    }
    // The failed write left full.csv with its old contents, and LastExportFile still holds the
    // last successful export, old.csv.
    EXPECT_EQ(readFile(full), "kept") << readFile(full).size();
    EXPECT_EQ(f.LastExportFile, path);
    // Two new messages: the overwrite question, then the critical error naming the file.
    ASSERT_EQ(w.rig.dialogs.messages.size(), told + 2);
    EXPECT_TRUE(w.rig.dialogs.messages.back().text.contains("full.csv"));
    EXPECT_EQ(w.rig.dialogs.messages.back().icon, platform::MsgIcon::Critical);
    // Only full.csv matches, so no partly written file is left beside it.
    EXPECT_EQ(QDir(w.rig.folder.path()).entryList({"full*"}, QDir::Files).size(), 1);
}

// In the graph view the export writes a BMP file, and the copy puts an image on the clipboard,
// both the size of the graph's picture.
TEST(AlarmTrendWindow, TheGraphExportsAndCopiesAsABitmap) {
    TrendWindowRig w;
    w.dataPageView(true, false);
    w.openTrend(w.storeAlarm({}));
    alarmtrend::FrmIntermittence& f = w.form();
    const QString path = w.rig.folder.path() + "/graph.bmp";
    w.rig.dialogs.fileNames.push_back(path);
    f.cmdBrowse[2]->click();
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("BM"));
    const QImage picture = QImage::fromData(bytes, "BMP");
    EXPECT_EQ(picture.size(), f.zvdGraph->Picture().size());
    EXPECT_EQ(f.LastExportFile, path);

    QClipboard* clipboard = QGuiApplication::clipboard();
    // Text placed beforehand must be gone after the copy, so the copy replaces the clipboard's
    // whole content.
    clipboard->setText("before");
    f.cmdBrowse[1]->click();
    EXPECT_FALSE(clipboard->mimeData()->hasText());
    EXPECT_EQ(clipboard->image().size(), f.zvdGraph->Picture().size());
}

// The table copies as the tab text of the export, without the export's final extra CRLF and
// without an image.
TEST(AlarmTrendWindow, TheTableCopiesAsTabText) {
    TrendWindowRig w;
    w.dataPageView(false, false);
    w.openTrend(w.storeAlarm(twoSamples()));
    QByteArray tab = TwoSamplesComma;
    tab.replace(',', '\t');
    w.form().cmdBrowse[1]->click();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), QString::fromLatin1(tab));
    EXPECT_FALSE(copied->hasImage());
}

// ---- print -------------------------------------------------------------------------------------

TEST(AlarmTrendWindow, PrintHandsTheRecordAndTheViewToThePrintForm) {
    // Three prints are recorded: the alarm trend's table (print type 0), its graph (-1), and an
    // interval log's table. Each hands over the window's own record and grid.
    TrendWindowRig w;
    w.dataPageView(false, false);
    w.openTrend(w.storeAlarm({}));
    alarmtrend::FrmIntermittence& f = w.form();
    f.cmdBrowse[0]->click();
    f.optBrowse[1]->click();
    f.cmdBrowse[0]->click();
    w.close();
    w.openTrend(w.seqNoOf(1), 1);
    f.cmdBrowse[0]->click();
    const auto& printed = w.rig.printed;
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].printType, 0);
    EXPECT_EQ(printed[1].printType, -1);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(printed[i].dataType, 2);
        EXPECT_EQ(printed[i].seqNo, 0);
        EXPECT_EQ(printed[i].alarm, &f.AlarmRecord);
        EXPECT_EQ(printed[i].table, f.vfgBrowse);
    }
    EXPECT_EQ(printed[2].dataType, 1);
    EXPECT_EQ(printed[2].interval, &f.IntervalRecord);
    EXPECT_EQ(printed[2].table, f.vfgBrowse);
}

namespace {

// Runs a program, waits up to 60 seconds and returns its standard output as UTF-8; if the program
// does not finish, the current test fails.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Through the program's print form into PDF files: the sample list of the Table view, the
// summary and graph of the Graph view.
TEST(AlarmTrendWindow, PrintsTheTableAndTheGraphIntoPdf) {
    // Two printers with "Office" current. choosePrinter returns index 1, so prints go to "PDF
    // file", and the queued file names give the PDF paths.
    platform::PrinterCatalog printers{{{"Office", true}, {"PDF file", true}}, "Office"};
    std::unique_ptr<printing::FrmPrint> frmPrint;
    // The rig is built with a real print form, so printing goes through FrmPrint rather than being
    // recorded.
    auto w = std::make_unique<TrendWindowRig>([&](testsupport::WindowRig& rig) {
        frmPrint = std::make_unique<printing::FrmPrint>(
            printing::PrintServices{printers, rig.dialogs, rig.folder.paths()});
        frmPrint->choosePrinter = [](const QStringList&, const QString&) { return 1; };
        rig.printForms = app::PrintFormsOf(*frmPrint);
    });
    QTemporaryDir out;
    w->dataPageView(false, false);
    w->openTrend(w->storeAlarm({}));
    alarmtrend::FrmIntermittence& f = w->form();
    const auto printTo = [&](const QString& name) {
        const QString file = out.filePath(name);
        w->rig.dialogs.fileNames.push_back(file);
        f.cmdBrowse[0]->click();
        w->settle();
        EXPECT_TRUE(QFileInfo::exists(file)) << name.toStdString();
        return file;
    };
    const QString list = printTo("list.pdf");
    // pdftotext with -layout gives the PDF's text, which must hold the table title and the first
    // and last sample dates.
    const QString listText = run("pdftotext", {"-layout", list, "-"});
    EXPECT_TRUE(listText.contains("QM-73 Data Logger (Alarm Trend)"));
    EXPECT_TRUE(listText.contains(f.vfgBrowse->TextMatrix(1, 1)));
    EXPECT_TRUE(listText.contains(f.vfgBrowse->TextMatrix(720, 1)));
    // The page count is read from pdfinfo's "Pages:" line; the 720-sample list must need more than
    // one page.
    EXPECT_GT(run("pdfinfo", {list}).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt(), 1);
    f.optBrowse[1]->click();
    const QString graph = printTo("graph.pdf");
    const QString graphText = run("pdftotext", {"-layout", graph, "-"});
    EXPECT_TRUE(graphText.contains("Data Browse (al0001) - Alarm Trend"));
    // The graph print holds the graph's title and no table dates, and fits on one page.
    EXPECT_FALSE(graphText.contains(f.vfgBrowse->TextMatrix(720, 1)));
    EXPECT_EQ(run("pdfinfo", {graph}).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt(),
              1);
    // Choosing the PDF printer for these jobs does not change the catalogue's current printer.
    EXPECT_EQ(printers.CurrentName(), "Office");
    // The rig, whose print forms were made from frmPrint, is destroyed before frmPrint itself.
    w.reset();
    frmPrint.reset();
}
