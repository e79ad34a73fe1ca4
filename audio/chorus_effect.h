// 3D chorus for stereo tracks: each channel subtracts a copy of itself delayed by
// about 6 ms, the delay swept ±2 ms by a one-second triangle, the two channels
// half a sweep apart.
//
// Threads: set and get come from the user interface, start, reset, stop and
// process from the playback thread; every operation takes lock_.
#pragma once

#include <cstdint>
#include <memory>

#include "cadenzo/records.h"
#include "platform/sync.h"

namespace cadenzo::audio {

class ChorusEffect {
 public:
  // Sample rates outside this range leave the chorus without lines (it is skipped).
  // At least 4: the second channel's sweep starts at half the line and must lie on the ring.
  static constexpr int32_t kMinSampleRate = 4;
  static constexpr int32_t kMaxSampleRate = 768000;  // 1 s lines of 3 MB each

  ChorusEffect();

  // Uses enable and rate (the depth in percent, limited to 0..100), then resets.
  void set(const EffectParams& params);
  // Fills enable and rate; leaves delay as passed.
  void get(EffectParams& inOut) const;
  // Stereo track start: allocates both one-second lines and resets them.
  void start(int32_t sampleRate);
  // Seek: silent lines, write positions and sweeps back at their start.
  void reset();
  // Track end: frees the lines.
  void stop();
  // Stereo, interleaved 8-bit unsigned or 16-bit signed PCM in place; length in bytes.
  void process(int32_t bits, uint8_t* data, uint32_t length);

 private:
  void resetLocked();
  int32_t chorusSample(int c, int32_t x);

  mutable platform::CriticalSection lock_;
  int32_t enable_ = 0;                  // guarded by lock_
  int32_t depthPercent_ = 50;           // guarded by lock_
  int32_t gainPercent_;                 // guarded by lock_; derived from the depth
  int32_t size_ = 0;                    // guarded by lock_; entries per line (one second), 0 without lines
  int32_t baseDelay_ = 0;               // guarded by lock_; samples (6 ms)
  std::unique_ptr<int32_t[]> line_[2];  // guarded by lock_; 16-bit-scale samples, one line per channel
  int32_t writePos_[2] = {0, 0};        // guarded by lock_
  int32_t lfoPhase_[2] = {0, 0};        // guarded by lock_; samples into the sweep
};

}  // namespace cadenzo::audio
