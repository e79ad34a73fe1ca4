#include "lyrics/lyrics_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "cadenzo/map.h"
#include "commands/command_table.h"
#include "commands/player_modes.h"
#include "lyrics/lyrics_lookup.h"

namespace cadenzo::lyrics {
namespace {

// Seconds of a lyric timing to whole milliseconds, truncated. A file can hold
// times far outside a track (offsets, absurd tags), so the result is kept in
// 0..INT32_MAX rather than overflowing the conversion.
int32_t msFromSeconds(double seconds) {
  const double ms = std::trunc(seconds * 1000.0);
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(ms);
}

bool pausedOrStarting(int32_t state) { return state == PLAY_PAUSED || state == PLAY_STARTING; }

}  // namespace

LyricsTimeline::LyricsTimeline(LyricsStore& store, PlayerControl& player, TimelineListener& listener)
    : store_(store), player_(player), listener_(listener) {}

void LyricsTimeline::setDisplaySettings(int32_t showMode, int32_t sentenceMode) {
  showMode_ = showMode;
  sentenceMode_ = sentenceMode;
}

int32_t LyricsTimeline::markerPixel(int32_t timeMs, int32_t durationMs, int32_t widthPx) {
  if (durationMs <= 0 || timeMs <= 0 || widthPx <= 0) return 0;
  // 64-bit: a long track times a wide bar overflows 32 bits.
  const int64_t px = static_cast<int64_t>(timeMs) * widthPx / durationMs;
  return static_cast<int32_t>(std::min<int64_t>(px, widthPx));
}

void LyricsTimeline::tick() {
  const double positionSeconds = player_.positionMs() * 0.001;
  // Seconds against whole seconds: equal only when the position sits exactly
  // on a whole second that the previous tick also saw; any other position is
  // looked up again at every tick.
  if (player_.state() != PLAY_STOPPED && positionSeconds != static_cast<double>(lastTickSecond_)) {
    if (showMode_ != commands::kShowPlaylist) {
      const bool found = sentenceMode_ != commands::kOneSentence ? findLineWindow(store_, positionSeconds)
                                                                 : findCurrentLine(store_, positionSeconds);
      if (found) {
        currentTiming_ = findCurrentTiming(store_, positionSeconds);
        listener_.lyricsPaneChanged();
        if (showMode_ == commands::kShowLyricsAndComparison) listener_.comparisonPaneChanged();
      }
    }
    // The range ends at B's whole second, so a B of 13.9 s repeats from 13.0 s on.
    if (repeatActive()) {
      if (positionSeconds > pointBMs_ / 1000 || positionSeconds < pointAMs_ / 1000) {
        player_.seekMs(pointAMs_);
      }
    }
    lastTickSecond_ = static_cast<int32_t>(positionSeconds);
  }
  listener_.timeDisplayChanged();
}

bool LyricsTimeline::command(int id) {
  switch (id) {
    case commands::kCmdShowPlaylist: setShowMode(commands::kShowPlaylist); return true;
    case commands::kCmdShowPlaylistAndLyrics: setShowMode(commands::kShowPlaylistAndLyrics); return true;
    case commands::kCmdShowLyrics: setShowMode(commands::kShowLyrics); return true;
    case commands::kCmdShowLyricsAndComparison: setShowMode(commands::kShowLyricsAndComparison); return true;
    case commands::kCmdLyricsModeStep:
      // An unknown stored mode steps to the second one, as from the first.
      setShowMode(showMode_ >= commands::kShowPlaylist && showMode_ < commands::kShowLyricsAndComparison ? showMode_ + 1
                  : showMode_ == commands::kShowLyricsAndComparison ? commands::kShowPlaylist
                                                                    : commands::kShowPlaylistAndLyrics);
      return true;
    case commands::kCmdOneSentence: sentenceMode_ = commands::kOneSentence; return true;
    case commands::kCmdMultiSentence: sentenceMode_ = commands::kMultiSentence; return true;
    case commands::kCmdLyricsForward: store_.shiftLyricTimes(-0.5); return true;
    case commands::kCmdLyricsBackward: store_.shiftLyricTimes(0.5); return true;
    case commands::kCmdMarkAB: markAB(); return true;
    case commands::kCmdMarkSentence: markSentence(); return true;
    default: return false;
  }
}

bool LyricsTimeline::isChecked(int commandId) const {
  switch (commandId) {
    case commands::kCmdShowPlaylist: return showMode_ == commands::kShowPlaylist;
    case commands::kCmdShowPlaylistAndLyrics: return showMode_ == commands::kShowPlaylistAndLyrics;
    case commands::kCmdShowLyrics: return showMode_ == commands::kShowLyrics;
    case commands::kCmdShowLyricsAndComparison: return showMode_ == commands::kShowLyricsAndComparison;
    case commands::kCmdOneSentence: return sentenceMode_ == commands::kOneSentence;
    case commands::kCmdMultiSentence: return sentenceMode_ != commands::kOneSentence;
    default: return false;
  }
}

void LyricsTimeline::clearRepeat() {
  pointAMs_ = kUnsetMs;
  pointBMs_ = kUnsetMs;
  listener_.markerAreasChanged();
}

void LyricsTimeline::setShowMode(int32_t mode) {
  showMode_ = mode;
  listener_.panesRearranged();
  if (mode >= 1 && mode <= 3) lastTickSecond_ = kForceRedisplay;
  listener_.lyricsPaneChanged();
  listener_.comparisonPaneChanged();
}

void LyricsTimeline::redrawMarkState() {
  listener_.statusSymbolChanged();
  listener_.lyricsPaneChanged();
  listener_.comparisonPaneChanged();
}

void LyricsTimeline::markAB() {
  if (repeatActive()) {
    pointAMs_ = kUnsetMs;
    pointBMs_ = kUnsetMs;
    redrawMarkState();
    return;
  }
  if (pausedOrStarting(player_.state())) {
    redrawMarkState();
    return;
  }
  const int32_t positionMs = player_.positionMs();
  const int32_t durationMs = player_.durationMs();
  if (pointAMs_ == kUnsetMs) {
    pointAMs_ = positionMs;
    markerAPx_ = markerPixel(pointAMs_, durationMs, seekBarWidthPx_);
    redrawMarkState();
    return;
  }
  if (std::llabs(static_cast<int64_t>(positionMs) - pointAMs_) < kMarkMinDistanceMs) return;
  pointBMs_ = std::max(pointAMs_, positionMs);
  pointAMs_ = std::min(pointAMs_, positionMs);
  markerAPx_ = markerPixel(pointAMs_, durationMs, seekBarWidthPx_);
  markerBPx_ = markerPixel(pointBMs_, durationMs, seekBarWidthPx_);
  player_.seekMs(pointAMs_);
  redrawMarkState();
}

// The timing behind slot 0, as the last lookup found it; -1 when the window
// no longer matches it (the store was reloaded since) or it has no successor.
int LyricsTimeline::timingOfCurrentLine() const {
  const auto& timings = store_.timings();
  const auto& lines = store_.lines();
  const int k = currentTiming_;
  if (k < 0 || static_cast<size_t>(k) + 1 >= timings.size()) return -1;
  const int32_t line = timings[static_cast<size_t>(k)].line;
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return -1;
  return &lines[static_cast<size_t>(line)] == store_.window().line[0] ? k : -1;
}

void LyricsTimeline::markSentence() {
  if (pausedOrStarting(player_.state())) return;
  if (!store_.loaded() || store_.window().line[0] == nullptr) {
    markAB();
    return;
  }
  if (repeatActive()) {
    pointAMs_ = kUnsetMs;
    pointBMs_ = kUnsetMs;
    listener_.markerAreasChanged();
    listener_.statusSymbolChanged();
    return;
  }
  const int k = timingOfCurrentLine();
  if (k < 0) {
    markAB();
    return;
  }
  const auto& timings = store_.timings();
  const size_t next = static_cast<size_t>(k) + 1;
  const int32_t durationMs = player_.durationMs();
  // From the timings rather than slot 0's copy, so a half-second correction
  // made since the last tick is already included.
  const int32_t startMs = msFromSeconds(timings[static_cast<size_t>(k)].time);
  // The last line has only the end marker after it: it runs to the track's end.
  const int32_t endMs = next + 1 == timings.size() ? durationMs : msFromSeconds(timings[next].time);
  if (endMs <= startMs) {
    markAB();
    return;
  }
  pointAMs_ = startMs;
  pointBMs_ = endMs;
  markerAPx_ = markerPixel(pointAMs_, durationMs, seekBarWidthPx_);
  markerBPx_ = markerPixel(pointBMs_, durationMs, seekBarWidthPx_);
  listener_.statusSymbolChanged();  // the A-B cell; the seek bar shows the marks at its next redraw
}

}  // namespace cadenzo::lyrics
