// Locks and events in the shape the engine's components were designed around.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace cadenzo::platform {

// A re-entrant lock paired with a hold counter. The counter lets a scope
// release the lock only while it is really held, so an early manual leave()
// followed by the scope's end never unlocks twice.
class CriticalSection {
 public:
  void enter();
  bool tryEnter();
  // Releases one hold; does nothing when the lock is not held.
  void leave();
  // Number of holds taken and not yet released (by whichever thread owns it).
  int holdCount() const { return holdCount_.load(std::memory_order_relaxed); }

 private:
  std::recursive_mutex mutex_;
  std::atomic<int> holdCount_{0};
};

// Tag for a scope that takes over a hold its owner already has (after tryEnter).
struct AdoptHold {};

// Holds a CriticalSection for the life of the scope.
class CriticalSectionScope {
 public:
  explicit CriticalSectionScope(CriticalSection& section) : section_(section) {
    section_.enter();
    held_ = true;
  }
  CriticalSectionScope(CriticalSection& section, AdoptHold) : section_(section), held_(true) {}
  ~CriticalSectionScope() { release(); }
  // Leaves early; the destructor then does nothing.
  void release() {
    if (held_) {
      held_ = false;
      section_.leave();
    }
  }
  CriticalSectionScope(const CriticalSectionScope&) = delete;
  CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

 private:
  CriticalSection& section_;
  bool held_ = false;
};

// An event that stays signalled until reset, waking every waiter.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
  void set();
  void reset();
  bool isSet() const;
  void wait();
  // True when the event was signalled within timeoutMs.
  bool waitFor(uint32_t timeoutMs);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;  // guarded by mutex_
};

// Milliseconds from a monotonic clock; wraps like a 32-bit tick count.
uint32_t tickCountMs();
void sleepMs(uint32_t ms);

}  // namespace cadenzo::platform
