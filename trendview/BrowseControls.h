#pragma once

// The numbers of a browse panel's control arrays, alike in the data page and the alarm-trend
// window: their places in the arrays, by which the layout, the captions and the stored window
// geometry know them, so each keeps its value.

namespace trendview {

// The command buttons (cmdBrowse).
namespace BrowseCommand {
inline constexpr int Print = 0;
inline constexpr int ToClipboard = 1;
inline constexpr int Export = 2;
inline constexpr int Summary = 3;
inline constexpr int Return = 4;
}  // namespace BrowseCommand

// The view options (optBrowse).
namespace BrowseView {
inline constexpr int Table = 0;
inline constexpr int Graph = 1;
}  // namespace BrowseView

// The graph's boxes (chkBrowse): the gases 0 to 4, then these two.
namespace BrowseBox {
inline constexpr int Event = 5;
inline constexpr int Cursor = 6;
}  // namespace BrowseBox

}  // namespace trendview
