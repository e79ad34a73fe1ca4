// Frames heard, estimated at any instant from the device thread's last
// report. The device thread learns the backend's delay only when it wakes
// (after each write, or every few milliseconds while buffered audio plays
// out); in between the estimate runs on at the format's rate from the
// moment of the report, so a reader's resolution does not depend on how
// often that thread wakes.
//
// The estimate never passes the frames written (a starved device falls
// silent), never runs on while the backend's clock stands (paused, not yet
// started, under-run), and never goes backwards between two restart() calls:
// a report lower than an earlier estimate (a card a little slower than its
// nominal rate) holds the estimate until the report catches up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace cadenzo::platform {

using SteadyTime = std::chrono::steady_clock::time_point;
// The monotonic clock the estimate reads; tests pass their own.
using SteadyNow = std::function<SteadyTime()>;

struct HeardReport {
  uint64_t heardFrames = 0;    // heard since open or the last restart, at `at`
  uint64_t writtenFrames = 0;  // handed to the backend by then
  bool clockRunning = false;   // the backend's clock was moving at `at`
  SteadyTime at;
};

class HeardClock {
 public:
  // rate: frames per second of the open format (at least 1).
  HeardClock(uint32_t rate, SteadyNow now);

  SteadyTime now() const { return now_(); }

  // Device thread: what the backend said, at report.at.
  void report(const HeardReport& report);
  // Device thread: the count starts again from 0 (a reset dropped the audio).
  void restart();
  // Device thread: the clock stands at its current estimate for good (the
  // backend is closed).
  void stop();

  // Any thread: frames heard now.
  uint64_t heardFrames() const;

 private:
  uint64_t estimateLocked(SteadyTime now) const;

  const uint32_t rate_;                   // immutable
  const SteadyNow now_;                   // immutable
  mutable std::mutex lock_;               // held for a few instructions, never around another lock
  HeardReport last_;                      // guarded by lock_
  mutable uint64_t highestEstimate_ = 0;  // guarded by lock_: what readers have been told since restart
};

}  // namespace cadenzo::platform
