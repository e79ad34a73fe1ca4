// The null backend: an ideal sound card that plays silence in real time.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/wave_driver.h"

namespace cadenzo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Writes may run this far ahead of the clock; a fuller buffer blocks write().
constexpr uint64_t kAheadMs = 50;
// A blocked write() waits until this much of its request fits, so it returns
// after at most a few milliseconds once the clock has moved on.
constexpr uint64_t kStepMs = 5;

// Its clock is also read by heardFramesNow() from other threads, hence the
// lock; it is never held while sleeping.
class NullDriver final : public WaveDriver {
 public:
  uint32_t open(const PcmFormat& format) override {
    std::lock_guard<std::mutex> guard(lock_);
    rate_ = format.samplesPerSec;
    maxAheadFrames_ = std::max<uint64_t>(1, rate_ * kAheadMs / 1000);
    stepFrames_ = std::max<uint64_t>(1, rate_ * kStepMs / 1000);
    rebase(0, Clock::now());
    return kWaveOk;
  }

  int64_t write(const uint8_t*, uint32_t frames) override {
    if (frames == 0) return 0;
    const uint64_t wanted = std::min<uint64_t>(frames, stepFrames_);
    for (int attempt = 0; attempt < 3; ++attempt) {
      uint64_t framesToWait = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        advance();
        const uint64_t ahead = writtenFrames_ - playedFrames_;
        if (ahead + wanted <= maxAheadFrames_) {
          const uint64_t taken = std::min<uint64_t>(frames, maxAheadFrames_ - ahead);
          writtenFrames_ += taken;
          return static_cast<int64_t>(taken);
        }
        framesToWait = ahead + wanted - maxAheadFrames_;
      }
      std::this_thread::sleep_for(std::chrono::nanoseconds((framesToWait * 1000000000ull + rate_ - 1) / rate_));
    }
    return 0;
  }

  Delay delay() override {
    std::lock_guard<std::mutex> guard(lock_);
    advance();
    const uint64_t frames = writtenFrames_ - playedFrames_;
    return {frames, running_ && frames > 0};
  }

  std::optional<uint64_t> heardFramesNow() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return playedAt(Clock::now());
  }

  void flush() override {}

  bool pause() override {
    std::lock_guard<std::mutex> guard(lock_);
    advance();
    running_ = false;
    return true;
  }

  void resume() override {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_) return;
    rebase(playedFrames_, Clock::now());
    running_ = true;
  }

  void drop() override {
    std::lock_guard<std::mutex> guard(lock_);
    writtenFrames_ = 0;
    rebase(0, Clock::now());
  }

  void close() override {}

 private:
  // Starts the clock afresh at `played` frames, at `now`.
  void rebase(uint64_t played, Clock::time_point now) {
    playedFrames_ = played;
    playedAtBase_ = played;
    base_ = now;
  }

  // What the clock says at `now`: it runs from the base at the format's rate
  // and stands still at the last frame written.
  uint64_t playedAt(Clock::time_point now) const {
    if (!running_) return playedFrames_;
    const double seconds = std::chrono::duration<double>(now - base_).count();
    const uint64_t played = playedAtBase_ + static_cast<uint64_t>(std::max(0.0, seconds) * rate_);
    return std::min(played, writtenFrames_);
  }

  // Moves playedFrames_ to what the clock says. A starved device idles: its
  // clock waits for the next write instead of running ahead of the data.
  void advance() {
    if (!running_) return;
    const auto now = Clock::now();
    const uint64_t played = playedAt(now);
    if (played >= writtenFrames_) {
      rebase(writtenFrames_, now);
    } else {
      playedFrames_ = played;
    }
  }

  mutable std::mutex lock_;
  uint64_t rate_ = 1;  // guarded by lock_, like every field below
  uint64_t maxAheadFrames_ = 1;
  uint64_t stepFrames_ = 1;
  uint64_t writtenFrames_ = 0;  // since open or drop
  uint64_t playedFrames_ = 0;   // as of the last advance()
  uint64_t playedAtBase_ = 0;
  Clock::time_point base_;
  bool running_ = true;
};

}  // namespace

std::unique_ptr<WaveDriver> makeNullDriver() { return std::make_unique<NullDriver>(); }

}  // namespace cadenzo::platform
