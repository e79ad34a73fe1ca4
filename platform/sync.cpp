/*
 * Pairs a recursive mutex with a count of its holds, and a mutex-guarded flag with a condition
 * variable that waiters sleep on until the flag is set.
 */
#include "platform/sync.h"

#include <chrono>
#include <thread>

namespace cadenzo::platform {

void CriticalSection::enter() {
  mutex_.lock();
  holdCount_.fetch_add(1, std::memory_order_relaxed);
}

bool CriticalSection::tryEnter() {
  if (!mutex_.try_lock()) return false;
  holdCount_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void CriticalSection::leave() {
  // Only the owner can see a positive count it is entitled to release; another
  // thread calling leave() without holding the lock would be a caller bug.
  if (holdCount_.load(std::memory_order_relaxed) <= 0) return;
  // Lowered before the unlock, while the mutex still excludes other threads' increments.
  holdCount_.fetch_sub(1, std::memory_order_relaxed);
  mutex_.unlock();
}

void ManualResetEvent::set() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = true;
  changed_.notify_all();
}

void ManualResetEvent::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool ManualResetEvent::isSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

void ManualResetEvent::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate makes an already set event return at once and absorbs spurious wakeups.
  changed_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::waitFor(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // On timeout this returns the flag's current value, so 0 just polls.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
}

uint32_t tickCountMs() {
  using namespace std::chrono;
  // Keeps the low 32 bits; unsigned subtraction survives one wrap: 5 - 4294967290 gives 11.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace cadenzo::platform
