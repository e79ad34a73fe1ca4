// Stand-ins for what the lyrics timeline talks to: a player whose position
// and state the test sets, a listener that counts the redraws and records the
// hooks, and one-shot timers on a clock the test advances.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cadenzo/map.h"
#include "lyrics/lyrics_timeline.h"

namespace cadenzo::lyrics {

class FakePlayer : public PlayerControl {
 public:
  int32_t state() override { return state_; }
  int32_t positionMs() override { return position_; }
  int32_t durationMs() override { return duration_; }
  // Lands landing_ ms before the target, as a decoder that can only seek to
  // a block or a rounded sample does.
  bool seekMs(int32_t ms) override {
    if (!seekable_) return false;
    seeks.push_back(ms);
    seekedFrom.push_back(position_);
    position_ = ms - landing_;
    return true;
  }
  int32_t state_ = PLAY_PLAYING;
  int32_t position_ = 0;
  int32_t duration_ = 200000;
  int32_t landing_ = 0;
  bool seekable_ = true;
  std::vector<int32_t> seeks;
  std::vector<int32_t> seekedFrom;  // the position at each seek
};

struct Redraws {
  int lyrics = 0, comparison = 0, status = 0, markers = 0, time = 0, panes = 0;
};

class RecordingListener : public TimelineListener {
 public:
  void lyricsPaneChanged() override { ++count.lyrics; }
  void comparisonPaneChanged() override { ++count.comparison; }
  void statusSymbolChanged() override { ++count.status; }
  void markerAreasChanged() override { ++count.markers; }
  void timeDisplayChanged() override { ++count.time; }
  void panesRearranged() override { ++count.panes; }
  void lineSwitched(int timing, int32_t lineMs) override {
    switches.emplace_back(timing, lineMs);
    if (positionMs != nullptr) switchedAt.push_back(*positionMs);
  }
  void returningToA(int32_t /*pointAMs*/) override {
    if (positionMs != nullptr) returningFrom.push_back(*positionMs);
  }
  void repeatReturned(int32_t pointAMs) override { returns.push_back(pointAMs); }
  Redraws count;
  std::vector<std::pair<int, int32_t>> switches;
  const int32_t* positionMs = nullptr;  // when set, switchedAt records it at each switch
  std::vector<int32_t> switchedAt;
  std::vector<int32_t> returns;
  std::vector<int32_t> returningFrom;  // the position just before each return, when positionMs is set
};

// A one-shot timer on the test's clock: due at the clock's time of arming
// plus the delay.
class FakeTimer : public OneShotTimer {
 public:
  explicit FakeTimer(const int64_t& clockMs) : clockMs_(clockMs) {}
  void arm(int32_t delayMs) override {
    delay = delayMs;
    dueAt = clockMs_ + delayMs;
  }
  void cancel() override {
    delay.reset();
    dueAt.reset();
  }
  std::optional<int32_t> delay;  // of the last arm; none when not armed
  std::optional<int64_t> dueAt;

 private:
  const int64_t& clockMs_;
};

// Eight lines; "two" runs from 5.0 s to 8.5 s, "eight" is the last.
inline const char* const kSong =
    "[ti:Timeline]\n[ar:Nobody]\n"
    "[00:02.00]one\n[00:05.00]two\n[00:08.50]three\n[00:12.00]four\n"
    "[00:15.00]five\n[00:20.00]six\n[00:25.00]seven\n[00:30.00]eight\n";

}  // namespace cadenzo::lyrics
