/*
 * Tests the main window's Last Calibration page and the settings password dialog. Each calibration
 * test stores rows in cLatestHist against a fixed clock, opens page 3 and reads the history grid's
 * texts and back colours. It checks three views: dates, gas values with days until due, and only
 * the instruments due. It also covers Print, the right-click menu, the empty list, suppressed
 * refills and column fit. The dialog tests type into FrmPassword directly or answer it through the
 * modal AskSettingsPassword call.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "core/CalDue.h"
#include "mainwindow/library/FrmPassword.h"
#include "platform/database/Database.h"
#include "runtime/Color.h"
#include "tests/mainwindow/GridRoom.h"
#include "tests/mainwindow/LibraryWindow.h"
#include "tests/support/Pictures.h"

namespace {

using testsupport::LibraryWindow;
using testsupport::lines;

// Back colours the grid gives a calibration due soon (orange) and one past its limit (red); a cell
// with no colour reads 0.
constexpr int32_t Red = rt::RGB(255, 0, 0);
constexpr int32_t Orange = rt::RGB(255, 128, 0);

// Every "days back" in these tests counts from this instant, and the window's clock is fixed to
// it, so the remaining days never drift.
const rt::OleDate Now = *rt::OleDate::fromCivil(2026, 6, 15, 12, 0, 0);

struct CalibrationWindow : LibraryWindow {
    rt::FixedClock clock{Now};

    // A negative daysBack stores 1 Jan 1999, which the page treats as never calibrated and shows
    // with no date; otherwise the calibration date is Now minus daysBack, with gas 4 named O2.
    void addLatest(const char* serial, const char* user, rt::OleDate written, double daysBack,
                   bool enabled, int32_t calLimit = 180) {
        const rt::OleDate calibrated = daysBack < 0 ? *rt::OleDate::fromCivil(1999, 1, 1)
                                                    : rt::OleDate(Now.value() - daysBack);
        db().exec(
            "Insert Into cLatestHist (SerialNo, UserID, WriteDates, CalLimit, Gas4Name, "
            "Gas4Enable, Gas4CalDate, Gas4Before, Gas4After, Gas4AutoCal, Gas4Point) "
            "Values (?,?,?,?,?,?,?,?,?,?,?)",
            {QString(serial), QString(user), written, calLimit, QStringLiteral("O2"), enabled,
             calibrated, 20.5f, 20.9f, 20.9f, int16_t(1)});
    }
    // Four instruments: due soon, valid, overdue with its gas off, never calibrated.
    void storeFour() {
        // With a limit of 180 and 30 days' warning: B2 has 19.4 days left (due soon, orange); A1
        // has 80 (valid); C3 is 1 day past (red, gas off); D4 has no date.
        core::LimitDays = 30;
        addLatest("B2", "*", rt::OleDate::DateSerial(2026, 6, 12), 180 - 19.4, true);
        addLatest("A1", "U1", rt::OleDate::DateSerial(2026, 6, 10), 100, true);
        addLatest("C3", "U3", rt::OleDate::DateSerial(2026, 6, 1), 181, false);
        addLatest("D4", "U4", rt::OleDate::DateSerial(2026, 5, 1), -1, true);
    }
    library::LastCalibrationPage& cal() { return *window->lastCalibrationPage; }
    platform::FlexGrid& hist() { return *cal().vfgHistory; }
    // Every column's text of one grid row, header included at row 0.
    QStringList histRow(int row) {
        QStringList cells;
        for (int c = 0; c < hist().Cols(); ++c)
            cells << hist().TextMatrix(row, c);
        return cells;
    }
    int32_t colour(int row, int col) {
        return hist().Cell(platform::FlexProperty::BackColor, row, col);
    }
    // Checks the view's option button, then settles so that the refill it starts has finished.
    void view(int index) {
        cal().optHistory[index]->setChecked(true);
        settle();
    }
};

// The date text the grid shows for a calibration that many days before Now.
QString date(double daysBack) {
    return rt::GeneralDate(rt::OleDate(Now.value() - daysBack));
}

TEST(LastCalibration, TheThreeViews) {
    CalibrationWindow w;
    w.storeFour();
    // Page 3 is the calibration page, shown in menu frame 4.
    w.window->cmdInst_Click(3);
    w.settle();
    EXPECT_FALSE(w.window->fraMenu[4]->isHidden());
    ASSERT_TRUE(w.cal().optHistory[0]->isChecked());
    const QString written = rt::GeneralDate(rt::OleDate::DateSerial(2026, 6, 12));
    EXPECT_EQ(w.histRow(0),
              lines({"No.", "SerialNo", "UserID", "Last Calib.Date", "Last Download"}));
    ASSERT_EQ(w.hist().Rows(), 5);
    // Rows come latest download first: B2 was written on 12 June, ahead of A1 (10 June), C3 (1
    // June) and D4 (1 May).
    EXPECT_EQ(w.histRow(1), QStringList({"1", "B2", "*", date(180 - 19.4), written}));
    EXPECT_EQ(w.histRow(3).mid(1, 3), QStringList({"C3", "U3", date(181)}));
    EXPECT_EQ(w.histRow(4).mid(1, 3), lines({"D4", "U4", ""}));  // before 2000: no date
    // The due state colours every cell but the number.
    for (int col = 1; col < 5; ++col) {
        EXPECT_EQ(w.colour(1, col), Orange);
        EXPECT_EQ(w.colour(2, col), 0);
        // C3 is red in this view although its gas is off.
        EXPECT_EQ(w.colour(3, col), Red);
        EXPECT_EQ(w.colour(4, col), 0);
    }
    EXPECT_EQ(w.colour(1, 0), 0);

    w.view(1);
    EXPECT_EQ(w.histRow(0), lines({"No.", "SerialNo", "UserID", "Gas", "Before", "After", "A.Cal.",
                                   "Cal.Due(Days)"}));
    EXPECT_EQ(w.histRow(1),
              lines({"1", "B2", "*", "O2", "20.5", "20.9", "20.9", "Remaining 19 Days"}));
    EXPECT_EQ(w.histRow(2).last(), "Remaining 80 Days");
    // A gas that is off shows dashes in place of its values and its days due.
    EXPECT_EQ(w.histRow(3), lines({"3", "C3", "U3", "O2", "-----", "-----", "-----", "-----"}));
    EXPECT_EQ(w.histRow(4).last(), "");
    EXPECT_EQ(w.colour(3, 7), Red);
    EXPECT_TRUE(w.cal().cmdLastCal->isEnabled());

    // Only the instruments due, whose gas is on: Print is off and there is no popup.
    w.view(2);
    EXPECT_EQ(w.histRow(0),
              lines({"No.", "SerialNo", "UserID", "Last Calib.Date", "Last Download"}));
    // Only B2 is left: A1 is not yet due, C3's gas is off and D4 has no calibration date.
    ASSERT_EQ(w.hist().Rows(), 2);
    EXPECT_EQ(w.histRow(1).mid(0, 2), lines({"1", "B2"}));
    EXPECT_FALSE(w.cal().cmdLastCal->isEnabled());
    w.window->calibrationList->vfgHistory_MouseDown(platform::RightButton, 1);
    EXPECT_TRUE(w.rig.dialogs.popups.empty());
    w.view(0);
    EXPECT_TRUE(w.cal().cmdLastCal->isEnabled());
    // The popup is dismissed with no choice, so no command runs.
    w.rig.dialogs.popupChoices = {-1};
    w.window->calibrationList->vfgHistory_MouseDown(platform::RightButton, 3);
    EXPECT_EQ(w.rig.dialogs.popups.size(), 1u);
    EXPECT_EQ(w.hist().Row(), 3);  // the row the menu acts on
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
}

// The list is read off the window thread when it can be, and on it while this program's own
// transaction holds the file: every view shows the same rows, texts and colours either way, and
// a row stored inside the open transaction is listed as well.
TEST(LastCalibration, TheSameListWhereverItIsRead) {
    CalibrationWindow w;
    w.storeFour();
    w.window->cmdInst_Click(3);
    w.settle();
    const auto everything = [&w] {
        std::vector<QStringList> cells;
        for (int row = 0; row < w.hist().Rows(); ++row) {
            QStringList line = w.histRow(row);
            for (int col = 0; col < w.hist().Cols(); ++col)
                line << QString::number(w.colour(row, col));
            cells.push_back(line);
        }
        return cells;
    };
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        w.view(shown);
        const std::vector<QStringList> offThread = everything();
        // View 2 holds the header and B2; the others hold the header and all four.
        ASSERT_EQ(offThread.size(), shown == 2 ? 2u : 5u);
        {
            const platform::Database db = w.db();
            // While this transaction holds the database, the list is read on the window thread.
            platform::Transaction transaction(db);
            w.window->calibrationList->ShowCalibrationHistory();
            EXPECT_EQ(everything(), offThread);
            w.addLatest("E5", "U5", rt::OleDate::DateSerial(2026, 6, 14), 170, true);
            w.window->calibrationList->ShowCalibrationHistory();
            // E5 has 10 of its 180 days left and its gas on, so it is one more row in view 2 as
            // well.
            ASSERT_EQ(w.hist().Rows(), static_cast<int>(offThread.size()) + 1);
            EXPECT_EQ(w.histRow(1).mid(0, 2), lines({"1", "E5"}));
        }
        // The transaction ended at the brace without a commit, and the test expects the list to
        // match the first reading, without E5.
        w.window->calibrationList->ShowCalibrationHistory();
        EXPECT_EQ(everything(), offThread);
    }
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
}

TEST(LastCalibration, PrintTakesTheListWhenADataRowIsCurrent) {
    CalibrationWindow w;
    w.storeFour();
    w.window->cmdInst_Click(3);
    w.settle();
    // Row 0 is the header, so Print does nothing; row 2 is a data row, and the grid itself is
    // printed as data type 4.
    w.hist().setRow(0);
    w.cal().cmdLastCal->click();
    EXPECT_TRUE(w.rig.printed.empty());
    w.hist().setRow(2);
    w.cal().cmdLastCal->click();
    ASSERT_EQ(w.rig.printed.size(), 1u);
    EXPECT_EQ(w.rig.printed[0].dataType, 4);
    EXPECT_EQ(w.rig.printed[0].table, static_cast<platform::CellTable*>(&w.hist()));
}

TEST(LastCalibration, TheMarkedRowFollowsTheCurrentOne) {
    CalibrationWindow w;
    w.storeFour();
    w.window->cmdInst_Click(3);
    w.settle();
    w.hist().setRow(3);
    // Making a row current also selects it, and the fill flag stays clear.
    EXPECT_EQ(w.hist().RowSel(), 3);
    EXPECT_FALSE(w.window->fields.HistoryGridFilling);
}

TEST(LastCalibration, AnEmptyListIsToldAndTheStartUpFillsNothing) {
    CalibrationWindow w;
    w.window->cmdInst_Click(3);
    w.settle();
    // With no stored calibrations, opening the page shows one critical box and leaves only the
    // header row.
    ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.rig.dialogs.messages[0].text, "Calibration data not found.");
    EXPECT_EQ(w.rig.dialogs.messages[0].title, "Data not found");
    EXPECT_EQ(w.rig.dialogs.messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(w.hist().Rows(), 1);

    // While the window is being set up a view change does not refill the list.
    w.storeFour();
    // While activation is pending, a view change does not refill: the grid keeps the header and
    // five columns of view 0.
    w.window->fields.ActivationPending = true;
    w.view(1);
    EXPECT_EQ(w.hist().Rows(), 1);
    EXPECT_EQ(w.histRow(0).size(), 5);
    w.view(2);
    // View 2 still turns Print off, even without a refill.
    EXPECT_FALSE(w.cal().cmdLastCal->isEnabled());
    w.window->fields.ActivationPending = false;
    w.view(1);
    EXPECT_EQ(w.hist().Rows(), 5);

    // The defaults after a power off choose view 0 while another page is shown: the list waits
    // for its page, no box stops the run.
    w.db().exec("Delete From cLatestHist");
    // The defaults run while page 0 is shown, so no box is shown until page 3 is opened.
    w.window->cmdInst_Click(0);
    w.rig.dialogs.messages.clear();
    w.window->SetDefaults();
    EXPECT_TRUE(w.cal().optHistory[0]->isChecked());
    EXPECT_TRUE(w.rig.dialogs.messages.empty());
    w.window->cmdInst_Click(3);
    EXPECT_EQ(w.rig.dialogs.messages.size(), 1u);
}

// Both lists fill the grid's inside without scrolling sideways, at every window size.
TEST(LastCalibration, NoScrollingSidewaysInEitherView) {
    CalibrationWindow w;
    w.storeFour();
    w.window->cmdInst_Click(3);
    w.settle();
    for (const QSize size : testsupport::WindowSizes) {
        // View 0 comes both before and after view 1, so going back to it must fit again.
        for (const int view : {0, 1, 0}) {
            SCOPED_TRACE(
                QStringLiteral("%1 wide, view %2").arg(size.width()).arg(view).toStdString());
            w.window->resize(size);
            w.view(view);
            const testsupport::Sideways s = testsupport::sideways(w.hist());
            EXPECT_FALSE(s.scrollBar);
            EXPECT_GE(s.room, 0);
            // The columns take the grid's width, leaving at most 3 pixels over.
            EXPECT_LE(s.room, 3);  // no more than rounding leaves free
        }
    }
    // A list longer than the grid: the columns share what the vertical scroll bar leaves.
    for (int i = 0; i < 60; ++i)
        w.addLatest(qPrintable(QStringLiteral("S%1").arg(i)), "U", Now, 10, true);
    for (const int view : {1, 0}) {
        SCOPED_TRACE(view);
        w.view(view);
        w.settle();
        EXPECT_TRUE(w.hist().findChild<QTableView*>()->verticalScrollBar()->isVisible());
        const testsupport::Sideways s = testsupport::sideways(w.hist());
        EXPECT_FALSE(s.scrollBar);
        EXPECT_GE(s.room, 0);
        EXPECT_LE(s.room, 3);
    }
}

TEST(LastCalibration, Pictures) {
    for (auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        const QString suffix = language == platform::StringTable::Language::English ? "en" : "ja";
        CalibrationWindow w;
        w.storeFour();
        // Each picture is taken at 1100x760 in both languages.
        w.window->resize(1100, 760);
        w.window->cmdInst_Click(3);
        w.settle();
        testsupport::savePicture(*w.window, "frmMain-lastcalibration-" + suffix);
        w.view(1);
        testsupport::savePicture(*w.window, "frmMain-lastcalibration-values-" + suffix);
    }
}

// ---- the password dialog -----------------------------------------------------------------

TEST(PasswordDialog, OnlyTheSettingsPasswordOpens) {
    testsupport::GlobalsSnapshot globals;
    core::SettingsPassword = QStringLiteral("Secret1");
    testsupport::ScriptedDialogs dialogs;
    library::FrmPassword dialog(dialogs);
    dialog.open();
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
    // Another case is another password.
    QTest::keyClicks(dialog.txtPassword, "secret1");
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The password is not correct.");
    EXPECT_EQ(dialogs.messages[0].title, "Password");
    EXPECT_TRUE(dialog.txtPassword->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(dialog.txtPassword, "Secret1");
    // Return in the field acts as OK.
    QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(PasswordDialog, CancelAndClosingRefuse) {
    testsupport::GlobalsSnapshot globals;
    core::SettingsPassword = QStringLiteral("Secret1");
    testsupport::ScriptedDialogs dialogs;
    // Through the modal call, as the deletions use it.
    const auto answer = [&](const std::function<void(library::FrmPassword&)>& act) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<library::FrmPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return library::AskSettingsPassword(dialogs, nullptr);
    };
    EXPECT_FALSE(answer([](library::FrmPassword& d) {
        QTest::keyClicks(d.txtPassword, "Secret1");
        d.cmdCancel->click();
    }));
    EXPECT_FALSE(answer([](library::FrmPassword& d) {
        QTest::keyClicks(d.txtPassword, "Secret1");
        d.close();
    }));
    EXPECT_TRUE(answer([](library::FrmPassword& d) {
        QTest::keyClicks(d.txtPassword, "Secret1");
        d.cmdOK->click();
    }));
    // Cancel and closing refuse with no box, and the right password shows none either.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(PasswordDialog, Pictures) {
    for (auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        testsupport::ScriptedDialogs dialogs;
        library::FrmPassword dialog(dialogs);
        dialog.show();
        QTest::keyClicks(dialog.txtPassword, "abc");
        // Processes pending events so the typed text is painted before the picture is saved.
        QApplication::processEvents();
        testsupport::savePicture(
            dialog, QStringLiteral("frmPassword-%1")
                        .arg(language == platform::StringTable::Language::English ? "en" : "ja"));
    }
}

}  // namespace
