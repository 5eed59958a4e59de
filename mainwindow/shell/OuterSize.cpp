/*
 * Tracks the window's outer size once it is placed. A frame change yields the own size that keeps
 * that outer size, and a resize with the same frame becomes the new outer size.
 */
#include "mainwindow/shell/OuterSize.h"

namespace shell {

void OuterSize::placed(const QSize& outer, const QSize& frame) {
    width_.reset();
    height_.reset();
    outer_ = outer;
    frame_ = frame;
}

std::optional<QSize> OuterSize::keep(const QSize& size, const QSize& frame) {
    if (!outer_) return std::nullopt;
    if (*frame_ != frame) {
        frame_ = frame;
        // For example, an outer size of 800x600 with a new frame of 10x30 gives 790x570.
        const QSize kept = *outer_ - frame;
        if (kept != size) return kept;
        return std::nullopt;
    }
    outer_ = size + frame;
    return std::nullopt;
}

}  // namespace shell
