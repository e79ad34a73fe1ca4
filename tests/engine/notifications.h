// Collects the engine's messages as a window's queue would. A title's text
// is copied while it is posted (it is valid only until the next title).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cadenzo/map.h"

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
  size_t countOf(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Message& m : messages_) n += m.id == id ? 1 : 0;
    return n;
  }
  // The states in order, as numbers.
  std::vector<int> stateSequence() const {
    std::vector<int> out;
    for (const Message& m : states()) out.push_back(static_cast<int>(m.wParam));
    return out;
  }
  // The error flag of the first Stopped message; -1 while there is none.
  intptr_t stopFlag() const {
    for (const Message& m : states()) {
      if (m.wParam == PLAY_STOPPED) return m.lParam;
    }
    return -1;
  }
  std::vector<std::string> titles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
    titles_.clear();
  }
  // Polls `done` (it may ask the engine anything) until it holds; false after `limit`.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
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
    if (id == WM_MAP_TITLE && wParam != 0) n->titles_.emplace_back(reinterpret_cast<const char*>(wParam));
    n->posted_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<Message> messages_;
  std::vector<std::string> titles_;
};

}  // namespace cadenzo::test
