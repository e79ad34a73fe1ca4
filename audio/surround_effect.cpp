/*
 * Widens stereo PCM in place by pushing the two channels apart and then scaling both down. set
 * stores the limited width and a gain derived from it; process loads both once and works frame by
 * frame. Blocks pass unchanged at width 0, when disabled, or when samples are neither 8 nor 16
 * bits.
 */
#include "audio/surround_effect.h"

#include <algorithm>
#include <cmath>

#include "audio/effect_samples.h"

namespace cadenzo::audio {

namespace {

// Width 20 gives 92, which the initial gainPercent_ must match; width 100 gives 66.
int32_t widthGainPercent(int32_t width) { return static_cast<int32_t>(std::pow(10.0, -0.00175 * width) * 100); }

}  // namespace

void SurroundEffect::set(const EffectParams& params) {
  const int32_t width = std::clamp(params.rate, 0, int32_t{MAP_EFFECT_PERCENT_MAX});
  enable_.store(params.enable, std::memory_order_relaxed);
  widthPercent_.store(width, std::memory_order_relaxed);
  gainPercent_.store(widthGainPercent(width), std::memory_order_relaxed);
}

EffectParams SurroundEffect::get() const {
  return EffectParams{enable_.load(std::memory_order_relaxed), 0, widthPercent_.load(std::memory_order_relaxed)};
}

void SurroundEffect::process(int32_t bits, uint8_t* data, uint32_t length) const {
  const int32_t width = widthPercent_.load(std::memory_order_relaxed);
  const int32_t gain = gainPercent_.load(std::memory_order_relaxed);
  if (data == nullptr || enable_.load(std::memory_order_relaxed) == 0 || width == 0) return;
  if (bits == 16) {
    for (uint32_t f = 0; f < length / 4; ++f) {
      uint8_t* p = data + static_cast<size_t>(f) * 4;
      const int32_t l = load16(p);
      const int32_t r = load16(p + 2);
      // Each output needs the original pair, so both are loaded before either store. At width 20
      // and gain 92, 1000 and 500 become 1012 and 368.
      store16(p, clamp16(gain * (l + width * (l - r) / 100) / 100));
      store16(p + 2, clamp16(gain * (r + width * (r - l) / 100) / 100));
    }
  } else if (bits == 8) {
    for (uint32_t f = 0; f < length / 2; ++f) {
      uint8_t* p = data + static_cast<size_t>(f) * 2;
      const int32_t l = (int32_t{p[0]} - 128) * 256;
      const int32_t r = (int32_t{p[1]} - 128) * 256;
      // At width 20, bytes 200 and 100 give 92 and -48 here; gain 92 then stores 212 and 84.
      const int32_t vl = (l + width * (l - r) / 100) >> 8;
      const int32_t vr = (r + width * (r - l) / 100) >> 8;
      p[0] = static_cast<uint8_t>(std::clamp(vl * gain / 100 + 128, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(vr * gain / 100 + 128, 0, 255));
    }
  }
}

}  // namespace cadenzo::audio
