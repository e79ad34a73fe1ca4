// Collects the engine's messages as a window's queue would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/map.h"

namespace cadenzo::test {

struct Message {
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
};

class Notifications {
 public:
  NotifyTarget target() { return NotifyTarget{&Notifications::post, this}; }

  std::vector<Message> states() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Message> out;
    for (const Message& m : messages_) {
      if (m.id == WM_MAP_STATE) out.push_back(m);
    }
    return out;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
  }
  // True when the last WM_MAP_LEVELS before the last WM_MAP_STATE carried (left, right).
  bool lastLevelsBeforeStop(uintptr_t left, intptr_t right) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool seenState = false;
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
      if (it->id == WM_MAP_STATE) seenState = true;
      if (seenState && it->id == WM_MAP_LEVELS) return it->wParam == left && it->lParam == right;
    }
    return false;
  }
  // Waits until WM_MAP_STATE with this state has been posted.
  bool waitForState(int32_t state, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return posted_.wait_for(lock, limit, [&] {
      for (const Message& m : messages_) {
        if (m.id == WM_MAP_STATE && static_cast<int32_t>(m.wParam) == state) return true;
      }
      return false;
    });
  }

 private:
  static void post(void* self, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    auto* n = static_cast<Notifications*>(self);
    std::lock_guard<std::mutex> lock(n->mutex_);
    n->messages_.push_back({id, wParam, lParam});
    n->posted_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<Message> messages_;
};

}  // namespace cadenzo::test
