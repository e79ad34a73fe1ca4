// Where the top zone's elements sit in the main view, in view pixels (the
// logical screen's pixels, before the window's zoom). The places are the same
// for every skin; only the title lines follow the screen width. Each rectangle
// is also the element's redraw area: invalidating it makes the next paint
// draw the element again.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace cadenzo::ui {

inline constexpr int kWindowTitleStripHeight = 13;  // above the view, drawn by the window
inline constexpr int kTopZoneHeight = 65;           // the content zone starts below

// The view: screenWidth × (screenHeight − menuHeight − 13).
QSize mainViewSize(int screenWidth, int screenHeight, int menuHeight);
// The display panel of a skin with "Disp": (5, 5) to (W − 4, H − M − 8).
QRect displayPanelRect(int screenWidth, int screenHeight, int menuHeight);

// Status symbol: a 23 × 23 cell at (5, 10). The redraw area covers the cell
// and two rows below it (y 10 to 35).
inline constexpr QPoint kStatusCellPos{5, 10};
inline constexpr QRect kStatusRect{5, 10, 23, 25};

// Number strip cells are 8 × 12. Track number: three digits, hundreds first.
inline constexpr int kDigitY = 8;
inline constexpr int kTrackDigitX[3] = {30, 38, 46};
inline constexpr QRect kTrackNumberRect{30, 8, 24, 12};
// Time: minutes' two digits, the colon, seconds' two digits. The colon cell
// is overlapped by the next digit, which is drawn after it.
inline constexpr int kTimeCellX[5] = {60, 68, 76, 80, 88};
inline constexpr QRect kTimeRect{60, 8, 45, 15};

// Play options: 10 × 7 cells.
inline constexpr QPoint kRepeatCellPos{106, 8};
inline constexpr QPoint kShuffleCellPos{106, 16};
inline constexpr QRect kPlayOptionsRect{106, 8, 10, 15};

// Peak meter: two bars of two rows each, growing right from x 118.
inline constexpr int kPeakX = 118;
inline constexpr int kPeakMaxPx = 50;
inline constexpr QRect kPeakLeftBar{118, 10, 50, 2};
inline constexpr QRect kPeakRightBar{118, 13, 50, 2};
inline constexpr QRect kPeakRect{118, 10, 50, 5};

// Seek bar: 112 pixels wide; the repeat markers are pixels from its left end.
inline constexpr int kSeekBarWidthPx = 112;
inline constexpr QRect kSeekBarRect{31, 39, kSeekBarWidthPx, 3};

// Bit rate and channels: one line, bottom-aligned in its box. The info font's
// line (11 pixels) is taller than the box, so the line reaches two rows above
// it; its redraw area is the whole line.
inline constexpr QRect kInfoRect{19, 48, 120, 9};
inline constexpr int kInfoLineHeight = 11;
inline constexpr QRect kInfoLineRect{19, 48 + 9 - kInfoLineHeight, 120, kInfoLineHeight};

// Pointer input on the top zone: what a press at a view point reaches. The
// seek bar and the peak meter take presses a few rows around their thin bars.
enum class PointerTarget { None, Time, PeakMeter, SeekBar };
inline constexpr QRect kPeakPointerRect{kPeakX, 8, kPeakMaxPx, 9};
inline constexpr QRect kSeekBarPointerRect{31, 37, kSeekBarWidthPx, 7};
PointerTarget pointerTargetAt(QPoint viewPoint);
// The position a pointer at view x on the seek bar stands for: the inverse of
// the bar's pixel rule, 0 at its left end, the duration at its right end.
int32_t seekBarPositionMs(int viewX, int32_t durationMs);

// Title line and the second (stream title) line: x 38, width W − 52, 15 high.
QRect titleRect(int viewWidth);
QRect secondLineRect(int viewWidth);
// The volume bar in the title area starts here.
inline constexpr int kVolumeBarX = 108;

}  // namespace cadenzo::ui
