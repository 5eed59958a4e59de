#pragma once

#include <QObject>
#include <QSize>

#include "mainwindow/shell/OuterSize.h"

class QWidget;

// The main window at the outer size the settings file keeps (OuterSize) on a real window
// system, whose window manager frames the window after it shows, perhaps in steps. The window is
// placed (its size at the first run and its place, WindowPlacement) with the frame known then,
// and its outer size kept whenever the window is moved, resized or shown anew (inside its
// frame, which need not move or resize it); its least size is its least outer size less the
// frame it has.
namespace shell {

class WindowOuterSize : public QObject {
  public:
    explicit WindowOuterSize(QWidget& window) : window_(window) {}

    // The outer width or height (pixels) the settings file asks for: kept for the placement
    // before the window shows, the window sized to it after.
    void setWidth(int pixels);
    void setHeight(int pixels);
    // The outer size to tell back: the one the window keeps; a maximised window's as it is.
    QSize outer() const;
    // The window shows: its least size, and its outer size kept whenever the window system
    // shows it.
    void shown();
    // Its size at the first run and its place, once it shows.
    void place();
    // The window was moved or resized: its outer size kept.
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The frame as wide and as high as it is drawn now; none before the window shows.
    QSize frame() const;
    void enforceMinimumSize();

    QWidget& window_;
    OuterSize outer_;
    bool watching_ = false;
};

}  // namespace shell
