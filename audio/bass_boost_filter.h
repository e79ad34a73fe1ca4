// Low-shelf bass boost at 140 Hz in 2^30 fixed point, with an output
// attenuation that grows with the boost so boosted bass clips less often.
//
// Threads: setLevel and level come from the user interface, start, stop,
// clearHistory and process from the playback thread; every operation takes lock_.
#pragma once

#include <cstdint>

#include "cadenzo/records.h"
#include "platform/sync.h"

namespace cadenzo::audio {

class BassBoostFilter {
 public:
  static constexpr int32_t kMaxLevel = MAP_BASS_BOOST_MAX;  // +10 dB at the bottom of the shelf

  // Clamps to 0..kMaxLevel (0 is off), redesigns for the running track, clears the history.
  void setLevel(int32_t level);
  int32_t level() const;
  // Track start; designs the filter when the level is non-zero. Non-positive values stop processing.
  void start(int32_t channels, int32_t sampleRate);
  // Track end: processing stops until the next start.
  void stop();
  // Seek: the filter forgets the samples before it.
  void clearHistory();
  // Filters interleaved 8-bit unsigned or 16-bit signed PCM in place; length in bytes.
  // Only the first two channels are filtered.
  void process(int32_t bits, uint8_t* data, uint32_t length);
  // Output gain in percent applied after the filter.
  int32_t compensation() const;

 private:
  struct History {
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // 2^14-scaled samples
  };

  void designLocked();
  void clearHistoryLocked();
  template <typename Sample>
  void filterLocked(uint8_t* data, uint32_t frames, uint32_t frameBytes);

  mutable platform::CriticalSection lock_;
  int32_t level_ = 0;                                   // guarded by lock_
  int32_t channels_ = 0;                                // guarded by lock_; 0 while no track runs
  int32_t sampleRate_ = 0;                              // guarded by lock_; Hz, 0 while no track runs
  int32_t compensation_ = 100;                          // guarded by lock_; percent
  bool designed_ = false;                               // guarded by lock_; the coefficients below are usable
  int64_t b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;  // guarded by lock_; 2^30 fixed point
  History history_[2];                                  // guarded by lock_; one per channel, never shared
};

}  // namespace cadenzo::audio
