#include "mainwindow/download/RunFailureNotice.h"

#include <QEvent>
#include <QMouseEvent>

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"
#include "platform/Twips.h"
#include "platform/WordBreaks.h"

namespace download {

namespace {

enum Text : int {
    TextRunFailed = 5925,
    TextEarlierFailures = 5926,
};

}  // namespace

RunFailureNotice::RunFailureNotice(QWidget* parent) : QLabel(parent) {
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
    if (failedRuns_ > 0) lines << platform::LoadResText(TextEarlierFailures, {failedRuns_});
    ++failedRuns_;
    setText(platform::KeepWordsWhole(lines.join(QLatin1Char('\n'))));
    show();
    emit changed();
}

void RunFailureNotice::dismiss() {
    if (isHidden()) return;
    failedRuns_ = 0;
    clear();
    hide();
    emit changed();
}

double RunFailureNotice::heightAt(double widthTwips) const {
    if (isHidden()) return 0;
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
    if (event->type() == QEvent::FontChange && !isHidden()) emit changed();
}

}  // namespace download
