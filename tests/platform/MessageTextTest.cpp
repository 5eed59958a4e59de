// A box shows its message as written: selected whole and copied by the user, it is the message
// exactly, a path's folder names and a Japanese sentence included; and its lines begin only where
// the text may break, at whatever width the box's text is laid out.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

#include "platform/gui/MessageText.h"
#include "platform/gui/QtDialogs.h"
#include "tests/support/LineRules.h"

namespace {

using testsupport::LineCase;
using testsupport::LinesKeepTheRule;

// The widget that shows a box's text: a label with text, or a text field.
QWidget* shownText(QMessageBox& box) {
    for (QWidget* widget : box.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            return widget;
        if (qobject_cast<QTextEdit*>(widget)) return widget;
    }
    return nullptr;
}

// What the user has copied who clicks into the text, selects it all and copies it.
QString copiedByTheUser(QWidget& text) {
    QApplication::clipboard()->clear();
    auto* area = qobject_cast<QAbstractScrollArea*>(&text);
    QTest::mouseClick(area ? area->viewport() : &text, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(&text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

}  // namespace

TEST(MessageBoxText, CopiedWholeItIsTheMessageAndItsLinesBreakWhereTheTextMay) {
    for (const LineCase& c : testsupport::LineCases()) {
        SCOPED_TRACE(c.name);
        QString told, copied;
        bool textShown = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                if (QWidget* text = shownText(*box)) {
                    textShown = true;
                    copied = copiedByTheUser(*text);
                    // Laid out at the width the box gives it, whole.
                    auto* field = qobject_cast<QTextEdit*>(text);
                    EXPECT_NE(field, nullptr) << "the text is shown by a label";
                    if (field) {
                        EXPECT_TRUE(LinesKeepTheRule(*field->document(), c.text, c.path,
                                                     field->viewport()->width()));
                        EXPECT_GE(field->height(), field->document()->size().height());
                    }
                }
            }
            platform::DismissOpenDialogs();
        });
        platform::QtDialogs().message(c.text, QStringLiteral("QM-73"),
                                      platform::MsgIcon::Exclamation, platform::MsgButtons::OK);
        EXPECT_TRUE(textShown);
        EXPECT_EQ(copied.toStdString(), c.text.toStdString());
        EXPECT_EQ(told.toStdString(), c.text.toStdString());
    }
}

// The box's text at any width: its lines where the text may break, as high as it says it is.
TEST(MessageBoxText, LinesBreakWhereTheTextMayAtAnyWidth) {
    for (const LineCase& c : testsupport::LineCases()) {
        SCOPED_TRACE(c.name);
        platform::MessageText text(c.text);
        text.show();
        bool pathWrapped = false;
        for (int width = 160; width <= 520; width += 12) {
            SCOPED_TRACE(width);
            text.resize(width, text.heightForWidth(width));
            QCoreApplication::processEvents();
            EXPECT_TRUE(LinesKeepTheRule(*text.document(), c.text, c.path, width));
            EXPECT_EQ(text.heightForWidth(width),
                      static_cast<int>(std::ceil(text.document()->size().height())));
            if (width == 160) {
                EXPECT_GT(testsupport::LineCount(*text.document()), 2);
            }
            pathWrapped = pathWrapped || testsupport::APathLineBegins(*text.document(), c.path);
        }
        // A long path still wraps, after a "/".
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(pathWrapped);
        }
    }
}
