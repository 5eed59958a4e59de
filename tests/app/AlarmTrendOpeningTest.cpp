// How the alarm-trend window opens as the program opens it: the window drawn bare first, its
// frame with the controls, the table and the graph on the turn after, with the content a window
// drawn at once shows.
#include <gtest/gtest.h>

#include <qpa/qplatformbackingstore.h>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <utility>

#include "core/ModMain.h"
#include "tests/app/TrendWindowRig.h"

using testsupport::TrendWindowRig;

namespace {

// The window as it stands on the screen: its backing store.
QImage onScreen(QWidget& window) {
    return window.backingStore()->handle()->toImage();
}

// The centre of a control, in the window's pixels.
QPoint centreOf(QWidget& window, QWidget& control) {
    return control.mapTo(&window, control.rect().center());
}

// Calls `seen` once, just after the window's first drawing: on the turn the window's own
// timers of that drawing run, before any of them.
class FirstDrawing : public QObject {
  public:
    FirstDrawing(QWidget& window, std::function<void()> seen) : seen_(std::move(seen)) {
        after_.setSingleShot(true);
        after_.setInterval(0);
        connect(&after_, &QTimer::timeout, this, [this] { seen_(); });
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !started_) {
            started_ = true;
            after_.start();
        }
        return false;
    }

  private:
    std::function<void()> seen_;
    QTimer after_;
    bool started_ = false;
};

}  // namespace

// The window opened on a full alarm trend in each view: its first drawing shows the window's
// background where its table or graph and its buttons stand; the turn after draws them, the
// table with every sample and the graph as a graph filled and drawn at once.
TEST(AlarmTrendOpening, TheWindowIsDrawnBareFirstThenItsFrameWithTheTableOrTheGraph) {
    for (const bool graphView : {false, true}) {
        SCOPED_TRACE(graphView ? "graph" : "table");
        TrendWindowRig w;
        w.dataPageView(graphView, true);
        const int32_t seqNo = w.storeAlarm({});
        alarmtrend::FrmIntermittence& f = w.form();
        core::TrendSelSeqNo = seqNo;
        core::TrendSelMode = 2;
        core::TrendSelBaseDate = testsupport::AlarmEvent;

        QWidget& view = graphView ? static_cast<QWidget&>(*f.zvdGraph) : *f.vfgBrowse;
        QImage first, later;
        QColor background;
        QPoint viewAt, buttonAt;
        const FirstDrawing drawing(f, [&] {
            first = onScreen(f);
            background = f.palette().color(QPalette::Window);
            viewAt = centreOf(f, view);
            buttonAt = centreOf(f, *f.cmdBrowse[4]);
        });
        // Once the view stands on the screen (or a second has passed), Return.
        QElapsedTimer since;
        since.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &f, [&] {
            if (first.isNull() || !f.isVisible()) return;
            const QImage now = onScreen(f);
            if (QColor(now.pixel(viewAt)) == background && since.elapsed() < 1000) return;
            watch.stop();
            later = now;
            f.cmdBrowse[4]->click();
        });
        watch.start(5);
        f.ShowModal();
        watch.stop();

        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(later.isNull());
        EXPECT_EQ(QColor(first.pixel(viewAt)), background);
        EXPECT_EQ(QColor(first.pixel(buttonAt)), background);
        EXPECT_NE(QColor(later.pixel(viewAt)), background);
        EXPECT_NE(QColor(later.pixel(buttonAt)), background);
        EXPECT_EQ(f.vfgBrowse->Rows(), 721);
        if (graphView) {
            const QImage shown = f.zvdGraph->Picture();
            f.ShowBrowseGraph();
            EXPECT_TRUE(f.zvdGraph->Picture() == shown);
        }
    }
}
