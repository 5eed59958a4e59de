/*
 * Drives the data view's browse buttons on a window opened over a stored download. Button 2
 * exports, button 1 copies, button 0 prints, button 3 toggles the summary and button 4 returns.
 * The export cases check the file text against trendview::ExportBrowseData, the names and folders
 * offered by the save dialog, overwrite answers, a write cut short, the leftovers of a killed
 * write, and blocking during a long export. The trend-search cases store alarm trends around a
 * known ALARM event and check core::TrendSearch directly, then through a table cell and a graph
 * mark. Every dialog is scripted through w.rig.dialogs, and every alarm-trend window shown is
 * recorded instead of opened.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "core/ModMain.h"
#include "core/library/TrendSearch.h"
#include "mainwindow/common/WindowLogs.h"
#include "runtime/Format.h"
#include "tests/mainwindow/StoredWindow.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"
#include "tests/support/KillPoints.h"
#include "tests/support/Pictures.h"
#include "tests/support/UserFolders.h"
#include "tests/support/UserWords.h"

using platform::MsgAnswer;
using testsupport::AlarmEvent;
using testsupport::alarmRow;
using testsupport::pointAt;
using testsupport::readFile;
using testsupport::StoredWindow;
using testsupport::UserFolders;
using testsupport::writeFile;

namespace {

// The alarm-trend window as a test sees it: what the opening values were when it opened.
struct RecordingTrendWindow : mainwindow::TrendWindow {
    // The three globals that the data view sets before showing the trend window, captured at the
    // moment it is shown.
    struct Opening {
        int32_t seqNo, mode;
        rt::OleDate baseDate;
    };
    std::vector<Opening> openings;
    // Records the opening instead of running a modal loop, so a test can count the openings and
    // read their values.
    void ShowModal() override {
        openings.push_back({core::TrendSelSeqNo, core::TrendSelMode, core::TrendSelBaseDate});
    }
};

// A stored-download window whose trend window is replaced by the recorder, so that no real modal
// window opens.
struct DataWindow : StoredWindow {
    RecordingTrendWindow trends;
    DataWindow() { window->dataView->trendWindow = &trends; }
    // Clicks a browse button by index: 0 print, 1 copy, 2 export, 3 summary, 4 return.
    void press(int button) { page().cmdBrowse[button]->click(); }
    // A path inside the rig's temporary folder, where every export of these tests is written.
    QString folderFile(const QString& name) const { return rig.folder.path() + "/" + name; }
};

}  // namespace

// ---- export
// --------------------------------------------------------------------------------------

TEST(DataViewExport, TextFileOfEachKindWithItsEnding) {
    // For each data kind: the first line of its text file, and whether the file ends in a single
    // CRLF. Only the interval trend does; the other kinds end with an extra empty line.
    const struct {
        int types;
        const char* firstLine;
        bool oneEnding;
    } cases[] = {{1, "QM-73 Data Sample (Interval Trend)", true},
                 {2, "QM-73 Data Sample (Alarm Trend)", false},
                 {3, "QM-73 Data Sample (Cal. History)", false},
                 {5, "QM-73 Data Sample (Alarm Events)", false},
                 {7, "QM-73 Data Sample (Power Events)", false},
                 {8, "QM-73 Data Sample (Sensor History)", false}};
    DataWindow w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types);
        w.open(c.types);
        const QString file = w.folderFile(QStringLiteral("kind%1.csv").arg(c.types));
        // The scripted save dialog answers with this one name.
        w.rig.dialogs.fileNames = {file};
        w.press(2);
        const QByteArray text = readFile(file);
        // The title line may or may not carry a trailing comma, so either form passes.
        EXPECT_TRUE(text.startsWith(QByteArray(c.firstLine) + ",\r\n") ||
                    text.startsWith(QByteArray(c.firstLine) + "\r\n"))
            << text.left(60).toStdString();
        EXPECT_TRUE(text.endsWith("\r\n"));
        EXPECT_EQ(text.endsWith("\r\n\r\n"), !c.oneEnding);
        EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));  // no byte-order mark
        EXPECT_EQ(w.window->fields.LastExportFile, file);
        EXPECT_EQ(download::ActivityCode, 0);
        EXPECT_FALSE(w.window->frmUpload->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The file is the text the page's data make.
        trendview::ExportSource s;
        s.type = c.types;
        s.seqNo = w.window->dataView->SelectedLogSeqNo;
        s.database = w.rig.folder.paths().database();
        s.interval = &w.window->dataView->records.interval();
        s.alarm = &w.window->dataView->records.alarm();
        s.history = &w.window->dataView->records.history();
        const QString expected = trendview::ExportBrowseData(s, ",", nullptr) +
                                 (c.oneEnding ? QString() : QStringLiteral("\r\n"));
        EXPECT_EQ(QString::fromUtf8(text), expected);
    }
}

TEST(DataViewExport, ProposedNamesFiltersAndTheirIndex) {
    const UserFolders user;
    DataWindow w;
    w.open(5);
    w.rig.dialogs.fileNames = {w.folderFile("x.txt")};
    // The user picks the third filter, and the export then writes comma-separated text to the .txt
    // file.
    w.rig.dialogs.filterIndexes = {3};  // Text Comma
    w.press(2);
    ASSERT_EQ(w.rig.dialogs.saveRequests.size(), 1u);
    const auto& first = w.rig.dialogs.saveRequests[0];
    EXPECT_EQ(first.initialPath, user.documents() + "/Sample.csv");
    EXPECT_EQ(first.filter,
              "Comma csv (*.csv)|*.csv|Tab csv (*.csv)|*.csv|Text Comma (*.txt)|*.txt");
    // The dialog always opens on the first filter, whatever was picked the time before.
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_TRUE(readFile(w.folderFile("x.txt")).contains("No,Date/Time,Gas,Event"));

    // The next text export offers x.csv, and TAB is written with the second filter.
    w.rig.dialogs.fileNames = {w.folderFile("y.csv")};
    w.rig.dialogs.filterIndexes = {2};
    w.press(2);
    // The next proposal keeps the last file's folder and base name, with the extension of the kind
    // exported now: x.txt gives x.csv.
    EXPECT_EQ(w.rig.dialogs.saveRequests[1].initialPath, w.folderFile("x.csv"));
    EXPECT_EQ(w.rig.dialogs.saveRequests[1].filterIndex, 1);
    // The second filter writes tab-separated text even though the file is named .csv.
    EXPECT_TRUE(readFile(w.folderFile("y.csv")).contains("No\tDate/Time\tGas\tEvent"));

    // A bitmap export offers y.bmp; a name in capitals is offered as it is.
    w.open(1);
    w.page().optBrowse[1]->setChecked(true);
    w.rig.dialogs.fileNames = {w.folderFile("G.BMP")};
    w.press(2);
    // Switching to the graph view proposes the last name with .bmp, and the dialog offers only the
    // bitmap filter.
    EXPECT_EQ(w.rig.dialogs.saveRequests[2].initialPath, w.folderFile("y.bmp"));
    EXPECT_EQ(w.rig.dialogs.saveRequests[2].filter, "Bitmap bmp (*.bmp)|*.bmp| ");
    w.rig.dialogs.fileNames = {};
    w.press(2);  // cancelled
    // After G.BMP was saved, that name is proposed unchanged, in capitals, instead of being
    // rebuilt.
    EXPECT_EQ(w.rig.dialogs.saveRequests[3].initialPath, w.folderFile("G.BMP"));
    EXPECT_EQ(w.window->fields.LastExportFile, w.folderFile("G.BMP"));  // a cancel keeps it
    w.page().optBrowse[0]->setChecked(true);
    w.rig.dialogs.fileNames = {};
    w.press(2);
    // Back in the table view, the same base name is proposed with .csv.
    EXPECT_EQ(w.rig.dialogs.saveRequests[4].initialPath, w.folderFile("G.csv"));
}

// The export's save dialog, the data view's and the alarm-trend window's alike (one flow): in the
// user's documents folder the first time (the home folder when there is none), then in the
// folder the last file was saved into, as long as that folder is still there.
TEST(DataViewExport, TheDocumentsFolderFirstThenTheFolderLastSavedInto) {
    DataWindow w;
    w.open(5);
    // Presses export with the given answer scripted for the save dialog, and returns the path that
    // dialog was opened with.
    const auto proposed = [&w](const QString& file = {}) {
        w.rig.dialogs.fileNames = {file};
        w.press(2);
        return w.rig.dialogs.saveRequests.back().initialPath;
    };
    for (const auto& c : testsupport::EitherDocumentsFolder) {
        SCOPED_TRACE(c.name);
        const UserFolders user(c.documents);
        EXPECT_EQ(proposed(), user.firstFolder() + "/Sample.csv");
    }
    const UserFolders user;
    const QString exports = user.folder("Exports of May");
    proposed(exports + "/events.csv");
    ASSERT_TRUE(QFileInfo::exists(exports + "/events.csv"));
    // After a successful save, the full path of that file is proposed again.
    EXPECT_EQ(proposed(), exports + "/events.csv");
    // A file that could not be written moves nothing.
    proposed(user.folder("elsewhere") + "/missing/other.csv");
    // The one message is the error for the file that could not be written; the proposal after it
    // is unchanged.
    EXPECT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(proposed(), exports + "/events.csv");
    // The folder is gone since: the documents folder again, with the last export's name.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    EXPECT_EQ(proposed(), user.documents() + "/events.csv");
}

// The saved bitmap must equal the graph's Picture() pixel for pixel, even with the cursor shown on
// screen, and the file must be a real BMP starting with BM.
TEST(DataViewExport, TheBitmapIsTheGraphsPictureWithoutTheCursor) {
    DataWindow w;
    w.open(1);
    w.page().optBrowse[1]->setChecked(true);
    w.page().chkBrowse[6]->setChecked(true);  // the cursor shown
    w.settle();
    const QString file = w.folderFile("graph.bmp");
    w.rig.dialogs.fileNames = {file};
    w.press(2);
    const QImage saved(file, "BMP");
    ASSERT_FALSE(saved.isNull());
    // Converted to the saved image's format so that the comparison is of pixels, not of formats.
    const QImage picture = w.page().zvdGraph->Picture().convertToFormat(saved.format());
    EXPECT_EQ(saved.size(), picture.size());
    EXPECT_TRUE(saved == picture);
    EXPECT_TRUE(readFile(file).startsWith("BM"));
}

// A file that already exists triggers a Yes/No question. No leaves the file and LastExportFile
// untouched; Yes overwrites the file.
TEST(DataViewExport, ReplacingAskesAndNoLeavesTheFile) {
    DataWindow w;
    w.open(5);
    const QString file = w.folderFile("old.csv");
    writeFile(file, "old contents\n");
    w.rig.dialogs.fileNames = {file};
    w.rig.dialogs.answers = {MsgAnswer::No};
    w.press(2);
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].text, "File Found. Over Write OK?");
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Override");
    EXPECT_EQ(w.rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(readFile(file), "old contents\n");
    EXPECT_TRUE(w.window->fields.LastExportFile.isEmpty());
    w.rig.dialogs.fileNames = {file};
    w.rig.dialogs.answers = {MsgAnswer::Yes};
    w.press(2);
    EXPECT_TRUE(readFile(file).startsWith("QM-73 Data Sample (Alarm Events)"));
}

// A disk that fills half way through: the write is cut short, which is no success; the old
// file stays as it was.
TEST(DataViewExport, AWriteCutShortIsToldAndTheOldFileKept) {
    // Each view writes over an old file of its own while writes are capped at 512 bytes. The
    // overwrite question is followed by a critical error, the old content survives, and
    // LastExportFile stays empty.
    DataWindow w;
    w.open(1);
    const QString file = w.folderFile("full.csv");
    writeFile(file, "old contents\n");
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        w.page().optBrowse[view]->setChecked(true);
        w.settle();
        const QString target = view == 0 ? file : w.folderFile("full.bmp");
        // The bitmap case also gets an old file, so that both views show the overwrite question
        // first.
        if (view == 1) writeFile(target, "old contents\n");
        w.rig.dialogs.fileNames = {target};
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        w.rig.dialogs.messages.clear();
        {
            // The cap lasts only for the scope of this press.
            const testsupport::FileSizeLimit limit(512);
            w.press(2);
        }
        ASSERT_EQ(w.rig.dialogs.messages.size(), 2u);
        EXPECT_EQ(w.rig.dialogs.messages[1].icon, platform::MsgIcon::Critical);
        EXPECT_EQ(readFile(target), "old contents\n");
        EXPECT_TRUE(w.window->fields.LastExportFile.isEmpty());
    }
    // Only full.csv and full.bmp are left in the folder: the cut-short writes leave no other file
    // behind.
    EXPECT_EQ(QDir(w.rig.folder.path()).entryList({"full*"}, QDir::Files).size(), 2);
}

// An export that finds no room is told by the file and the cause in the user's words and
// language, never the system's own words.
TEST(DataViewExport, AFailedExportIsToldInTheUsersWordsInEachLanguage) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        DataWindow w;
        w.open(1);
        for (int view : {0, 1}) {
            SCOPED_TRACE(std::to_string(view) + " " + suffix);
            w.page().optBrowse[view]->setChecked(true);
            w.settle();
            const QString target = w.folderFile(view == 0 ? "full.csv" : "full.bmp");
            w.rig.dialogs.fileNames = {target};
            w.rig.dialogs.answers = {MsgAnswer::Yes};
            w.rig.dialogs.messages.clear();
            {
                const testsupport::FileSizeLimit limit(512);
                w.press(2);
            }
            ASSERT_FALSE(w.rig.dialogs.messages.empty());
            const auto& told = w.rig.dialogs.messages.back();
            EXPECT_EQ(told.icon, platform::MsgIcon::Critical);
            // The expected text is built from the string table, with the target path and the cause
            // as its arguments, so it follows the current language.
            EXPECT_EQ(told.text,
                      platform::LoadResText(5791, {target, platform::LoadResText(5934)}));
            // The text and title are checked together against the user's words.
            testsupport::ExpectUserWords(told.text + told.title);
            if (view == 0)
                testsupport::saveBoxPicture(told.text, told.title, QMessageBox::Critical,
                                            QStringLiteral("frmMain-export-no-room-") + suffix);
        }
    }
}

// An export killed while its file is written leaves its temporary file beside it; the next
// export to that file removes it, and leaves a file of the user's that merely looks like it.
TEST(DataViewExport, WhatAKilledExportLeftGoesWithTheNextExport) {
    // The step watcher copies the output folder at the first file-sync step under it, which is
    // what a process killed at that moment would leave. That copy is put back before a second
    // export to the same name. The second export must remove the leftover temporary file, keep the
    // user's look-alike file unchanged, and show no message.
    DataWindow w;
    w.open(1);
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        w.page().optBrowse[view]->setChecked(true);
        w.settle();
        const QString name = view == 0 ? "k.csv" : "k.bmp";
        const QString killed = dir.filePath(QStringLiteral("killed%1").arg(view));
        // The output folder is emptied for each view, so that each view starts from the user's
        // file alone.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        // A file of the user's whose name only resembles a temporary one; it must survive both
        // exports.
        writeFile(out + "/" + name + ".bzZfbS", "the user's own");
        // Copies just once per view: the copy is skipped when the killed snapshot already exists.
        platform::setFileStepWatcher([&](platform::FileStep step, const QString& path) {
            if (step == platform::FileStep::SyncFile && path.startsWith(out) &&
                !QFileInfo::exists(killed))
                testsupport::copyFolder(out, killed);
            return 0;
        });
        w.rig.dialogs.fileNames = {out + "/" + name};
        w.press(2);
        // Clears the watcher so that the second export runs unobserved.
        platform::setFileStepWatcher({});
        // What the next start finds.
        QDir(out).removeRecursively();
        testsupport::copyFolder(killed, out);
        // The snapshot holds the user's file and the temporary file that the interrupted write
        // left.
        ASSERT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
        w.rig.dialogs.fileNames = {out + "/" + name};
        w.press(2);
        // After the next export, only the exported file and the user's file remain.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({name, name + ".bzZfbS"}));
        EXPECT_EQ(readFile(out + "/" + name + ".bzZfbS"), "the user's own");
        EXPECT_TRUE(w.rig.dialogs.messages.empty());
    }
}

// Writing to a name held by a folder must fail. The error names the path, the folder and its
// content stay, and every busy indicator (activity code, upload form, override cursor, disabled
// button, busy flag) is reset.
TEST(DataViewExport, AFailedExportIsToldAndChangesNothing) {
    DataWindow w;
    w.open(5);
    // A name that a file cannot take: a folder holds it.
    const QString target = w.folderFile("taken.csv");
    // A folder takes the file's name, so the export cannot create a file there.
    QDir().mkpath(target);
    writeFile(target + "/inside.txt", "old contents\n");
    w.rig.dialogs.fileNames = {target};
    w.rig.dialogs.answers = {MsgAnswer::Yes};
    w.press(2);
    ASSERT_EQ(w.rig.dialogs.messages.size(), 2u);
    EXPECT_TRUE(w.rig.dialogs.messages[1].text.contains(target));
    EXPECT_EQ(w.rig.dialogs.messages[1].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(readFile(target + "/inside.txt"), "old contents\n");
    // Only the folder itself matches taken*, so no temporary file is left beside it.
    EXPECT_EQ(QDir(w.rig.folder.path()).entryList({"taken*"}, QDir::AllEntries).size(), 1);
    EXPECT_TRUE(w.window->fields.LastExportFile.isEmpty());
    EXPECT_EQ(download::ActivityCode, 0);
    EXPECT_FALSE(w.window->frmUpload->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.page().cmdBrowse[2]->isEnabled());
    EXPECT_FALSE(w.window->busy.busy());
}

// During a long export, a second export and a menu click are both refused. A timer fires inside
// the export's event processing, sees activity code 8 and the upload form shown, and tries both.
TEST(DataViewExport, NothingElseStartsWhileItRuns) {
    DataWindow w;
    // A long interval trend of the page's own record, so that the export lets events through.
    records::clsInterval& r = w.window->dataView->records.interval();
    w.open(1);
    // 40000 one-minute samples on gas 3, with values 0 to 99, make the export long enough to let
    // events through.
    const int samples = 40000;
    r.setDataCount(samples);
    for (int i = 0; i < samples; ++i) {
        r.setDateTimes(i, rt::OleDate::fromCivil(2024, 1, 1, 0, 0, 0)->addSeconds(i * 60));
        r.setGasValue(3, i, float(i % 100));
    }
    const QString file = w.folderFile("long.csv");
    w.rig.dialogs.fileNames = {file};
    bool tried = false;
    int shownPage = -1;
    QTimer::singleShot(0, [&] {
        tried = true;
        EXPECT_EQ(download::ActivityCode, 8);
        EXPECT_TRUE(w.window->frmUpload->isVisible());
        w.press(2);                     // a second export
        w.window->cmdInst[0]->click();  // the menu
        // Records 3 when the menu frame stayed hidden, that is, when the click changed nothing.
        shownPage = w.window->fraMenu[0]->isHidden() ? 3 : 0;
    });
    w.press(2);
    EXPECT_TRUE(tried);
    // Only the first press opened a save dialog.
    EXPECT_EQ(w.rig.dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(shownPage, 3);
    // The file has 12 lines besides one line per sample and one per event.
    EXPECT_EQ(readFile(file).count("\r\n"), 12 + samples + r.EventCount());
    // The menu button is enabled again once the export has finished.
    EXPECT_TRUE(w.window->cmdInst[0]->isEnabled());
}

// ---- copy, print, summary, return ------------------------------------------------------------

TEST(DataViewCommands, CopyTakesTheTableAsTabTextOrTheGraphsPicture) {
    DataWindow w;
    w.open(7);
    w.press(1);
    const QString text = QGuiApplication::clipboard()->text();
    // The table is copied as tab-separated text ending in one CRLF, with no extra empty line.
    EXPECT_TRUE(text.startsWith("QM-73 Data Sample (Power Events)\r\nSerial No.\tSN000001\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_FALSE(text.endsWith("\r\n\r\n"));
    w.open(1);
    w.page().optBrowse[1]->setChecked(true);
    w.press(1);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // In the graph view the clipboard gets an image the size of the graph's picture.
    EXPECT_EQ(copied.size(), w.page().zvdGraph->Picture().size());
}

// Four prints: the interval table, the interval graph, the alarm events table, and the same events
// with a large sequence number. Each one is checked for what it handed to the print form.
TEST(DataViewCommands, PrintHandsTheDownloadToThePrintForm) {
    DataWindow w;
    auto& printed = w.rig.printed;
    w.open(1);
    w.press(0);
    w.page().optBrowse[1]->setChecked(true);
    w.press(0);
    w.open(5);
    w.press(0);
    w.window->dataView->SelectedLogSeqNo = 40000;  // beyond 16 bits
    w.press(0);
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0].printType, 0);
    EXPECT_EQ(printed[0].dataType, 1);
    EXPECT_EQ(printed[0].interval, &w.window->dataView->records.interval());
    EXPECT_EQ(printed[0].alarm, nullptr);
    // The table view hands its own grid to the print form.
    EXPECT_EQ(printed[0].table, static_cast<platform::CellTable*>(w.page().vfgBrowse));
    // The graph view is printed with print type -1.
    EXPECT_EQ(printed[1].printType, -1);
    EXPECT_EQ(printed[2].dataType, 5);
    EXPECT_EQ(printed[2].seqNo, w.seqNoOf(5));
    EXPECT_EQ(printed[2].alarm, &w.window->dataView->records.alarm());
    EXPECT_EQ(printed[3].seqNo, 40000);
}

TEST(DataViewCommands, SummaryTogglesAndReturnGoesToTheLibrary) {
    DataWindow w;
    w.open(5);
    // Reads the summary's current visibility, so that the two presses can be checked as a toggle
    // from either start.
    const bool shown = !w.page().vfgSummary->isHidden();
    w.press(3);
    EXPECT_EQ(w.page().vfgSummary->isHidden(), shown);
    w.press(3);
    EXPECT_EQ(w.page().vfgSummary->isHidden(), !shown);
    w.press(4);
    // Return shows library frame 2 and hides the data frame 3.
    EXPECT_FALSE(w.window->fraMenu[2]->isHidden());
    EXPECT_TRUE(w.window->fraMenu[3]->isHidden());
}

// ---- the trend search -------------------------------------------------------------------------

namespace {

// An alarm trend of the same instrument stored `offset` seconds after the interval trend's
// ALARM event (14:45:09 on 2024-05-31).
int32_t storeAlarmTrendNear(StoredWindow& w, int offset, const QString& serial = "SN000001") {
    // Uses MaxSeq's result as the new row's SeqNo and stores it as type 2, the alarm trend, with
    // bound parameters.
    const platform::Database db = w.db();
    const int32_t seqNo = db.MaxSeq("Log_Head");
    db.exec("Insert Into Log_Head(SeqNo, Types, SerialNo, Dates) Values (?, 2, ?, ?)",
            {seqNo, serial, rt::OleDate::fromCivil(2024, 5, 31, 14, 45, 9)->addSeconds(offset)});
    return seqNo;
}

}  // namespace

// search() calls core::TrendSearch with a window of seconds around the ALARM event. It returns the
// sequence number of the nearest alarm trend of that serial, leaving out the current one, or -1
// when there is none.
TEST(DataViewSearch, TrendSearchFindsTheNearestWithinItsWindow) {
    DataWindow w;
    const QString db = w.rig.folder.paths().database();
    const auto search = [&](int before, int after, const QString& serial = "SN000001",
                            int32_t current = 0) {
        return core::TrendSearch(db, current, serial, AlarmEvent, before, after);
    };
    const int32_t before30 = storeAlarmTrendNear(w, -30);
    EXPECT_EQ(search(-30, 45), before30);  // both ends belong to the window
    // At -29 the trend 30 seconds before lies outside the window.
    EXPECT_EQ(search(-29, 45), -1);
    EXPECT_EQ(search(-30, 45, "SN000001", before30), -1);  // the download shown is left out
    const int32_t after45 = storeAlarmTrendNear(w, 45);
    EXPECT_EQ(search(0, 45), after45);
    EXPECT_EQ(search(0, 44), -1);
    // The nearest wins; of two as near, the earlier.
    const int32_t after10 = storeAlarmTrendNear(w, 10);
    const int32_t after5 = storeAlarmTrendNear(w, 5);
    // The trend at +5 beats those at +10, +45 and -30.
    EXPECT_EQ(search(-30, 45), after5);
    const int32_t before5 = storeAlarmTrendNear(w, -5);
    // The trend at -5 is as near as the one at +5, and it wins because it is earlier.
    EXPECT_EQ(search(-30, 45), before5);
    (void)after10;
    // Another instrument's trends do not count; a serial number with an apostrophe is a value.
    const int32_t other = storeAlarmTrendNear(w, 0, "O'BRIEN-1");
    EXPECT_EQ(search(-30, 45, "O'BRIEN-1"), other);
    EXPECT_EQ(search(10, -10), -1);  // a window that ends before it starts
}

// With the window from -30 to +45, trends at +40 and -20 exist, and -20 is the nearer. Hovering
// column 2 of the event row shows pointer 99 and column 1 shows 0. A click opens the trend in mode
// 2 with the event as its base date, and the pointer is then back to 0.
TEST(DataViewSearch, ATableCellOfAnEventOpensTheNearestAlarmTrend) {
    DataWindow w;
    core::TrendSearchBefore = -30;
    core::TrendSearchAfter = 45;
    storeAlarmTrendNear(w, 40);
    const int32_t nearest = storeAlarmTrendNear(w, -20);
    w.open(1);
    platform::FlexGrid& g = *w.page().vfgBrowse;
    // The row of the ALARM event in the table; a non-positive value means no event row was found.
    const int row = alarmRow(g);
    ASSERT_GT(row, 0);
    pointAt(g, row, 2, false);
    EXPECT_EQ(g.MousePointer(), 99);  // the pointer says it leads somewhere
    pointAt(g, row, 1, false);
    EXPECT_EQ(g.MousePointer(), 0);
    pointAt(g, row, 2, true);
    ASSERT_EQ(w.trends.openings.size(), 1u);
    EXPECT_EQ(w.trends.openings[0].seqNo, nearest);
    EXPECT_EQ(w.trends.openings[0].mode, 2);
    EXPECT_EQ(w.trends.openings[0].baseDate, AlarmEvent);
    EXPECT_EQ(g.MousePointer(), 0);
    // A cell of a plain sample, or a coloured cell of another kind, opens nothing.
    pointAt(g, row - 1, 2, true);
    EXPECT_EQ(w.trends.openings.size(), 1u);
    // Setting that cell's back colour to 0 is enough to stop it opening a trend, so the cell's
    // colour decides.
    g.setCell(platform::FlexProperty::BackColor, row, 2, row, 2, 0);
    pointAt(g, row, 2, true);
    EXPECT_EQ(w.trends.openings.size(), 1u);
}

// The only trend lies 100 seconds after the event, beyond +45, so an information box says so and
// nothing opens.
TEST(DataViewSearch, NoTrendNearTheEventIsTold) {
    DataWindow w;
    core::TrendSearchBefore = -30;
    core::TrendSearchAfter = 45;
    storeAlarmTrendNear(w, 100);
    w.open(1);
    platform::FlexGrid& g = *w.page().vfgBrowse;
    pointAt(g, alarmRow(g), 2, true);
    EXPECT_TRUE(w.trends.openings.empty());
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].text, "Trend data not found");
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Trend search");
    EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(g.MousePointer(), 0);
}

// The hourglass shows while the trend is searched and opened, and is gone before the user is
// told that there is none: from the table and from the graph alike.
TEST(DataViewSearch, ThePointerIsBackBeforeNotFoundIsToldAndWaitsWhileATrendOpens) {
    // For the table and then the graph, the pointer and cursor shape are recorded at the moment
    // each dialog is shown. When nothing is found, the pointer is already back before the message.
    // When a trend is found, the window opens under pointer 11 with the wait cursor, and both are
    // reset after it.
    const auto shape = [](const QWidget& surface) { return surface.cursor().shape(); };
    for (const bool graph : {false, true}) {
        SCOPED_TRACE(graph ? "graph" : "table");
        DataWindow w;
        core::TrendSearchBefore = -30;
        core::TrendSearchAfter = 45;
        w.window->resize(1200, 800);
        w.open(1);
        platform::FlexGrid& table = *w.page().vfgBrowse;
        graph::uclZvdGraph& g = *w.page().zvdGraph;
        if (graph) {
            w.page().optBrowse[1]->setChecked(true);
            w.page().chkBrowse[5]->setChecked(true);  // the marks shown
            w.settle();
        }
        // What the user's pointer is over the control clicked.
        QWidget& surface = graph ? static_cast<QWidget&>(*g.picGraph)
                                 : *table.findChild<QTableView*>()->viewport();
        // The table and the graph report their pointer through different types; the graph's is
        // cast to int.
        const auto pointer = [&] { return graph ? int(g.MousePointer()) : table.MousePointer(); };
        const auto press = [&] {
            if (!graph) {
                pointAt(table, alarmRow(table), 2, true);
                return;
            }
            const int32_t seconds = g.SecondsFromStart(AlarmEvent);
            // The graph's x position and event row are divided by 15 to give the widget
            // coordinates that the mouse event needs.
            const QPointF at(g.xPos(static_cast<float>(seconds)) / 15,
                             g.EventData[3].EventRowY / 15);
            QMouseEvent e(QEvent::MouseButtonPress, at, g.picGraph->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(g.picGraph, &e);
        };

        std::vector<std::pair<int, Qt::CursorShape>> told;
        // Called for each message shown, before the scripted answer is returned.
        w.rig.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message&) {
            told.emplace_back(pointer(), shape(surface));
        };
        press();
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].text, "Trend data not found");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, 0);
        EXPECT_NE(told[0].second, Qt::WaitCursor);

        // Found: the hourglass while the trend's window is open, the pointer back after it.
        storeAlarmTrendNear(w, 3);
        std::vector<std::pair<int, Qt::CursorShape>> opening;
        // A trend window that records the pointer while it is shown; it is local to this pass of
        // the loop.
        struct Watching : mainwindow::TrendWindow {
            std::function<void()> shown;
            void ShowModal() override { shown(); }
        } watching;
        watching.shown = [&] { opening.emplace_back(pointer(), shape(surface)); };
        w.window->dataView->trendWindow = &watching;
        press();
        ASSERT_EQ(opening.size(), 1u);
        EXPECT_EQ(opening[0].first, 11);
        EXPECT_EQ(opening[0].second, Qt::WaitCursor);
        EXPECT_EQ(pointer(), 0);
        EXPECT_NE(shape(surface), Qt::WaitCursor);
        // Points the view back at the recorder before the local watching window goes out of scope.
        w.window->dataView->trendWindow = &w.trends;
    }
}

// With the marks shown, hovering the ALARM mark on the event row shows pointer 99 and moving away
// shows 0. A press opens the nearest trend with the event as its base date.
TEST(DataViewSearch, AnEventMarkOfTheGraphOpensItsTrend) {
    DataWindow w;
    core::TrendSearchBefore = -30;
    core::TrendSearchAfter = 45;
    const int32_t nearest = storeAlarmTrendNear(w, 3);
    w.window->resize(1200, 800);
    w.open(1);
    w.page().optBrowse[1]->setChecked(true);
    w.page().chkBrowse[5]->setChecked(true);  // the marks shown
    w.settle();
    graph::uclZvdGraph& g = *w.page().zvdGraph;
    // The point of an event mark on graph event row 3 at the given date, in widget coordinates.
    const auto markPoint = [&](rt::OleDate date) {
        const int32_t seconds = g.SecondsFromStart(date);
        return QPointF(g.xPos(static_cast<float>(seconds)) / 15, g.EventData[3].EventRowY / 15);
    };
    // Move events carry no button; presses carry the left button, as both the button and the
    // buttons held.
    const auto mouse = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, g.picGraph->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g.picGraph, &e);
    };
    mouse(QEvent::MouseMove, markPoint(AlarmEvent));
    EXPECT_EQ(g.MousePointer(), 99);
    mouse(QEvent::MouseMove, QPointF(5, 5));
    EXPECT_EQ(g.MousePointer(), 0);
    mouse(QEvent::MouseButtonPress, markPoint(AlarmEvent));
    ASSERT_EQ(w.trends.openings.size(), 1u);
    EXPECT_EQ(w.trends.openings[0].seqNo, nearest);
    EXPECT_EQ(w.trends.openings[0].baseDate, AlarmEvent);
    EXPECT_EQ(g.MousePointer(), 0);
    // Only the four words, as written, lead anywhere.
    g.setEventFlag(3, 1, "Alarm");
    g.Refresh();
    mouse(QEvent::MouseButtonPress, markPoint(AlarmEvent));
    EXPECT_EQ(w.trends.openings.size(), 1u);
    // With the marks hidden a click does nothing.
    g.setEventFlag(3, 1, "ALARM");
    // The word is put back, so that only the hidden marks explain why nothing opens.
    w.page().chkBrowse[5]->setChecked(false);
    mouse(QEvent::MouseButtonPress, markPoint(AlarmEvent));
    EXPECT_EQ(w.trends.openings.size(), 1u);
}
