// The lyrics timeline of the main window: drives the current line from the
// player's position (the lyrics tick), owns the display settings and the A-B repeat
// range, and tells the window what to redraw. User interface thread only; no
// field is shared with another thread. The tick is the only writer of the
// store's window.
#pragma once

#include <cstdint>

#include "commands/player_modes.h"
#include "lyrics/lyrics_store.h"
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
};

class LyricsTimeline {
 public:
  static constexpr int32_t kUnsetMs = -1;
  static constexpr int32_t kForceRedisplay = -1000;  // never equal to a position's seconds
  static constexpr int32_t kDefaultShowMode = commands::kShowPlaylist;
  static constexpr int32_t kDefaultSentenceMode = commands::kMultiSentence;
  static constexpr int32_t kDefaultSeekBarWidthPx = 112;
  static constexpr int32_t kMarkMinDistanceMs = 2000;

  // All three must outlive the timeline.
  LyricsTimeline(LyricsStore& store, PlayerControl& player, TimelineListener& listener);

  // Registry values applied when the window is created; no redraw is asked.
  void setDisplaySettings(int32_t showMode, int32_t sentenceMode);
  void setSeekBarWidth(int32_t widthPx) { seekBarWidthPx_ = widthPx; }
  // The next tick looks the lines up even if the position has not moved.
  void forceRedisplay() { lastTickSecond_ = kForceRedisplay; }

  // The lyrics tick, every 333 ms.
  void tick();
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
  void markAB();
  void markSentence();
  void redrawMarkState();
  int timingOfCurrentLine() const;

  LyricsStore& store_;
  PlayerControl& player_;
  TimelineListener& listener_;
  int32_t showMode_ = kDefaultShowMode;          // commands::ShowMode
  int32_t sentenceMode_ = kDefaultSentenceMode;  // commands::SentenceMode
  int32_t seekBarWidthPx_ = kDefaultSeekBarWidthPx;
  int32_t pointAMs_ = kUnsetMs;
  int32_t pointBMs_ = kUnsetMs;
  int32_t markerAPx_ = 0;
  int32_t markerBPx_ = 0;
  int32_t lastTickSecond_ = kForceRedisplay;  // whole seconds of the position at the last tick
  int currentTiming_ = -1;                    // timing shown in slot 0 by the last lookup
};

}  // namespace cadenzo::lyrics
