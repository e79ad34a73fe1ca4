// Stereo widening: each channel gains a share of its difference to the other,
// and the whole frame is attenuated as the width grows. Keeps no history.
//
// Threads: set and get come from the user interface, process from the playback
// thread. There is no lock: each field is atomic and process reads each once
// per block, so a block may see a new width with the previous gain, never a torn value.
#pragma once

#include <atomic>
#include <cstdint>

#include "cadenzo/records.h"

namespace cadenzo::audio {

class SurroundEffect {
 public:
  // Uses enable and rate (the width in percent, limited to 0..100).
  void set(const EffectParams& params);
  // Delay is always 0.
  EffectParams get() const;
  // Stereo only: interleaved 8-bit unsigned or 16-bit signed PCM in place; length in bytes.
  void process(int32_t bits, uint8_t* data, uint32_t length) const;

 private:
  std::atomic<int32_t> enable_{0};
  std::atomic<int32_t> widthPercent_{20};
  std::atomic<int32_t> gainPercent_{92};  // derived from the width
};

}  // namespace cadenzo::audio
