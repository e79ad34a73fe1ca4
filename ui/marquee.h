// Scrolling of a text line that is wider than its area (the title, and the
// stream title on the second line): the text moves left 8 pixels per tick and
// comes round again after a 25-pixel gap. One Marquee per line; the window
// drives it with its own 500 ms timer. User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace cadenzo::ui {

class Marquee {
 public:
  static constexpr int kGapPx = 25;
  static constexpr int kStepPx = 8;
  static constexpr int kTickMs = 500;

  // Called on every draw of the line. A text width that gives another loop
  // width (text + gap) than before starts over: offset and tick count 0, and
  // the timer runs only when the text is wider than the area. Then the offset
  // is reduced modulo the loop width.
  void measure(int textWidthPx, int areaWidthPx);

  // One timer tick. The first tick after a start-over does nothing; later
  // ones, with scrolling on ("ScrollTitle"), not held (the title is held
  // while the volume shows in its place) and the text wider than the area,
  // move the text by kStepPx. True when the line needs a redraw.
  bool tick(bool scrollOn, bool held);

  // Whether the window's timer for this line should run.
  bool wantsTimer() const { return timerWanted_; }
  // True once after each start-over: the window then stops its timer and
  // starts it again (kTickMs) when wantsTimer().
  bool takeTimerRestart();

  // Forgets the text, so that the next measure() starts over (the area or the
  // font changed).
  void reset() { *this = Marquee(); }

  // Whether this draw scrolls: scrolling on, an offset, and text at least as
  // wide as the area. Otherwise the text is drawn still.
  bool scrolls(bool scrollOn) const;

  int offset() const { return offset_; }
  int loopWidth() const { return loopWidth_; }

 private:
  int loopWidth_ = 0;  // text width + kGapPx; 0 before the first measure
  int offset_ = 0;     // pixels the text has moved left, below loopWidth_
  bool tickedSinceStart_ = false;
  int textWidth_ = 0;
  int areaWidth_ = 0;
  bool timerWanted_ = false;
  bool restartPending_ = false;
};

// Draws text in area as a marquee: the text starts `offset` pixels left of
// the area and repeats loopWidth pixels later, wrapping round. What lies under
// the area is left as it is, so the caller paints the background first.
void drawMarqueeText(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                     int offset, int loopWidth);

}  // namespace cadenzo::ui
