// A widget drawn a turn later than its page: the page's first drawing leaves the widget's place
// empty (the window's background, never what stood there before), and the widget is drawn once
// it is let go.
#include <gtest/gtest.h>

#include <qpa/qplatformbackingstore.h>
#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QTableWidget>

#include "platform/gui/DrawnLater.h"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window as it stands on the screen: its backing store.
QImage onScreen(QWidget& window) {
    return window.backingStore()->handle()->toImage();
}

}  // namespace

TEST(DrawnLater, ThePlaceIsEmptyUntilTheWidgetIsDrawnThenItIsDrawn) {
    QWidget window;
    window.resize(400, 300);
    // What stood there before: a page all red.
    QWidget before(&window);
    before.setGeometry(0, 0, 400, 300);
    QLabel red(&before);
    red.setGeometry(0, 0, 400, 300);
    red.setAutoFillBackground(true);
    QPalette palette = red.palette();
    palette.setColor(QPalette::Window, Qt::red);
    red.setPalette(palette);
    // The page shown then, with a table on it.
    QWidget page(&window);
    page.setGeometry(0, 0, 400, 300);
    page.hide();
    QTableWidget table(50, 3, &page);
    table.setGeometry(10, 10, 380, 280);
    for (int row = 0; row < 50; ++row)
        for (int col = 0; col < 3; ++col)
            table.setItem(row, col, new QTableWidgetItem(QStringLiteral("x")));
    window.show();
    settle();
    const QColor background = window.palette().color(QPalette::Window);
    const QColor cells = table.viewport()->palette().color(QPalette::Base);
    ASSERT_NE(background, cells);

    // The body, the column header, the row header and the corner of the table.
    const QPoint places[] = {{200, 150}, {200, 16}, {16, 150}, {14, 14}};
    {
        const platform::DrawnLater later(table);
        before.hide();
        page.show();
        settle();
        const QImage shown = onScreen(window);
        for (const QPoint& at : places)
            EXPECT_EQ(QColor(shown.pixel(at)), background) << at.x() << "," << at.y();
    }
    settle();
    EXPECT_EQ(QColor(onScreen(window).pixel(200, 150)), cells);
    EXPECT_TRUE(table.viewport()->autoFillBackground());
}
