#pragma once

// A widget drawn on a later turn of the window than the one its page is shown in, so that a
// page and a costly widget on it are not drawn in one turn that holds the window up. While the
// object lives the widget is not drawn, and its place shows the window's background, never what
// stood there before (also where a widget in it paints every pixel itself); as the object goes
// the widget is drawn anew.

#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform {

class DrawnLater {
  public:
    explicit DrawnLater(QWidget& widget);
    ~DrawnLater();
    DrawnLater(const DrawnLater&) = delete;
    DrawnLater& operator=(const DrawnLater&) = delete;

  private:
    QPointer<QWidget> widget_;
    // Each of its widgets, whether it filled its own background and whether it paints every
    // pixel of its place itself (one gone meanwhile is left alone).
    struct Covering {
        QPointer<QWidget> widget;
        bool filled, opaque;
    };
    std::vector<Covering> covering_;
};

}  // namespace platform
