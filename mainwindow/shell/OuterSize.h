#pragma once

#include <QSize>
#include <optional>

// The window's size as the settings file keeps it is its outer size, the frame the window
// manager draws around it included. Asked for before the window shows, when its frame is not
// known yet, it is kept for the window's first placement. Once placed, the window keeps the outer
// size it was placed at until its own size changes with the same frame (the user sized it):
// whenever the frame changes (the window manager frames the window late, in steps, or draws
// another frame) the window is sized anew so that its outer size stays, and the outer size it
// keeps is what is told back, never its own size and a frame measured while a change of either
// is under way. So a start neither grows nor shrinks the window by its frame: the size written
// at the close is the size read at the next start.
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
    // The window was placed at the outer size `outer`, with the frame `frame` (its outer size
    // less its own).
    void placed(const QSize& outer, const QSize& frame);
    bool isPlaced() const { return outer_.has_value(); }
    // The window's own size is `size` and its frame `frame`: the size it takes for its outer
    // size to stay, when the frame changed and the window does not have that size yet; none
    // while it is not placed. With the frame it had, a size of its own other than the one that
    // keeps the outer size gives the window its new outer size.
    std::optional<QSize> keep(const QSize& size, const QSize& frame);
    // The outer size the window keeps: once placed, the size it was placed at or was given since
    // with the same frame; before, the one asked for, else what it has (`now`).
    QSize outer(const QSize& now) const { return outer_ ? *outer_ : toPlace(now); }

  private:
    std::optional<int> width_, height_;
    std::optional<QSize> outer_, frame_;
};

}  // namespace shell
