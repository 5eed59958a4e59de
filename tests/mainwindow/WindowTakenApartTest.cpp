#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <functional>

#include "core/ModMain.h"
#include "tests/mainwindow/SetPageWindow.h"
#include "tests/support/UserInput.h"

// A main window taken apart while it is on screen (as the program's end may take it): whatever
// control has the keyboard, the edit it hands over as it loses it reaches nothing of the window
// that is gone, and nothing of the window is taken from it.

using testsupport::SetPageWindow;

namespace {

// The keyboard given to a control of a page, as the user gives it by a click or Tab.
void focusOn(SetPageWindow& w, int menuButton, QWidget* control) {
    w.window->cmdInst_Click(menuButton);
    w.settle();
    control->setFocus();
    w.settle();
    ASSERT_TRUE(control->hasFocus());
}

// Text typed into the edit that has the keyboard, not yet handed over.
void type(SetPageWindow& w, QWidget* edit, const QString& text) {
    for (const QChar c : text)
        testsupport::QueueKey(edit, Qt::Key_unknown, QString(c));
    w.settle();
}

}  // namespace

TEST(WindowTakenApart, TheControlWithTheKeyboardHandsNothingToTheWindowThatIsGone) {
    using W = SetPageWindow;
    const struct {
        const char* name;
        std::function<void(W&)> give;  // the keyboard, and what the user types
    } cases[] = {
        {"the record file's suffix typed into",
         [](W& w) {
             QLineEdit* suffix = w.window->downloadPage->txtSuffix;
             focusOn(w, 0, suffix);
             type(w, suffix, "-Q");
         }},
        {"the serial number typed into",
         [](W& w) {
             QLineEdit* serial = w.page().txtOption[0];
             focusOn(w, 4, serial);
             type(w, serial, "7");
         }},
        {"the user ID typed into",
         [](W& w) {
             QLineEdit* user = w.page().txtOption[2];
             focusOn(w, 4, user);
             type(w, user, "Q");
         }},
        {"an alarm point being edited",
         [](W& w) {
             platform::FlexGrid& grid = *w.page().vfgOption;
             focusOn(w, 4, &grid);
             grid.setRow(2);
             grid.setCol(1);
             ASSERT_TRUE(grid.EditCell());
             grid.setEditText("30");
         }},
        {"the zoom list of the data page",
         [](W& w) {
             w.window->dataView->SelectedLogType = 1;
             w.window->dataView->SelectedLogSeqNo =
                 w.db().query("Select SeqNo From Log_Head Where Types = 1").longValue(0, "SeqNo");
             w.window->dataView->ShowDataView();
             for (int i = 0; i < 6; ++i)
                 w.window->fraMenu[i]->setVisible(i == 3);
             w.settle();
             w.window->dataPage->cmbBrowse->setFocus();
             w.settle();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPageWindow w(true);
        w.window->activateWindow();
        w.settle();
        const QString suffix = core::FactoryRecordSuffix;
        c.give(w);
        w.window.reset();
        // What was typed and not handed over stays with the edit that is gone.
        EXPECT_EQ(core::FactoryRecordSuffix, suffix);
    }
}
