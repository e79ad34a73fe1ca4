#include "lyrics/lyrics_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "cadenzo/map.h"
#include "commands/command_table.h"
#include "commands/player_modes.h"
#include "lyrics/lyrics_lookup.h"
#include "lyrics/word_times.h"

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

// The first whole millisecond at which the lookups, which compare the
// position in seconds (ms × 0.001), see a time of `seconds` reached; a timer
// that fires there is sure to find the new timing.
int32_t firstMsReaching(double seconds) {
  const double ceiled = std::ceil(seconds * 1000.0);
  if (!(ceiled > 0)) return 0;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (ceiled >= static_cast<double>(kMax)) return static_cast<int32_t>(kMax);
  auto ms = static_cast<int64_t>(ceiled);
  while (ms > 0 && static_cast<double>(ms - 1) * 0.001 >= seconds) --ms;
  while (ms < kMax && static_cast<double>(ms) * 0.001 < seconds) ++ms;
  return static_cast<int32_t>(ms);
}

bool pausedOrStarting(int32_t state) { return state == PLAY_PAUSED || state == PLAY_STARTING; }

}  // namespace

LyricsTimeline::LyricsTimeline(LyricsStore& store, PlayerControl& player, TimelineListener& listener,
                               TimelineTimers timers)
    : store_(store), player_(player), listener_(listener), timers_(timers) {}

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
  const int32_t positionMs = player_.positionMs();
  const double positionSeconds = positionMs * 0.001;
  // Seconds against whole seconds: equal only when the position sits exactly
  // on a whole second that the previous tick also saw; any other position is
  // looked up again at every tick.
  if (player_.state() != PLAY_STOPPED && positionSeconds != static_cast<double>(lastTickSecond_)) {
    if (showMode_ != commands::kShowPlaylist) lookUpLines(positionMs);
    keepInRange(positionMs);
    lastTickSecond_ = static_cast<int32_t>(positionSeconds);
  }
  // Also catches a seek or a state change nobody told the timeline about.
  reschedule();
  listener_.timeDisplayChanged();
}

bool LyricsTimeline::lookUpLines(int32_t positionMs) {
  const double positionSeconds = positionMs * 0.001;
  const bool found = sentenceMode_ != commands::kOneSentence ? findLineWindow(store_, positionSeconds)
                                                             : findCurrentLine(store_, positionSeconds);
  const int reached = reachedTiming(positionMs);
  const bool switched = reached != shownReached_;
  shownReached_ = reached;
  if (!found) return false;
  currentTiming_ = findCurrentTiming(store_, positionSeconds);
  listener_.lyricsPaneChanged();
  if (showMode_ == commands::kShowLyricsAndComparison) listener_.comparisonPaneChanged();
  if (switched && reached >= 0) {
    listener_.lineSwitched(reached, msFromSeconds(store_.timings()[static_cast<size_t>(reached)].time));
  }
  return true;
}

// The timing whose time the position has reached: the current one, except
// that before its own time the first line is shown but not yet current.
int LyricsTimeline::reachedTiming(int32_t positionMs) const {
  const double positionSeconds = positionMs * 0.001;
  const int current = findCurrentTiming(store_, positionSeconds);
  if (current == 0 && positionSeconds < store_.timings().front().time) return -1;
  return current;
}

std::optional<int32_t> LyricsTimeline::nextSwitchMs(int32_t positionMs) const {
  const int reached = reachedTiming(positionMs);
  if (reached != shownReached_) return positionMs;
  const auto& timings = store_.timings();
  if (reached < 0) {
    if (findCurrentTiming(store_, positionMs * 0.001) < 0) return std::nullopt;
    return firstMsReaching(timings.front().time);
  }
  std::optional<int32_t> due;
  const size_t next = static_cast<size_t>(reached) + 1;
  // Only the end marker follows the last line.
  if (next + 1 < timings.size()) due = firstMsReaching(timings[next].time);
  // The current line of several is coloured word by word.
  if (sentenceMode_ == commands::kMultiSentence) {
    const std::optional<int64_t> word = nextWordTimeMs(store_, reached, positionMs);
    if (word && (!due || *word < *due)) {
      due = static_cast<int32_t>(std::min<int64_t>(*word, std::numeric_limits<int32_t>::max()));
    }
  }
  // Inside a repeat the return to A comes before anything from B on: a line
  // starting at B would flash at the end of every pass.
  if (due && repeatActive() && positionMs <= pointBMs_ && *due >= pointBMs_) return std::nullopt;
  return due;
}

bool LyricsTimeline::keepInRange(int32_t positionMs) {
  if (!repeatActive() || (positionMs <= pointBMs_ && positionMs >= repeatFloorMs_)) return false;
  listener_.returningToA(pointAMs_);
  if (!seekToA()) return false;
  listener_.repeatReturned(pointAMs_);
  return true;
}

bool LyricsTimeline::seekToA() {
  if (!player_.seekMs(pointAMs_)) return false;
  repeatFloorMs_ = std::min(pointAMs_, player_.positionMs());
  return true;
}

void LyricsTimeline::reschedule() {
  const int32_t state = player_.state();
  const int32_t positionMs = player_.positionMs();
  armLineSwitch(state, positionMs);
  armRepeatEnd(state, positionMs);
}

void LyricsTimeline::armLineSwitch(int32_t state, int32_t positionMs) {
  OneShotTimer* timer = timers_.lineSwitch;
  if (timer == nullptr) return;
  timer->cancel();
  if (!precise_ || state != PLAY_PLAYING || showMode_ == commands::kShowPlaylist) return;
  const std::optional<int32_t> due = nextSwitchMs(positionMs);
  if (!due) return;
  lineSwitchArmed_ = {*due, positionMs};
  timer->arm(*due - positionMs);
}

void LyricsTimeline::armRepeatEnd(int32_t state, int32_t positionMs) {
  OneShotTimer* timer = timers_.repeatEnd;
  if (timer == nullptr) return;
  timer->cancel();
  if (!precise_ || state != PLAY_PLAYING || !repeatActive()) return;
  const bool outside = positionMs > pointBMs_ || positionMs < repeatFloorMs_;
  // A range to the largest time never ends.
  if (!outside && pointBMs_ == std::numeric_limits<int32_t>::max()) return;
  // Due when the position passes B; at once when it already lies outside.
  const int32_t due = outside ? positionMs : pointBMs_ + 1;
  repeatEndArmed_ = {due, positionMs};
  timer->arm(due - positionMs);
}

bool LyricsTimeline::firedInTime(OneShotTimer& timer, Armed& armed, int32_t positionMs) {
  if (positionMs >= armed.dueMs) return true;
  // Early: the clock the timer runs on and the device's differ a little.
  // A stalled device must not keep it waking up; the tick re-arms it.
  if (positionMs > armed.armedAtMs) {
    armed.stillRetries = 0;
  } else if (++armed.stillRetries > kStillRetries) {
    return false;
  }
  armed.armedAtMs = positionMs;
  timer.arm(armed.dueMs - positionMs);
  return false;
}

void LyricsTimeline::lineSwitchDue() {
  const int32_t state = player_.state();
  if (timers_.lineSwitch == nullptr || !precise_ || state != PLAY_PLAYING || showMode_ == commands::kShowPlaylist)
    return;
  const int32_t positionMs = player_.positionMs();
  if (!firedInTime(*timers_.lineSwitch, lineSwitchArmed_, positionMs)) return;
  lookUpLines(positionMs);
  armLineSwitch(state, positionMs);
}

void LyricsTimeline::repeatEndDue() {
  if (timers_.repeatEnd == nullptr || !precise_ || !repeatActive() || player_.state() != PLAY_PLAYING) return;
  const int32_t positionMs = player_.positionMs();
  if (!firedInTime(*timers_.repeatEnd, repeatEndArmed_, positionMs)) return;
  // A refused seek (a stream cannot seek) is tried again by the tick, not at
  // once and again and again.
  if (!keepInRange(positionMs)) return;
  // Back at A, the next line comes at another moment too.
  reschedule();
}

void LyricsTimeline::setPreciseSwitching(bool on) {
  precise_ = on;
  reschedule();
}

void LyricsTimeline::lyricsReloaded() {
  forceRedisplay();
  currentTiming_ = -1;
  shownReached_ = -1;
  reschedule();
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
    case commands::kCmdLyricsForward: shiftLyricTimes(-0.5); return true;
    case commands::kCmdLyricsBackward: shiftLyricTimes(0.5); return true;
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
  endRange();
  listener_.markerAreasChanged();
}

void LyricsTimeline::endRange() {
  pointAMs_ = kUnsetMs;
  pointBMs_ = kUnsetMs;
  repeatFloorMs_ = kUnsetMs;
  reschedule();
}

void LyricsTimeline::setRange(int32_t aMs, int32_t bMs, int32_t durationMs) {
  pointAMs_ = aMs;
  pointBMs_ = bMs;
  repeatFloorMs_ = aMs;
  markerAPx_ = markerPixel(pointAMs_, durationMs, seekBarWidthPx_);
  markerBPx_ = markerPixel(pointBMs_, durationMs, seekBarWidthPx_);
}

void LyricsTimeline::shiftLyricTimes(double deltaSeconds) {
  store_.shiftLyricTimes(deltaSeconds);
  reschedule();
}

void LyricsTimeline::setShowMode(int32_t mode) {
  showMode_ = mode;
  listener_.panesRearranged();
  if (mode >= 1 && mode <= 3) lastTickSecond_ = kForceRedisplay;
  listener_.lyricsPaneChanged();
  listener_.comparisonPaneChanged();
  reschedule();
}

void LyricsTimeline::redrawMarkState() {
  listener_.statusSymbolChanged();
  listener_.lyricsPaneChanged();
  listener_.comparisonPaneChanged();
}

void LyricsTimeline::markAB() {
  if (repeatActive()) {
    endRange();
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
  setRange(std::min(pointAMs_, positionMs), std::max(pointAMs_, positionMs), durationMs);
  seekToA();
  reschedule();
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
    endRange();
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
  setRange(startMs, endMs, durationMs);
  reschedule();
  listener_.statusSymbolChanged();  // the A-B cell; the seek bar shows the marks at its next redraw
}

}  // namespace cadenzo::lyrics
