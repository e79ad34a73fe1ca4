/*
 * Extrapolates a running frame count from the last stored report: report(), restart() and stop()
 * replace that report under the lock, and heardFrames() reads it through estimateLocked().
 */
#include "platform/heard_clock.h"

#include <algorithm>

namespace cadenzo::platform {

HeardClock::HeardClock(uint32_t rate, SteadyNow now) : rate_(std::max<uint32_t>(1, rate)), now_(std::move(now)) {
  last_.at = now_();
}

void HeardClock::report(const HeardReport& report) {
  std::lock_guard<std::mutex> guard(lock_);
  last_ = report;
  // Keeps the unsigned subtraction for room in estimateLocked() from wrapping.
  last_.heardFrames = std::min(report.heardFrames, report.writtenFrames);
}

void HeardClock::restart() {
  std::lock_guard<std::mutex> guard(lock_);
  last_ = HeardReport{};
  last_.at = now_();
  // Otherwise the old maximum would hold up the new count.
  highestEstimate_ = 0;
}

void HeardClock::stop() {
  std::lock_guard<std::mutex> guard(lock_);
  const SteadyTime now = now_();
  // Taken before clockRunning is cleared, or the frames run since the last report would be lost.
  last_.heardFrames = estimateLocked(now);
  last_.clockRunning = false;
  last_.at = now;
}

uint64_t HeardClock::heardFrames() const {
  std::lock_guard<std::mutex> guard(lock_);
  return estimateLocked(now_());
}

uint64_t HeardClock::estimateLocked(SteadyTime now) const {
  uint64_t estimate = last_.heardFrames;
  if (last_.clockRunning && now > last_.at) {
    const auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_.at).count();
    // Past the written frames the device is silent anyway; this also bounds
    // the product below.
    const uint64_t room = last_.writtenFrames - last_.heardFrames;
    // At 48000 frames per second, 5 ms gives 5000000 * 48000 / 1e9 = 240 frames.
    const auto runFrames = static_cast<uint64_t>(static_cast<double>(elapsedNs) * rate_ / 1e9);
    estimate += std::min(runFrames, room);
  }
  highestEstimate_ = std::max(highestEstimate_, estimate);
  return highestEstimate_;
}

}  // namespace cadenzo::platform
