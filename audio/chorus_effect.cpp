#include "audio/chorus_effect.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/effect_samples.h"

namespace cadenzo::audio {

using platform::CriticalSectionScope;

namespace {

constexpr int32_t kDepthScale = 1;  // sweep in 1/256 samples per LFO step

int32_t depthGainPercent(int32_t depth) { return static_cast<int32_t>(std::pow(10.0, -0.00175 * depth) * 100); }

}  // namespace

ChorusEffect::ChorusEffect() : gainPercent_(depthGainPercent(depthPercent_)) {}

void ChorusEffect::set(const EffectParams& params) {
  CriticalSectionScope scope(lock_);
  enable_ = params.enable;
  depthPercent_ = std::clamp(params.rate, 0, int32_t{MAP_EFFECT_PERCENT_MAX});
  resetLocked();
}

void ChorusEffect::get(EffectParams& inOut) const {
  CriticalSectionScope scope(lock_);
  inOut.enable = enable_;
  inOut.rate = depthPercent_;
}

void ChorusEffect::start(int32_t sampleRate) {
  CriticalSectionScope scope(lock_);
  line_[0].reset();
  line_[1].reset();
  size_ = 0;
  if (sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate) {
    line_[0].reset(new (std::nothrow) int32_t[static_cast<size_t>(sampleRate)]);
    line_[1].reset(new (std::nothrow) int32_t[static_cast<size_t>(sampleRate)]);
    if (line_[0] && line_[1]) {
      size_ = sampleRate;
    } else {
      line_[0].reset();
      line_[1].reset();
    }
  }
  baseDelay_ = size_ * 6 / 1000;
  resetLocked();
}

void ChorusEffect::reset() {
  CriticalSectionScope scope(lock_);
  resetLocked();
}

void ChorusEffect::stop() {
  CriticalSectionScope scope(lock_);
  line_[0].reset();
  line_[1].reset();
  size_ = 0;
  baseDelay_ = 0;
}

void ChorusEffect::resetLocked() {
  if (size_ > 0) {
    std::fill_n(line_[0].get(), size_, 0);
    std::fill_n(line_[1].get(), size_, 0);
  }
  writePos_[0] = writePos_[1] = 0;
  lfoPhase_[0] = 0;
  lfoPhase_[1] = size_ / 2;
  gainPercent_ = depthGainPercent(depthPercent_);
}

// Bounds, with S = size_ >= 4 and B = baseDelay_ < S / 2: w and p stay in
// 0..S-2 (both start there, S / 2 <= S - 2, and wrap on reaching S - 1), so
// tri is in 0..(S+1)/2. pos is then at most (S-2-B)*256, and a negative pos is
// at least -B*256 - (S+1)/2, which the correction lifts into 0..(S-1)*256-1.
// Hence i0 is in 0..S-2 and i1, after its wrap, too: only the S - 1 ring
// entries are ever touched and no clamp is needed.
int32_t ChorusEffect::chorusSample(int c, int32_t x) {
  const int32_t s = size_;
  int32_t* line = line_[c].get();
  const int32_t w = writePos_[c];
  const int32_t p = lfoPhase_[c];
  const int32_t tri = p < s / 2 ? p : s - p;
  int32_t pos = (w - baseDelay_) * 256 - tri * kDepthScale;
  if (pos < 0) pos += s * 256 - 256;
  const int32_t i0 = pos >> 8;
  int32_t i1 = i0 + 1;
  if (i1 == s - 1) i1 = 0;
  const int32_t frac = pos & 255;
  const int64_t d = int64_t{line[i0]} * (256 - frac) + int64_t{line[i1]} * frac;
  line[w] = x;
  const int64_t y = int64_t{x} * 256 - d * depthPercent_ / 100;
  writePos_[c] = w + 1 == s - 1 ? 0 : w + 1;
  lfoPhase_[c] = p + 1 == s - 1 ? 0 : p + 1;
  return clamp16((y * gainPercent_ / 100) >> 8);
}

void ChorusEffect::process(int32_t bits, uint8_t* data, uint32_t length) {
  CriticalSectionScope scope(lock_);
  if (data == nullptr || enable_ == 0 || depthPercent_ == 0 || size_ == 0) return;
  if (bits == 16) {
    for (uint32_t f = 0; f < length / 4; ++f) {
      uint8_t* p = data + static_cast<size_t>(f) * 4;
      store16(p, chorusSample(0, load16(p)));
      store16(p + 2, chorusSample(1, load16(p + 2)));
    }
  } else if (bits == 8) {
    for (uint32_t f = 0; f < length / 2; ++f) {
      uint8_t* p = data + static_cast<size_t>(f) * 2;
      for (int c = 0; c < 2; ++c) {
        p[c] = static_cast<uint8_t>((chorusSample(c, (int32_t{p[c]} - 128) * 256) >> 8) + 128);
      }
    }
  }
}

}  // namespace cadenzo::audio
