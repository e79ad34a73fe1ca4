// What each top-zone element shows for a MainViewState: strip cells, bar
// lengths and texts, without drawing. The window also uses these to decide
// what changed and needs a redraw.
#pragma once

#include <QRegion>
#include <QString>
#include <array>
#include <cstdint>

#include "ui/main_view_state.h"

namespace cadenzo::ui {

// Seconds the time display shows: the duration while stopped; the position
// for a stream or with "TimeReverse" off; else the remaining time (0 under one
// second). Truncated to whole seconds, negative as 0, above 5999 modulo 6000.
int32_t displaySeconds(const MainViewState& state);

// Number strip cells of the track number: (index + 1) modulo 1000, hundreds
// first; 0, 0, 0 with no open entry.
std::array<int, 3> trackNumberCells(const MainViewState& state);

// Number strip cells of the time for kTimeCellX: minutes' tens and units, the
// colon, seconds' tens and units. seconds is 0..5999.
std::array<int, 5> timeCells(int32_t seconds);

// Status strip cell: playing, paused, starting ("next") or stopped; the A-B
// cell instead of playing or starting while point A is set.
int statusCell(const MainViewState& state);

// The seek bar's spans in pixels from its left end, each [begin, end); an
// empty span draws nothing. Drawn in order: played, mark, back mark; nothing
// beyond copyWidth shows.
struct SeekBarSpans {
  int playedEnd = 0;               // the position's pixel x; the played part is [0, x)
  int markBegin = 0, markEnd = 0;  // marker A to x, while point A is set
  int backBegin = 0, backEnd = 0;  // x to marker B, while A and B are set
  int copyWidth = 0;               // x, or marker B while A and B are set
};
// All zero (nothing drawn) when the duration or the position is not positive.
SeekBarSpans seekBarSpans(const MainViewState& state);

// Length of a peak bar: level × 50 / 100 pixels, 0 to 50.
int peakBarLength(int32_t levelPercent);

// "%dkbps  %s" with "MONO" or "STEREO"; empty when the sample rate or the
// channel count is unknown, and then nothing is drawn.
QString infoText(const MainViewState& state);

// What the title line shows when the volume display is off: the reason of a
// failure while it is shown, else the title.
const QString& titleLineText(const MainViewState& state);

// What the second line shows: the stream title, or nothing when the title
// line already shows that text (a stream's display title is its stream title).
const QString& secondLineText(const MainViewState& state);

// "Volume %d".
QString volumeText(int32_t percent);

// Length of the volume bar after the volume text: percent / 2 pixels, none at 0.
int volumeBarLength(int32_t percent);

// The areas whose drawing differs between two states, for a view viewWidth
// wide. Scrolling is not a state change: the marquee's tick asks for its own
// redraw.
QRegion changedRegion(const MainViewState& drawn, const MainViewState& now, int viewWidth);

}  // namespace cadenzo::ui
