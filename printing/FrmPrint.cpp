#include "printing/FrmPrint.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "graph/ScreenSurface.h"
#include "platform/Twips.h"
#include "printing/CalibrationReports.h"
#include "printing/EventReport.h"
#include "printing/FrmSetPrinter.h"
#include "printing/ReportJob.h"
#include "printing/TrendReports.h"

namespace printing {

namespace {

// How long a job holds the window at most between two looks at its events, in ms: well
// within a frame of a 60 Hz screen, with room for the row or page under way when it is due.
constexpr int JobBreathMs = 10;

// The preview's client area when the form opens, in twips.
constexpr double PreviewWidth = 8565, PreviewHeight = 5520;

int pixels(double twips) {
    return static_cast<int>(platform::twipsToPixels(twips) + 0.5);
}

}  // namespace

int ChoosePrinter(const QStringList& deviceNames, const QString& current, QWidget* parent) {
    FrmSetPrinter dialog(parent);
    dialog.Load(deviceNames, current);
    dialog.exec();
    return dialog.SelNo();
}

FrmPrint::FrmPrint(PrintServices services, QWidget* parent)
    : QWidget(parent),
      frame_({[this] { letEventsThrough(); }}),
      cmdPrint(new QPushButton(QStringLiteral("Print"), this)),
      s_(services),
      graph_(this) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Preview"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        try {
            cmdPrint_Click();
        } catch (const std::exception& e) {
            s_.dialogs.message(core::ShownError(e), windowTitle(), platform::MsgIcon::Critical);
        }
    });
    zvdPrint = graph_.control();
    choosePrinter = [this](const QStringList& names, const QString& current) {
        return ChoosePrinter(names, current, QApplication::activeWindow());
    };
    resize(pixels(PreviewWidth), pixels(PreviewHeight));
}

FrmPrint::~FrmPrint() = default;

void FrmPrint::Form_Load() {
    // Centred on the screen, should it be shown.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    paintGuard_ = true;
    s_.printers.refresh();
    // FindCurrentPrinter: the printer current now is the one put back at the end.
    remembered_ = s_.printers.CurrentName();
    loaded_ = true;
}

void FrmPrint::Form_Unload() {
    if (!loaded_) return;
    s_.printers.restoreCurrent(remembered_);
    graph_.clear();
    hide();
    loaded_ = false;
}

bool FrmPrint::graphReport() const {
    return (Kind() == core::LogKind::IntervalTrend || Kind() == core::LogKind::AlarmTrend) &&
           PrintType != 0;
}

// The form is the job's, and the job has its breather, for as long as the scope lives. The
// window's events go through while the graph is filled and the pages are made, the user's input
// excepted: the commands that started the print, and the window's close, wait until the job has
// ended.
class FrmPrint::JobScope {
  public:
    explicit JobScope(FrmPrint& form) : form_(form), breathe_(JobBreathMs) {
        form_.breathe_ = &breathe_;
    }
    ~JobScope() { form_.breathe_ = nullptr; }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

  private:
    FrmPrint& form_;
    platform::Breather breathe_;
};

void FrmPrint::GoPrinter() {
    if (isPrinting()) return;
    const JobScope scope(*this);
    zvdPrint->hide();
    if (graphReport()) LoadGraph();
    letEventsThrough();
    // The job loads the form when it is not.
    printJob();
}

void FrmPrint::cmdPrint_Click() {
    if (isPrinting()) return;
    const JobScope scope(*this);
    printJob();
}

void FrmPrint::printJob() {
    if (!loaded_) Form_Load();
    const auto unload = qScopeGuard([this] { Form_Unload(); });
    QStringList names;
    for (int i = 0; i < s_.printers.Count(); ++i)
        names << s_.printers.DeviceName(i);
    const int selNo = choosePrinter(names, s_.printers.CurrentName());
    if (selNo < 0 || selNo >= s_.printers.Count()) return;
    s_.printers.setCurrent(selNo);
    ReportJob(s_.printers, s_.dialogs, {[this](graph::GraphSurface& pages) {
                  PrintPageHeader(pages);
                  PrintReport(pages);
                  letEventsThrough();
              }})
        .printOn(selNo);
}

void FrmPrint::letEventsThrough() {
    if (breathe_) (*breathe_)();
}

void FrmPrint::PrintReport(graph::GraphSurface& target) {
    switch (Kind()) {
        case core::LogKind::IntervalTrend:
        case core::LogKind::AlarmTrend:
            PrintTrendSummary(target);
            if (!graphReport()) {
                PrintDataList(target);
            } else {
                letEventsThrough();
                // The graph in its box below the summary.
                graph_.drawOn(target);
            }
            break;
        case core::LogKind::CalibrationHistory:
            PrintCalibrationHistory(target);
            break;
        case core::LogKind::LastCalibrationReport:
            PrintLastCalibration(target);
            break;
        default:
            PrintEventReport(target);
            break;
    }
}

// ---- the page frame and the painters ------------------------------------------------------

PageFrame& FrmPrint::frame() {
    // The form's own face on a printer: the application's default (the settings' display font
    // goes to the form's controls only).
    frame_.setHeading({PageFrame::kindTitle(Kind(), AlarmData), font().family()});
    return frame_;
}

void FrmPrint::PrintPageHeader(graph::GraphSurface& target) {
    frame().printHeader(target);
}

void FrmPrint::PrintRow(graph::GraphSurface& target, const QStringList& cells, int first) {
    frame_.printRow(target, cells, first);
}

bool FrmPrint::BreakPage(graph::GraphSurface& target, bool lastRow) {
    return frame().breakPage(target, lastRow);
}

void FrmPrint::PrintTrendSummary(graph::GraphSurface& target) {
    TrendReports(frame(), *this).printSummary(target);
}

void FrmPrint::PrintDataList(graph::GraphSurface& target) {
    TrendReports(frame(), *this).printDataList(target);
}

void FrmPrint::PrintEventReport(graph::GraphSurface& target) {
    EventReport(frame(), *this, s_.paths.database()).print(target);
}

void FrmPrint::PrintCalibrationHistory(graph::GraphSurface& target) {
    CalibrationReports(frame(), *this).printHistory(target);
}

void FrmPrint::PrintLastCalibration(graph::GraphSurface& target) {
    CalibrationReports(frame(), *this).printLastCalibration(target);
}

void FrmPrint::LoadGraph() {
    graph_.load(*this);
}

// ---- the preview ---------------------------------------------------------------------------

void FrmPrint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The job's graph and columns stay the job's.
    if (isPrinting()) return;
    // Form_Activate: the graph report fills its graph first.
    zvdPrint->hide();
    if (graphReport()) LoadGraph();
    Form_Resize();
}

void FrmPrint::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) Form_Resize();
}

void FrmPrint::Form_Resize() {
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) || !paintGuard_ ||
        isPrinting())
        return;
    paintGuard_ = false;
    const auto guard = qScopeGuard([this] { paintGuard_ = true; });
    // The page's proportions, no taller than the screen the form is on.
    const QPageLayout page = s_.printers.pageLayout(s_.printers.currentIndex());
    const QSizeF paper = page.fullRectPoints().size();
    if (paper.width() > 0) fitPage(paper.height() / paper.width());
    const double sw = platform::pixelsToTwips(width());
    // The button stands right below the print time, which it would hide at the top; the
    // reports begin lower still.
    const double headerBottom = paintPreview();
    platform::placeWidget(cmdPrint, {sw * 3 / 4, headerBottom, sw / 5, 360});
}

void FrmPrint::fitPage(double heightPerWidth) {
    int w = width();
    int h = static_cast<int>(w * heightPerWidth);
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shownOn) {
        const QRect area = shownOn->availableGeometry();
        // The frame as the window manager drew it, or, before it has, a title bar's height.
        const int frame = std::max(frameGeometry().height() - height(),
                                   style()->pixelMetric(QStyle::PM_TitleBarHeight));
        if (h > area.height() - frame) {
            h = area.height() - frame;
            w = static_cast<int>(h / heightPerWidth);
        }
        resize(w, h);
        // Whole on the screen: moved up or left as far as it reaches past it.
        const QRect outer = frameGeometry();
        move(x() - std::max(0, outer.right() - area.right()),
             y() - std::max(0, outer.bottom() - area.bottom()));
        if (frameGeometry().top() < area.top()) move(x(), y() + area.top() - frameGeometry().top());
        return;
    }
    resize(w, h);
}

double FrmPrint::paintPreview() {
    graph::ScreenSurface surface;
    surface.resize(size(), devicePixelRatioF());
    surface.Cls();
    PrintPageHeader(surface);
    const double headerBottom = surface.CurrentY;
    PrintReport(surface);
    surface.flush();
    preview_ = surface.image();
    update();
    return headerBottom;
}

void FrmPrint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!preview_.isNull()) painter.drawImage(QPoint(0, 0), preview_);
}

}  // namespace printing
