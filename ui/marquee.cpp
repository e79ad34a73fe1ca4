#include "ui/marquee.h"

#include <algorithm>

#include "ui/text_drawing.h"

namespace cadenzo::ui {

void Marquee::measure(int textWidthPx, int areaWidthPx) {
  textWidthPx = std::max(textWidthPx, 0);
  areaWidth_ = std::max(areaWidthPx, 0);
  if (textWidthPx + kGapPx != loopWidth_) {
    loopWidth_ = textWidthPx + kGapPx;
    offset_ = 0;
    tickedSinceStart_ = false;
    textWidth_ = textWidthPx;
    timerWanted_ = textWidth_ > areaWidth_;
    restartPending_ = true;
  }
  offset_ %= loopWidth_;
}

bool Marquee::tick(bool scrollOn, bool held) {
  if (!tickedSinceStart_) {
    tickedSinceStart_ = true;
    return false;
  }
  if (!scrollOn || held || textWidth_ <= areaWidth_ || loopWidth_ == 0) return false;
  // Kept below the loop width so that a line that is not drawn for a long
  // time cannot overflow.
  offset_ = (offset_ + kStepPx) % loopWidth_;
  return true;
}

bool Marquee::takeTimerRestart() {
  const bool pending = restartPending_;
  restartPending_ = false;
  return pending;
}

bool Marquee::scrolls(bool scrollOn) const {
  return scrollOn && offset_ != 0 && loopWidth_ > 0 && textWidth_ >= areaWidth_;
}

void drawMarqueeText(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                     int offset, int loopWidth) {
  // The same pixels as copying a loop-wide strip (background, then the text
  // at its left end) into the area from the offset on, wrapping: the copy
  // that has moved off to the left and the one coming in after the gap.
  drawBottomLine(painter, area, text, font, color, -offset);
  drawBottomLine(painter, area, text, font, color, loopWidth - offset);
}

}  // namespace cadenzo::ui
