/*
 * A boxed red label that tells of failed automatic runs and hides when left-clicked. The label
 * keeps the text, and a private QTextDocument holds a copy whose WrappedDocumentLayout wraps the
 * lines; heightForWidth and paintEvent both go by that document, so the height asked matches what
 * is drawn. tell and dismiss keep the count of failed runs and emit changed so the page lays
 * itself out again, and resizeEvent keeps the document's width equal to the lines area.
 */
#include "mainwindow/download/RunFailureNotice.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"
#include "platform/Twips.h"
#include "platform/gui/WrappedDocumentLayout.h"

namespace download {

namespace {

enum Text : int {
    TextRunFailed = 5925,
    TextEarlierFailures = 5926,
};

}  // namespace

RunFailureNotice::RunFailureNotice(QWidget* parent)
    : QLabel(parent), lines_(new QTextDocument(this)) {
    lines_->setDocumentMargin(0);
    lines_->setUndoRedoEnabled(false);
    lines_->setDocumentLayout(new platform::WrappedDocumentLayout(lines_));
    lines_->setDefaultFont(font());
    // A serial number is the instrument's text, never markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, rt::ColorFromRgbLong(ColorStatusFailed));
    colors.setColor(QPalette::Window, QColor(255, 240, 240));
    setPalette(colors);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void RunFailureNotice::tell(const QString& serialNo, const QStringList& failure) {
    QStringList lines{platform::LoadResText(TextRunFailed, {serialNo})};
    lines << failure;
    // On the first tell the count is 0, so no earlier-failures line is added and the count becomes
    // 1; the second tell reports 1 earlier failure and the count becomes 2.
    if (failedRuns_ > 0) lines << platform::LoadResText(TextEarlierFailures, {failedRuns_});
    ++failedRuns_;
    setText(lines.join(QLatin1Char('\n')));
    // Drawing and height come from the document, not from QLabel, so it must get every text the
    // label gets.
    lines_->setPlainText(text());
    show();
    emit changed();
}

void RunFailureNotice::dismiss() {
    // Already hidden: the count stays and no changed signal is sent.
    if (isHidden()) return;
    failedRuns_ = 0;
    clear();
    lines_->clear();
    hide();
    emit changed();
}

double RunFailureNotice::heightAt(double widthTwips) const {
    if (isHidden()) return 0;
    // The pixel width is truncated before heightForWidth, and its result is converted back to
    // twips.
    const int width = static_cast<int>(platform::twipsToPixels(widthTwips));
    return platform::pixelsToTwips(heightForWidth(width));
}

void RunFailureNotice::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dismiss();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void RunFailureNotice::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Another display font wraps the text anew.
    if (event->type() != QEvent::FontChange) return;
    lines_->setDefaultFont(font());
    if (!isHidden()) emit changed();
}

QRect RunFailureNotice::linesArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

const platform::WrappedDocumentLayout& RunFailureNotice::layout() const {
    return static_cast<const platform::WrappedDocumentLayout&>(*lines_->documentLayout());
}

int RunFailureNotice::heightForWidth(int width) const {
    // around is what the frame and margin add above and below the lines. inside takes off the same
    // horizontal allowance: with a widget 200 wide and a lines area 192 wide, an asked width of
    // 300 lays the lines out at 292.
    const int around = height() - linesArea().height();
    const int inside = width - (this->width() - linesArea().width());
    // Rounding up keeps the returned height at least the layout's fractional height, so the last
    // line is not cut.
    return static_cast<int>(std::ceil(layout().heightAt(inside))) + around;
}

void RunFailureNotice::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const qreal width = linesArea().width();
    // The document lays every line out again whenever it is given a width.
    if (lines_->textWidth() != width) lines_->setTextWidth(width);
}

void RunFailureNotice::paintEvent(QPaintEvent* event) {
    // The frame as a label draws it; the lines from the document.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = linesArea();
    painter.translate(area.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The red WindowText set in the constructor becomes the document's text color.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(QPointF(), area.size());
    lines_->documentLayout()->draw(&painter, context);
}

}  // namespace download
