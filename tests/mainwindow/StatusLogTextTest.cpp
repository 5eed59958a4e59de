// The status log and the failed run's notice hold their lines as written: what the user copies,
// searches or drags of them, and what they tell assistive tools, is that text; and their lines
// begin only where the text may break, at whatever width they are laid out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextCursor>
#include <vector>

#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/StatusLogBox.h"
#include "mainwindow/download/RunFailureNotice.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/StringTable.h"
#include "tests/support/LineRules.h"
#include "tests/support/WindowRig.h"

namespace {

using testsupport::LineCase;
using testsupport::LinesKeepTheRule;

// The widths the texts are laid out at, narrowest first.
std::vector<int> widths() {
    std::vector<int> all;
    for (int width = 200; width <= 600; width += 12)
        all.push_back(width);
    return all;
}

}  // namespace

TEST(StatusLogText, HeldCopiedAndFoundAsWritten) {
    testsupport::WindowRig rig;
    shell::FrmMain window(rig.services());
    QString written;
    for (const LineCase& c : testsupport::LineCases()) {
        window.AppendStatusLog(c.text, download::ColorStatusFailed);
        written += c.text + QLatin1Char('\n');
    }
    QTextEdit* log = window.downloadPage->rtbLog;
    EXPECT_EQ(log->toPlainText().toStdString(), written.toStdString());
    QApplication::clipboard()->clear();
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), written.toStdString());
    // A search finds a folder's name and a Japanese sentence as they were written.
    for (const QString& sought :
         {QStringLiteral("qm73-data/Data"), QStringLiteral("app_tests-tdgeIe"),
          QStringLiteral("動作できないため、終了します。")}) {
        log->moveCursor(QTextCursor::Start);
        EXPECT_TRUE(log->find(sought)) << sought.toStdString();
    }
}

TEST(StatusLogText, LinesBreakWhereTheTextMayAtAnyWidth) {
    for (const LineCase& c : testsupport::LineCases()) {
        SCOPED_TRACE(c.name);
        download::StatusLogBox box;
        box.setReadOnly(true);
        box.setLineWrapMode(QTextEdit::WidgetWidth);
        box.show();
        download::StatusLog(&box).append(c.text, download::ColorStatusProgress);
        bool pathWrapped = false;
        for (const int width : widths()) {
            SCOPED_TRACE(width);
            box.resize(width, 400);
            QCoreApplication::processEvents();
            const qreal lines = box.viewport()->width() - 2 * box.document()->documentMargin();
            EXPECT_TRUE(
                LinesKeepTheRule(*box.document(), c.text + QLatin1Char('\n'), c.path, lines));
            if (width == widths().front()) {
                EXPECT_GT(testsupport::LineCount(*box.document()), 2);
            }
            pathWrapped = pathWrapped || testsupport::APathLineBegins(*box.document(), c.path);
        }
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(pathWrapped);
        }
    }
}

TEST(RunFailureNoticeText, HeldAsWrittenItsLinesBreakWhereTheTextMay) {
    for (const LineCase& c : testsupport::LineCases()) {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.show();
        download::RunFailureNotice notice(&page);
        notice.tell(QStringLiteral("QM73-000456"), {c.text});
        const QString told =
            platform::LoadResText(5925, {QStringLiteral("QM73-000456")}) + '\n' + c.text;
        EXPECT_EQ(notice.text().toStdString(), told.toStdString());
        const auto* lines = notice.findChild<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(lines, nullptr);
        for (const int width : widths()) {
            SCOPED_TRACE(width);
            notice.resize(width, notice.heightForWidth(width));
            QCoreApplication::processEvents();
            EXPECT_TRUE(LinesKeepTheRule(*lines, told, c.path, lines->textWidth()));
            EXPECT_LT(lines->textWidth(), width);
            // Nothing of it cut: the notice stands as high as its lines and its frame.
            EXPECT_GT(notice.height(), lines->size().height());
        }
    }
}
