// A widget drawn a turn later than its page: the page's first drawing leaves the widget's place
// empty (the window's background, never what stood there before), and the widget is drawn once
// it is let go.
#include <gtest/gtest.h>

#include <qpa/qplatformbackingstore.h>
#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QPainter>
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

// A widget in it that paints every pixel of its place itself (a picture) leaves its place empty
// too while it is not drawn, and paints itself whole again once it is.
TEST(DrawnLater, APictureInTheWidgetLeavesItsPlaceEmptyToo) {
    QWidget window;
    window.resize(300, 200);
    QLabel red(&window);
    red.setGeometry(0, 0, 300, 200);
    red.setAutoFillBackground(true);
    QPalette palette = red.palette();
    palette.setColor(QPalette::Window, Qt::red);
    red.setPalette(palette);
    QWidget page(&window);
    page.setGeometry(0, 0, 300, 200);
    page.hide();
    // A picture: paints its place blue, every pixel, the page not behind it.
    struct Picture : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::blue); }
    } picture(&page);
    picture.setAttribute(Qt::WA_OpaquePaintEvent);
    picture.setGeometry(20, 20, 260, 160);
    window.show();
    settle();
    const QColor background = window.palette().color(QPalette::Window);
    {
        const platform::DrawnLater later(page);
        red.hide();
        page.show();
        settle();
        EXPECT_EQ(QColor(onScreen(window).pixel(150, 100)), background);
    }
    settle();
    EXPECT_EQ(QColor(onScreen(window).pixel(150, 100)), QColor(Qt::blue));
    EXPECT_TRUE(picture.testAttribute(Qt::WA_OpaquePaintEvent));
}
