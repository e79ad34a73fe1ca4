// Reverb and echo: one interleaved delay line for all channels. Echo
// (feed-forward) adds the delayed input once; reverb (feedback) adds the delayed
// output, so its repeats decay by the rate on every pass.
//
// Threads: set and get come from the user interface, start, clearHistory, stop
// and process from the playback thread; every operation takes lock_.
#pragma once

#include <cstdint>
#include <memory>

#include "cadenzo/records.h"
#include "platform/sync.h"

namespace cadenzo::audio {

class DelayEffect {
 public:
  static constexpr int32_t kMaxDelayMs = MAP_EFFECT_DELAY_MAX_MS;
  // Longest line built (10 s of 192 kHz stereo, 15 MB); a track needing more gets none.
  static constexpr int64_t kMaxLineEntries = int64_t{10} * 192000 * 2;

  // feedForward: true for echo, false for reverb.
  explicit DelayEffect(bool feedForward);

  // Uses enable, delay (ms, limited to 0..kMaxDelayMs) and rate (percent,
  // limited to 0..100); rebuilds the line, so repeats restart from silence.
  void set(const EffectParams& params);
  EffectParams get() const;
  // Track start: builds the line for this format.
  void start(int32_t channels, int32_t sampleRate);
  // Seek: the line falls silent.
  void clearHistory();
  // Track end: frees the line.
  void stop();
  // Interleaved 8-bit unsigned or 16-bit signed PCM in place; length in bytes.
  void process(int32_t bits, uint8_t* data, uint32_t length);

  // Entries of the current line (0 without one); the delay is one less, in samples.
  uint32_t lineLength() const;

 private:
  void buildLineLocked();
  int32_t delaySample(int32_t x);

  const bool feedForward_;
  mutable platform::CriticalSection lock_;
  int32_t enable_ = 0;               // guarded by lock_
  int32_t delayMs_ = 100;            // guarded by lock_
  int32_t ratePercent_ = 20;         // guarded by lock_
  int32_t channels_ = 0;             // guarded by lock_; of the current track, 0 without one
  int32_t sampleRate_ = 0;           // guarded by lock_; Hz
  std::unique_ptr<int32_t[]> line_;  // guarded by lock_; 16-bit-scale samples, interleaved
  uint32_t lineLength_ = 0;          // guarded by lock_; entries
  uint32_t writePos_ = 0;            // guarded by lock_
  uint32_t readPos_ = 0;             // guarded by lock_; one entry ahead of writePos_
};

}  // namespace cadenzo::audio
