#pragma once

#include <QSize>
#include <optional>

// The window's size as the settings file keeps it is its outer size, the frame the window
// manager draws around it included. Asked for before the window shows, when its frame is not
// known yet, it is kept for the window's first placement; and whenever the frame changes after
// that (the window manager frames the window late, or draws another frame) the window is sized
// anew so that its outer size stays. So a start neither grows nor shrinks the window by its
// frame: the size written at the close is the size read at the next start.
namespace shell {

class OuterSize {
  public:
    // The outer width or height (pixels) the settings file asks for, before the window shows.
    void askWidth(int pixels) { width_ = pixels; }
    void askHeight(int pixels) { height_ = pixels; }
    // The outer size to place the window at: what was asked for, else what it has (`now`).
    QSize toPlace(const QSize& now) const {
        return {width_.value_or(now.width()), height_.value_or(now.height())};
    }
    // The window was placed with the frame `frame` (its outer size less its own).
    void placed(const QSize& frame) {
        width_.reset();
        height_.reset();
        frame_ = frame;
    }
    // The size the window takes for its outer size to stay now that its frame is `frame`, its
    // own size being `size`; none while it is not placed yet, or the frame did not change.
    std::optional<QSize> keep(const QSize& size, const QSize& frame) {
        if (!frame_ || *frame_ == frame) return std::nullopt;
        const QSize kept = size + *frame_ - frame;
        frame_ = frame;
        return kept;
    }

  private:
    std::optional<int> width_, height_;
    std::optional<QSize> frame_;
};

}  // namespace shell
