/*
 * Mixes a delayed copy into each PCM sample through a ring of 32-bit entries. set and start both
 * rebuild the ring in buildLineLocked, since its length depends on the delay and the track format
 * alike; process then feeds interleaved samples one by one to delaySample. When there is no ring,
 * because a setting is zero, the line would be too long or allocation failed, blocks pass
 * unchanged.
 */
#include "audio/delay_effect.h"

#include <algorithm>
#include <new>

#include "audio/effect_samples.h"

namespace cadenzo::audio {

using platform::CriticalSectionScope;

DelayEffect::DelayEffect(bool feedForward) : feedForward_(feedForward) {}

void DelayEffect::set(const EffectParams& params) {
  CriticalSectionScope scope(lock_);
  enable_ = params.enable;
  delayMs_ = std::clamp(params.delay, 0, kMaxDelayMs);
  ratePercent_ = std::clamp(params.rate, 0, int32_t{MAP_EFFECT_PERCENT_MAX});
  buildLineLocked();
}

EffectParams DelayEffect::get() const {
  CriticalSectionScope scope(lock_);
  return EffectParams{enable_, delayMs_, ratePercent_};
}

void DelayEffect::start(int32_t channels, int32_t sampleRate) {
  CriticalSectionScope scope(lock_);
  channels_ = std::max(channels, 0);
  sampleRate_ = std::max(sampleRate, 0);
  buildLineLocked();
}

void DelayEffect::clearHistory() {
  CriticalSectionScope scope(lock_);
  // The positions stay put: a zeroed ring sounds the same from anywhere, and their one-entry gap
  // must hold.
  if (line_) std::fill_n(line_.get(), lineLength_, 0);
}

void DelayEffect::stop() {
  CriticalSectionScope scope(lock_);
  line_.reset();
  lineLength_ = 0;
}

uint32_t DelayEffect::lineLength() const {
  CriticalSectionScope scope(lock_);
  return lineLength_;
}

void DelayEffect::buildLineLocked() {
  line_.reset();
  lineLength_ = 0;
  if (channels_ == 0 || sampleRate_ == 0 || enable_ == 0 || delayMs_ == 0 || ratePercent_ == 0) return;
  const int64_t frames = int64_t{delayMs_} * sampleRate_ / 1000;
  if (frames > kMaxLineEntries / channels_) return;
  int64_t total = frames * channels_;
  // An odd total loses its low four bits (not just the lowest) before the 1.
  if (total & 1) total = (total & ~int64_t{15}) + 1;
  // The read position starts one entry in, so a line needs two entries.
  if (total == 0) return;
  // Reading one entry ahead of writing in a ring of total + 1 entries returns each value total
  // calls later. 100 ms of 44100 Hz stereo is 4410 frames, so 8820 samples and 8821 entries.
  const int64_t length = total + 1;
  line_.reset(new (std::nothrow) int32_t[static_cast<size_t>(length)]());
  if (!line_) return;
  lineLength_ = static_cast<uint32_t>(length);
  writePos_ = 0;
  readPos_ = 1;
}

int32_t DelayEffect::delaySample(int32_t x) {
  if (feedForward_) line_[writePos_++] = x;
  const int32_t item = line_[readPos_++];
  const int32_t y = clamp16(x + int64_t{ratePercent_} * item / 100);
  // At 20 percent a lone 10000 returns once as 2000 with feed-forward; here y is stored, so 400
  // follows after another delay. Storing the clamped y keeps the ring within 16-bit range.
  if (!feedForward_) line_[writePos_++] = y;
  if (readPos_ == lineLength_) readPos_ = 0;
  if (writePos_ == lineLength_) writePos_ = 0;
  return y;
}

void DelayEffect::process(int32_t bits, uint8_t* data, uint32_t length) {
  CriticalSectionScope scope(lock_);
  if (data == nullptr || enable_ == 0 || channels_ == 0 || sampleRate_ == 0 || delayMs_ == 0 || ratePercent_ == 0 ||
      !line_) {
    return;
  }
  const auto channels = static_cast<uint32_t>(channels_);
  if (bits == 16) {
    const uint32_t samples = length / 2 / channels * channels;
    for (uint32_t i = 0; i < samples; ++i) {
      uint8_t* p = data + static_cast<size_t>(i) * 2;
      store16(p, delaySample(load16(p)));
    }
  } else if (bits == 8) {
    const uint32_t samples = length / channels * channels;
    for (uint32_t i = 0; i < samples; ++i) {
      // Byte 200 becomes 18432, and with nothing added it comes back as 72 + 128.
      const int32_t y = delaySample((int32_t{data[i]} - 128) * 256);
      // The high byte of y plus 128, taken modulo 256, is the unsigned sample.
      data[i] = static_cast<uint8_t>(((y >> 8) & 255) + 128);
    }
  }
}

}  // namespace cadenzo::audio
