// Watches a run whose output reopens part-way for another format (the next
// link of a chained Ogg file or stream). Until the run's first level message
// the device writes to one WAVE file and after it to a second one, so each
// part of the output can be read back. When the reopened output takes its
// first block (nothing of it has played yet) the playback thread is held
// until release(), so the test can ask the engine where it stands. Messages
// are passed on to a Notifications.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/player_engine.h"
#include "tests/engine/notifications.h"

namespace cadenzo::test {

class OutputSwitchWatch {
 public:
  // Sets CADENZO_AUDIO to the first file at once.
  OutputSwitchWatch(PlayerEngine& engine, Notifications& notes, std::string first, std::string second)
      : engine_(engine), forward_(notes.target()), second_(std::move(second)) {
    setenv("CADENZO_AUDIO", ("wav-fast:" + first).c_str(), 1);
  }
  // Lets the run go on and stops watching it.
  ~OutputSwitchWatch() {
    release();
    engine_.setNotifyTarget(nullptr);
  }
  OutputSwitchWatch(const OutputSwitchWatch&) = delete;
  OutputSwitchWatch& operator=(const OutputSwitchWatch&) = delete;

  NotifyTarget target() { return NotifyTarget{&OutputSwitchWatch::post, this}; }
  // False when the output has not reopened in another format within 20 s.
  bool waitForReopen() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return reopened_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  // Called on the playback thread, which also opens the device: the
  // environment is read and written by that thread alone meanwhile.
  static void post(void* self, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    auto* watch = static_cast<OutputSwitchWatch*>(self);
    if (id == WM_MAP_LEVELS && watch->engine_.output().isOpen()) watch->levels(watch->engine_.output().format());
    watch->forward_.post(watch->forward_.target, id, wParam, lParam);
  }
  void levels(const platform::PcmFormat& format) {
    if (!sawFirst_) {
      sawFirst_ = true;
      first_ = format;
      setenv("CADENZO_AUDIO", ("wav-fast:" + second_).c_str(), 1);
      return;
    }
    if (format.channels == first_.channels && format.samplesPerSec == first_.samplesPerSec) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (reopened_) return;
    reopened_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  PlayerEngine& engine_;
  NotifyTarget forward_;
  std::string second_;
  bool sawFirst_ = false;      // playback thread only
  platform::PcmFormat first_;  // playback thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reopened_ = false;  // guarded by mutex_
  bool released_ = false;  // guarded by mutex_
};

}  // namespace cadenzo::test
