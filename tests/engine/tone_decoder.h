// A decoder for tests: "tone:RATE:CHANNELS:MS[:LEAD_MS[:TAIL_MS]]" plays a
// 16-bit sawtooth whose sample value at frame f is (f % 1000) + 100 on every
// channel, so a frame's position can be read back from its value; the first
// LEAD_MS and the last TAIL_MS are digital silence. Follows the decode-loop
// contract.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "cadenzo/decode_loop.h"
#include "cadenzo/local_decoder.h"

namespace cadenzo::test {

// `open()` turns the path into frame limits, and `decodeLoop()` fills blocks from `next_` until
// `total_`. `seek()` and `rewindAfterRun()` move `next_` without a lock, so they must not overlap
// a decode step.
class ToneDecoder : public engine::LocalDecoder {
 public:
  SourceKind kind() const override { return SOURCE_WAVE; }

  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override {
    int rate = 0, channels = 0, ms = 0, leadMs = 0, tailMs = 0;
    // Fields missing at the end keep their zero, so three converted numbers are enough.
    if (std::sscanf(path.c_str(), "tone:%d:%d:%d:%d:%d", &rate, &channels, &ms, &leadMs, &tailMs) < 3) return false;
    if (rate <= 0 || channels < 1 || channels > 2 || ms < 0 || leadMs < 0 || tailMs < 0) return false;
    format = {};
    format.channels = channels;
    format.sampleRate = rate;
    format.bitrate = rate * channels * 16 / 1000;
    channels_ = channels;
    // Widened before multiplying, so long tones don't overflow an int.
    total_ = static_cast<uint64_t>(rate) * ms / 1000;
    totalSamples = total_;
    leadEnd_ = static_cast<uint64_t>(rate) * leadMs / 1000;
    // The `min` keeps a tail longer than the tone from wrapping below zero. For
    // "tone:8000:1:3000:500:500" the total is 24000 frames, the lead ends at 4000 and the tail
    // starts at 20000.
    tailStart_ = total_ - std::min<uint64_t>(total_, static_cast<uint64_t>(rate) * tailMs / 1000);
    next_ = 0;
    return true;
  }
  void close() override { total_ = 0; }
  bool seek(uint64_t target, uint64_t& landed) override {
    // The end itself is refused, and after `close()` so is every target.
    if (target >= total_) return false;
    next_ = target;
    landed = target;
    return true;
  }
  engine::DecodeResult decodeLoop(engine::DecodeLoop& loop) override {
    while (!loop.stopRequested()) {
      uint32_t room = 0;
      uint8_t* space = loop.blockSpace(room);
      // Without a block, go back to the stop test; nothing was decoded, so `next_` stays put.
      if (space == nullptr) continue;
      if (!loop.beginStep()) continue;
      const uint32_t frameBytes = 2u * static_cast<uint32_t>(channels_);
      uint64_t frames = room / frameBytes;
      // `next_` never passes `total_` during a run, so the subtraction can't wrap.
      if (frames > total_ - next_) frames = total_ - next_;
      auto* samples = reinterpret_cast<int16_t*>(space);
      for (uint64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels_; ++c) samples[f * channels_ + c] = sampleAt(next_ + f);
      }
      next_ += frames;
      // Taken inside the step, so a later move of `next_` doesn't change the answer.
      const bool end = next_ >= total_;
      loop.endStep();
      loop.produced(static_cast<uint32_t>(frames * frameBytes));
      if (loop.tailReached()) return engine::kDecodeEnd;
      if (end) return engine::kDecodeEnd;
    }
    return engine::kDecodeStopped;
  }
  void rewindAfterRun(engine::DecodeLoop& loop) override {
    next_ = 0;
    loop.requestSeekReset();
  }

  // Audible samples lie between 100 and 1099, never 0, so they can't be mistaken for silence.
  // Values repeat every 1000 frames.
  int16_t sampleAt(uint64_t frame) const {
    if (frame < leadEnd_ || frame >= tailStart_) return 0;
    return static_cast<int16_t>(frame % 1000 + 100);
  }

 private:
  int channels_ = 0;
  uint64_t total_ = 0;  // frames
  uint64_t next_ = 0;   // next frame to decode
  uint64_t leadEnd_ = 0;
  uint64_t tailStart_ = 0;
};

}  // namespace cadenzo::test
