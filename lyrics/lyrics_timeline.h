// The lyrics timeline of the main window: drives the current line from the
// player's position (the lyrics tick and, between ticks, one-shot timers armed
// for the next line's moment and for the end of the A-B range), owns the
// display settings and the A-B repeat range, and tells the window what to
// redraw. User interface thread only; no field is shared with another thread.
// The tick and the line-switch timer are the only writers of the store's window.
#pragma once

#include <cstdint>
#include <optional>

#include "commands/player_modes.h"
#include "lyrics/lyrics_store.h"
#include "lyrics/one_shot_timer.h"
#include "lyrics/player_control.h"

namespace cadenzo::lyrics {

// What the window redraws; every call only invalidates, drawing comes later.
class TimelineListener {
 public:
  virtual ~TimelineListener() = default;
  virtual void lyricsPaneChanged() {}
  virtual void comparisonPaneChanged() {}
  virtual void statusSymbolChanged() {}
  // The 3-pixel areas at markerA() and markerB() on the seek bar.
  virtual void markerAreasChanged() {}
  // The time digits and the seek bar.
  virtual void timeDisplayChanged() {}
  // "ShowMode" changed: place, show and hide the playlist and the panes.
  virtual void panesRearranged() {}
  // A lookup reached a new timing (its index and its time, ms), by the tick
  // or by the line-switch timer.
  virtual void lineSwitched(int /*timing*/, int32_t /*lineMs*/) {}
  // The repeat range is about to send the player back to A: the player is
  // still where it left the range (a measurement reads its position here).
  virtual void returningToA(int32_t /*pointAMs*/) {}
  // The repeat range sent the player back to A.
  virtual void repeatReturned(int32_t /*pointAMs*/) {}
};

// The timers the timeline arms; either may be null (that moment is then
// only noticed by the tick). Not owned; they must outlive the timeline.
struct TimelineTimers {
  OneShotTimer* lineSwitch = nullptr;  // the next timing's start, while lyrics are shown
  OneShotTimer* repeatEnd = nullptr;   // the moment the position passes B
};

class LyricsTimeline {
 public:
  static constexpr int32_t kUnsetMs = -1;
  static constexpr int32_t kForceRedisplay = -1000;  // never equal to a position's seconds
  static constexpr int32_t kDefaultShowMode = commands::kShowPlaylist;
  static constexpr int32_t kDefaultSentenceMode = commands::kMultiSentence;
  static constexpr int32_t kDefaultSeekBarWidthPx = 112;
  static constexpr int32_t kMarkMinDistanceMs = 2000;
  // An early timer tries again this often while the position stands still
  // (it may move in steps), then leaves the moment to the tick.
  static constexpr int kStillRetries = 3;

  // All of them must outlive the timeline.
  LyricsTimeline(LyricsStore& store, PlayerControl& player, TimelineListener& listener, TimelineTimers timers = {});

  // Registry values applied when the window is created; no redraw is asked.
  void setDisplaySettings(int32_t showMode, int32_t sentenceMode);
  void setSeekBarWidth(int32_t widthPx) { seekBarWidthPx_ = widthPx; }
  // The next tick looks the lines up even if the position has not moved.
  void forceRedisplay() { lastTickSecond_ = kForceRedisplay; }

  // The lyrics tick, every 333 ms.
  void tick();
  // The player moved or changed state behind the timeline's back (a seek, a
  // pause or resume, a new track): the timers are armed afresh.
  void reschedule();
  // The store was loaded or cleared: no timing of it has been shown yet.
  void lyricsReloaded();
  // What the timers call when they fire.
  void lineSwitchDue();
  void repeatEndDue();
  // Off: no one-shot timers, the tick alone switches lines and ends the
  // range (for measuring the tick against them; not a user setting).
  void setPreciseSwitching(bool on);
  bool preciseSwitching() const { return precise_; }
  // The position, ms, at which the panes next change when the player plays on
  // from positionMs: the start of the next timing (the first line's own time
  // before it); positionMs itself when the panes are behind the position;
  // none past the last line or without timed lyrics.
  std::optional<int32_t> nextSwitchMs(int32_t positionMs) const;
  // Handles the lyrics commands (display and sentence modes, timing, marks); false for any other.
  bool command(int id);
  // A play request for a playlist item: ends any repeat range. The marker
  // pixels keep their values so the window can invalidate the old areas.
  void clearRepeat();

  int32_t showMode() const { return showMode_; }
  int32_t sentenceMode() const { return sentenceMode_; }
  int32_t pointAMs() const { return pointAMs_; }
  int32_t pointBMs() const { return pointBMs_; }
  bool repeatActive() const { return pointAMs_ != kUnsetMs && pointBMs_ != kUnsetMs; }
  // Pixels from the seek bar's left end.
  int32_t markerA() const { return markerAPx_; }
  int32_t markerB() const { return markerBPx_; }
  int32_t lastTickSecond() const { return lastTickSecond_; }
  // The menu's check marks: the active entry of the display and sentence groups.
  bool isChecked(int commandId) const;

  // The pixel of time t on a bar of W pixels for a track of d ms: t × W / d,
  // at most W; 0 when d is 0.
  static int32_t markerPixel(int32_t timeMs, int32_t durationMs, int32_t widthPx);

 private:
  void setShowMode(int32_t mode);
  // Looks the lines up for the position and redraws the panes; false when
  // nothing was found.
  bool lookUpLines(int32_t positionMs);
  // Sends the player back to A when the position lies outside the range;
  // true when it did.
  bool keepInRange(int32_t positionMs);
  int reachedTiming(int32_t positionMs) const;
  void armLineSwitch(int32_t state, int32_t positionMs);
  void armRepeatEnd(int32_t state, int32_t positionMs);
  void shiftLyricTimes(double deltaSeconds);
  // Both marks set; the floor starts at A.
  void setRange(int32_t aMs, int32_t bMs, int32_t durationMs);
  void endRange();
  // True when the player took the seek; the floor follows where it landed.
  bool seekToA();
  void markAB();
  void markSentence();
  void redrawMarkState();
  int timingOfCurrentLine() const;

  // A timer armed for moment `dueMs`, at position `armedAtMs`.
  struct Armed {
    int32_t dueMs = 0;
    int32_t armedAtMs = 0;
    int stillRetries = 0;  // early fires since the position last moved
  };
  // Fired at positionMs: true when due; otherwise armed again for the rest,
  // a bounded number of times while the position does not move.
  static bool firedInTime(OneShotTimer& timer, Armed& armed, int32_t positionMs);

  LyricsStore& store_;
  PlayerControl& player_;
  TimelineListener& listener_;
  TimelineTimers timers_;
  bool precise_ = true;
  Armed lineSwitchArmed_;
  Armed repeatEndArmed_;
  int32_t showMode_ = kDefaultShowMode;          // commands::ShowMode
  int32_t sentenceMode_ = kDefaultSentenceMode;  // commands::SentenceMode
  int32_t seekBarWidthPx_ = kDefaultSeekBarWidthPx;
  int32_t pointAMs_ = kUnsetMs;
  int32_t pointBMs_ = kUnsetMs;
  // The lowest position counted as inside the range: A, or where a return to A
  // landed when the decoder could only seek to just before it.
  int32_t repeatFloorMs_ = kUnsetMs;
  int32_t markerAPx_ = 0;
  int32_t markerBPx_ = 0;
  int32_t lastTickSecond_ = kForceRedisplay;  // whole seconds of the position at the last tick
  int currentTiming_ = -1;                    // timing shown in slot 0 by the last lookup
  int shownReached_ = -1;                     // the last timing whose time the last lookup had reached
};

}  // namespace cadenzo::lyrics
