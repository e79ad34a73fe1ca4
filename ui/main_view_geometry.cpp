#include "ui/main_view_geometry.h"

#include <algorithm>

namespace cadenzo::ui {

namespace {

// A screen too small for the layout gives empty areas, never negative ones.
int atLeastZero(int value) { return std::max(value, 0); }

constexpr int kTextLineX = 38;
constexpr int kTextLineMargin = 52;
constexpr int kTextLineHeight = 15;

}  // namespace

QSize mainViewSize(int screenWidth, int screenHeight, int menuHeight) {
  return {atLeastZero(screenWidth), atLeastZero(screenHeight - menuHeight - kWindowTitleStripHeight)};
}

QRect displayPanelRect(int screenWidth, int screenHeight, int menuHeight) {
  return QRect(QPoint(5, 5), QSize(atLeastZero(screenWidth - 4 - 5), atLeastZero(screenHeight - menuHeight - 8 - 5)));
}

PointerTarget pointerTargetAt(QPoint viewPoint) {
  if (kTimeRect.contains(viewPoint)) return PointerTarget::Time;
  if (kPeakPointerRect.contains(viewPoint)) return PointerTarget::PeakMeter;
  if (kSeekBarPointerRect.contains(viewPoint)) return PointerTarget::SeekBar;
  return PointerTarget::None;
}

int32_t seekBarPositionMs(int viewX, int32_t durationMs) {
  if (durationMs <= 0) return 0;
  const int64_t px = std::clamp(viewX - kSeekBarRect.x(), 0, kSeekBarWidthPx);
  // Rounded up, so that the bar draws the position at this very pixel.
  return static_cast<int32_t>((px * durationMs + kSeekBarWidthPx - 1) / kSeekBarWidthPx);
}

QRect titleRect(int viewWidth) { return {kTextLineX, 22, atLeastZero(viewWidth - kTextLineMargin), kTextLineHeight}; }

QRect secondLineRect(int viewWidth) {
  return {kTextLineX, 38, atLeastZero(viewWidth - kTextLineMargin), kTextLineHeight};
}

}  // namespace cadenzo::ui
