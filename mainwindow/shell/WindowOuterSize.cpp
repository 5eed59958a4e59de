#include "mainwindow/shell/WindowOuterSize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/ModMain.h"
#include "mainwindow/shell/Layout.h"
#include "mainwindow/shell/WindowPlacement.h"
#include "platform/Twips.h"

namespace shell {

namespace {

double twips(int pixels) {
    return platform::pixelsToTwips(pixels);
}

}  // namespace

void WindowOuterSize::setWidth(int pixels) {
    if (!window_.isVisible()) outer_.askWidth(pixels);
    window_.resize(pixels - frame().width(), window_.height());
}

void WindowOuterSize::setHeight(int pixels) {
    if (!window_.isVisible()) outer_.askHeight(pixels);
    window_.resize(window_.width(), pixels - frame().height());
}

QSize WindowOuterSize::outer() const {
    const QSize now = window_.size() + frame();
    if (window_.isMaximized() || window_.isFullScreen()) return now;
    return outer_.outer(now);
}

void WindowOuterSize::shown() {
    enforceMinimumSize();
    if (watching_ || !window_.windowHandle()) return;
    watching_ = true;
    window_.windowHandle()->installEventFilter(this);
}

bool WindowOuterSize::eventFilter(QObject* watched, QEvent* event) {
    // A window manager that frames the window shows it anew inside the frame, which need not
    // move or resize it.
    if (event->type() == QEvent::Expose && watched == window_.windowHandle()) changed();
    return QObject::eventFilter(watched, event);
}

void WindowOuterSize::changed() {
    // A frame drawn late, or another one, takes its room from the window's own size.
    if (window_.isMaximized() || window_.isMinimized() || window_.isFullScreen()) return;
    const QSize frame = this->frame();
    if (const auto size = outer_.keep(window_.size(), frame)) {
        enforceMinimumSize();
        window_.resize(*size);
    }
}

void WindowOuterSize::place() {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (!screen || outer_.isPlaced()) return;
    const QRect area = screen->geometry();
    const QSize frame = this->frame();
    // The size the settings file asked for is the outer one, read before the frame was known.
    const QSize asked = outer_.toPlace(window_.size() + frame);
    const WindowPlace place =
        PlaceWindow({twips(area.width()), twips(area.height())},
                    {twips(asked.width()), twips(asked.height())}, core::ExecuteCount);
    const QSize outer(platform::toPixels(place.width), platform::toPixels(place.height));
    // Placed first, so that the resize below is taken as the placement's.
    outer_.placed(outer, frame);
    window_.resize(outer - frame);
    window_.move(area.left() + platform::toPixels(place.left),
                 area.top() + platform::toPixels(place.top));
}

void WindowOuterSize::enforceMinimumSize() {
    const QSize frame = this->frame();
    const auto pixels = [](double t) {
        return static_cast<int>(std::ceil(platform::twipsToPixels(t)));
    };
    window_.setMinimumSize(std::max(0, pixels(MinimumOuterWidth) - frame.width()),
                           std::max(0, pixels(MinimumOuterHeight) - frame.height()));
}

QSize WindowOuterSize::frame() const {
    if (!window_.isVisible()) return {0, 0};
    return window_.frameGeometry().size() - window_.size();
}

}  // namespace shell
