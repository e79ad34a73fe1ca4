/*
 * Works out what each top-zone element shows from a view state alone, so equal states give equal
 * cells, spans and texts. The painter draws from these results; changedRegion runs the same
 * functions on the drawn and the new state and adds an element's rectangle where the results
 * differ. A position that moves within the same second and the same pixel therefore asks for no
 * redraw. Anything new that affects an element's drawing must also enter its comparison here, or
 * the view keeps the old picture.
 */
#include "ui/main_view_elements.h"

#include <algorithm>

#include "cadenzo/map.h"
#include "ui/main_view_geometry.h"
#include "ui/skin.h"

namespace cadenzo::ui {

namespace {

constexpr int32_t kMaxShownSeconds = 5999;  // 99:59
constexpr int32_t kSecondsWrap = 6000;

// The caller must rule out a zero duration. The product is 64-bit because 32 bits would overflow
// beyond about 5.3 hours. Position 60000 of 180000 ms gives pixel 37 (37.3 cut down); a position
// past the end stays at 112.
int seekPixel(int64_t timeMs, int64_t durationMs) {
  return static_cast<int>(std::min<int64_t>(timeMs * kSeekBarWidthPx / durationMs, kSeekBarWidthPx));
}

bool operator==(const SeekBarSpans& a, const SeekBarSpans& b) {
  return a.playedEnd == b.playedEnd && a.markBegin == b.markBegin && a.markEnd == b.markEnd &&
         a.backBegin == b.backBegin && a.backEnd == b.backEnd && a.copyWidth == b.copyWidth;
}

// What the title line shows, as far as its drawing depends on the state.
bool sameTitle(const MainViewState& a, const MainViewState& b) {
  // The title text is not compared while the volume covers it; when the volume goes, this test
  // differs and brings the title back.
  if (a.volumeShown != b.volumeShown || a.scrollTitle != b.scrollTitle) return false;
  if (a.volumeShown) return a.volumePercent == b.volumePercent;
  return titleLineText(a) == titleLineText(b);
}

// Compares pixel lengths, so levels 50 and 51, both 25 pixels long, count as the same.
bool samePeaks(const MainViewState& a, const MainViewState& b) {
  if (a.drawPeek != b.drawPeek) return false;
  return !a.drawPeek || (peakBarLength(a.peakLeft) == peakBarLength(b.peakLeft) &&
                         peakBarLength(a.peakRight) == peakBarLength(b.peakRight));
}

}  // namespace

int32_t displaySeconds(const MainViewState& state) {
  int64_t ms = 0;
  if (state.playState == PLAY_STOPPED) {
    ms = state.durationMs;
  } else if (state.isStream || !state.timeReverse) {
    ms = state.positionMs;
  } else {
    // 64-bit: a negative position must not overflow the difference.
    ms = int64_t{state.durationMs} - state.positionMs;
    if (ms < 1000) ms = 0;
  }
  int64_t seconds = ms / 1000;
  if (seconds < 0) seconds = 0;
  // 6061 seconds becomes 61 and shows as 01:01; without the wrap the minutes' tens in timeCells
  // would pass 9.
  if (seconds > kMaxShownSeconds) seconds %= kSecondsWrap;
  return static_cast<int32_t>(seconds);
}

std::array<int, 3> trackNumberCells(const MainViewState& state) {
  if (state.currentIndex < 0) return {0, 0, 0};
  // 64-bit so that the largest index can still be incremented. Index 1233 is number 1234 and shows
  // as 234.
  const int number = static_cast<int>((int64_t{state.currentIndex} + 1) % 1000);
  return {number / 100, number / 10 % 10, number % 10};
}

std::array<int, 5> timeCells(int32_t seconds) {
  return {seconds / 600, seconds / 60 % 10, kColonCell, seconds % 60 / 10, seconds % 10};
}

int statusCell(const MainViewState& state) {
  switch (state.playState) {
    case PLAY_PLAYING: return state.pointASet ? kStatusAB : kStatusPlaying;
    case PLAY_STARTING: return state.pointASet ? kStatusAB : kStatusNext;
    case PLAY_PAUSED: return kStatusPaused;
    default: return kStatusStopped;
  }
}

SeekBarSpans seekBarSpans(const MainViewState& state) {
  SeekBarSpans spans;
  // This also keeps seekPixel from dividing by zero.
  if (state.durationMs <= 0 || state.positionMs <= 0) return spans;
  const int x = seekPixel(state.positionMs, state.durationMs);
  const int markerA = std::clamp(state.markerA, 0, kSeekBarWidthPx);
  const int markerB = std::clamp(state.markerB, 0, kSeekBarWidthPx);
  spans.playedEnd = x;
  spans.copyWidth = x;
  if (state.pointASet) {
    spans.markBegin = markerA;
    // Empty while the position is still before A.
    spans.markEnd = std::max(markerA, x);
  }
  if (state.repeatActive) {
    spans.backBegin = x;
    spans.backEnd = std::max(x, markerB);
    // With A at 20, B at 70 and x at 40, played is 0 to 40, mark 20 to 40 and back mark 40 to 70.
    // Once x passes B, the back mark is empty and this width cuts the other two at 70.
    spans.copyWidth = markerB;
  }
  return spans;
}

int peakBarLength(int32_t levelPercent) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{levelPercent} * kPeakMaxPx / 100, 0, kPeakMaxPx));
}

QString infoText(const MainViewState& state) {
  if (state.sampleRate == 0 || state.channels == 0) return {};
  return QString::asprintf("%dkbps  %s", static_cast<int>(state.bitrateKbps), state.channels == 1 ? "MONO" : "STEREO");
}

const QString& titleLineText(const MainViewState& state) {
  // The result refers into state, so it must not outlive it.
  return state.failureShown ? state.failureText : state.title;
}

const QString& secondLineText(const MainViewState& state) {
  // Static because a reference to it is returned.
  static const QString kNothing;
  // Compared with the line as shown, not with the title: while a failure stands in the title's
  // place, a stream title equal to the title appears here. A failure that comes or goes can thus
  // change both lines.
  return state.secondLine == titleLineText(state) ? kNothing : state.secondLine;
}

QString volumeText(int32_t percent) { return QString::asprintf("Volume %d", static_cast<int>(percent)); }

int volumeBarLength(int32_t percent) { return percent > 0 ? percent / 2 : 0; }

QRegion changedRegion(const MainViewState& drawn, const MainViewState& now, int viewWidth) {
  QRegion region;
  if (trackNumberCells(drawn) != trackNumberCells(now)) region += kTrackNumberRect;
  if (displaySeconds(drawn) != displaySeconds(now)) region += kTimeRect;
  if (!(seekBarSpans(drawn) == seekBarSpans(now))) region += kSeekBarRect;
  if (infoText(drawn) != infoText(now)) region += kInfoLineRect;
  if (drawn.repeat != now.repeat || drawn.shuffle != now.shuffle) region += kPlayOptionsRect;
  if (!sameTitle(drawn, now)) region += titleRect(viewWidth);
  if (statusCell(drawn) != statusCell(now)) region += kStatusRect;
  if (!samePeaks(drawn, now)) region += kPeakRect;
  if (secondLineText(drawn) != secondLineText(now) || drawn.scrollTitle != now.scrollTitle)
    region += secondLineRect(viewWidth);
  return region;
}

}  // namespace cadenzo::ui
