// A decoder for tests: "tone:RATE:CHANNELS:MS" plays a 16-bit sawtooth whose
// sample value at frame f is (f % 1000) + 100 on every channel, so any frame's
// position can be read back from its value. Follows the decode-loop contract.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/local_decoder.h"
#include "engine/player_engine.h"

namespace cadenzo::test {

class ToneDecoder : public engine::LocalDecoder {
 public:
  SourceKind kind() const override { return SOURCE_WAVE; }

  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override {
    int rate = 0, channels = 0, ms = 0;
    if (std::sscanf(path.c_str(), "tone:%d:%d:%d", &rate, &channels, &ms) != 3) return false;
    if (rate <= 0 || channels < 1 || channels > 2 || ms < 0) return false;
    format = {};
    format.channels = channels;
    format.sampleRate = rate;
    format.bitrate = rate * channels * 16 / 1000;
    channels_ = channels;
    total_ = static_cast<uint64_t>(rate) * ms / 1000;
    totalSamples = total_;
    next_ = 0;
    opens.fetch_add(1);
    return true;
  }
  void close() override { total_ = 0; }
  bool seek(uint64_t target, uint64_t& landed) override {
    if (target >= total_) return false;
    next_ = target;
    landed = target;
    return true;
  }
  engine::DecodeResult decodeLoop(PlayerEngine& engine) override {
    while (!engine.stopRequested()) {
      uint32_t room = 0;
      uint8_t* space = engine.blockSpace(room);
      if (space == nullptr) continue;
      if (!engine.beginStep()) continue;
      const uint32_t frameBytes = 2u * static_cast<uint32_t>(channels_);
      uint64_t frames = room / frameBytes;
      if (frames > total_ - next_) frames = total_ - next_;
      auto* samples = reinterpret_cast<int16_t*>(space);
      for (uint64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels_; ++c) samples[f * channels_ + c] = static_cast<int16_t>((next_ + f) % 1000 + 100);
      }
      next_ += frames;
      const bool end = next_ >= total_;
      engine.endStep();
      engine.produced(static_cast<uint32_t>(frames * frameBytes));
      if (engine.tailReached()) return engine::kDecodeEnd;
      if (end) return engine::kDecodeEnd;
    }
    return engine::kDecodeStopped;
  }
  void rewindAfterRun(PlayerEngine& engine) override {
    next_ = 0;
    engine.requestSeekReset();
  }

  static inline std::atomic<int> opens{0};

 private:
  int channels_ = 0;
  uint64_t total_ = 0;  // frames
  uint64_t next_ = 0;   // next frame to decode
};

}  // namespace cadenzo::test
