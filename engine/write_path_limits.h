// The two sums of the write path that decide when the paused device starts
// and where trailing silence may end a source. Both in 64 bits: in 32 the
// first passes its range above about 48 s of buffer at 44100 Hz, the second
// for sources longer than about 27 hours.
#pragma once

#include <cstdint>

namespace cadenzo::engine {

// Frames that must be queued before the device starts: OutputPrebuffer
// percent of OutputBufferLen at the output's rate, divisions truncating in
// this order.
constexpr int64_t prebufferThresholdFrames(int32_t bufferLenMs, int32_t sampleRate, int32_t prebufferPercent) {
  return int64_t{bufferLenMs} * sampleRate / 1000 * prebufferPercent / 100;
}

// Whether the frame playback has reached lies in the last ten seconds of the
// source, where trailing silence ends it. Never for a source shorter than ten
// seconds.
constexpr bool inTailWindow(uint64_t reachedFrame, uint64_t totalFrames, int32_t sampleRate) {
  const uint64_t tenSeconds = 10 * static_cast<uint64_t>(sampleRate > 0 ? sampleRate : 0);
  return totalFrames >= tenSeconds && reachedFrame >= totalFrames - tenSeconds;
}

}  // namespace cadenzo::engine
