#pragma once

// A widget drawn on a later turn of the window than the one its page is shown in, so that a
// page and a costly widget on it are not drawn in one turn that holds the window up. While the
// object lives the widget is not drawn, and its place shows the window's background, never what
// stood there before; as the object goes the widget is drawn anew.

#include <QPointer>
#include <QWidget>
#include <utility>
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
    // Each of its widgets and whether it filled its own background (one gone meanwhile is
    // left alone).
    std::vector<std::pair<QPointer<QWidget>, bool>> filled_;
};

}  // namespace platform
