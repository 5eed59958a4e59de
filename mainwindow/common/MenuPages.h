#pragma once

// The numbers of the main window's menu buttons (cmdInst) and of its page frames (fraMenu):
// their places in the control arrays, by which the layout, the captions and the stored window
// geometry know them, so each keeps its value.

namespace mainwindow {

namespace MenuButton {
inline constexpr int Download = 0;
inline constexpr int InstrumentInformation = 1;
inline constexpr int Data = 2;
inline constexpr int LastCalibration = 3;
inline constexpr int Set = 4;
inline constexpr int Exit = 5;
}  // namespace MenuButton

namespace Page {
inline constexpr int Download = 0;
inline constexpr int InstrumentInformation = 1;
inline constexpr int Library = 2;
inline constexpr int DataView = 3;
inline constexpr int LastCalibration = 4;
inline constexpr int Set = 5;
}  // namespace Page

}  // namespace mainwindow
