/*
 * Boosts low frequencies in PCM blocks in place with a second-order recursive filter. setLevel and
 * start both lead to designLocked, which turns the level and sample rate into integer coefficients
 * and sets designed_ only when the filter sum cannot overflow. process then picks the sample
 * format and filterLocked runs the frames, carrying history_ from one block to the next. Until
 * start has supplied a channel count and rate, blocks pass unchanged.
 */
#include "audio/bass_boost_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "audio/effect_samples.h"

namespace cadenzo::audio {

using platform::CriticalSectionScope;

namespace {

constexpr double kShelfOmegaTimesRate = 879.64594300492;  // 2π × 140 Hz
constexpr double kCoefficientScale = 1073741824.0;        // 2^30
constexpr int kCoefficientShift = 30;
constexpr int kSampleShift16 = 14;  // 16-bit sample → filter domain
constexpr int kSampleShift8 = 22;   // 8-bit sample (centred) → filter domain
using Wide = unsigned __int128;
constexpr Wide kMaxInput = Wide{1} << 29;   // |x| of either width
constexpr Wide kMaxOutput = Wide{1} << 31;  // |y| after saturation

Wide magnitude(int64_t v) { return static_cast<Wide>(v < 0 ? -static_cast<__int128>(v) : v); }

struct Pcm16 {
  static constexpr uint32_t kBytes = 2;
  // Full scale is 2^29 for both widths, 32768 × 2^14 here and 128 × 2^22 for 8-bit; kMaxInput and
  // the overflow test in designLocked rest on that.
  static int32_t toFilter(const uint8_t* p) { return load16(p) * (1 << kSampleShift16); }
  static void fromFilter(uint8_t* p, int32_t y, int32_t compensation) {
    store16(p, clamp16(static_cast<int64_t>(y >> kSampleShift16) * compensation / 100));
  }
};

struct Pcm8 {
  static constexpr uint32_t kBytes = 1;
  static int32_t toFilter(const uint8_t* p) { return (int32_t{*p} - 128) * (1 << kSampleShift8); }
  static void fromFilter(uint8_t* p, int32_t y, int32_t compensation) {
    // The shift gives 16-bit scale, so compensation acts before the low eight bits go. With
    // compensation 63, a y of 64 × 2^22 (byte 192 unfiltered) becomes 16384, 10321, then 40, and
    // is stored as 168.
    const int64_t v = static_cast<int64_t>(y >> kSampleShift16) * compensation / 100 / 256 + 128;
    *p = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
  }
};

}  // namespace

void BassBoostFilter::setLevel(int32_t level) {
  CriticalSectionScope scope(lock_);
  level_ = std::clamp(level, 0, kMaxLevel);
  designLocked();
  // designLocked clears the history only when it gets past its early return, so this call covers
  // level 0 and a stopped track.
  clearHistoryLocked();
}

int32_t BassBoostFilter::level() const {
  CriticalSectionScope scope(lock_);
  return level_;
}

void BassBoostFilter::start(int32_t channels, int32_t sampleRate) {
  CriticalSectionScope scope(lock_);
  channels_ = std::max(channels, 0);
  sampleRate_ = std::max(sampleRate, 0);
  designLocked();
  clearHistoryLocked();
}

void BassBoostFilter::stop() {
  CriticalSectionScope scope(lock_);
  channels_ = 0;
  sampleRate_ = 0;
}

void BassBoostFilter::clearHistory() {
  CriticalSectionScope scope(lock_);
  clearHistoryLocked();
}

int32_t BassBoostFilter::compensation() const {
  CriticalSectionScope scope(lock_);
  return compensation_;
}

void BassBoostFilter::clearHistoryLocked() {
  for (History& h : history_) h = History{};
}

void BassBoostFilter::designLocked() {
  designed_ = false;
  if (level_ == 0 || channels_ == 0 || sampleRate_ == 0) return;
  // Each level step adds half a decibel at the bottom of the shelf: a is 10^(level / 80) and the
  // gain there is a squared.
  const double a = std::exp(std::log(10.0) * level_ * 0.0125);
  const double w0 = kShelfOmegaTimesRate / sampleRate_;
  const double sn = std::sin(w0);
  const double cs = std::cos(w0);
  // The root is real only while a stays below about 2.618, which holds up to level 33.
  const double beta = std::sqrt((a * a + 1) / 3 - (a - 1) * (a - 1));
  const double a0 = (a + 1) + (a - 1) * cs + beta * sn;
  const auto fixed = [](double c) { return static_cast<int64_t>(c * kCoefficientScale); };
  b0_ = fixed(a * ((a + 1) - (a - 1) * cs + beta * sn) / a0);
  b1_ = fixed(2 * a * ((a - 1) - (a + 1) * cs) / a0);
  b2_ = fixed(a * ((a + 1) - (a - 1) * cs - beta * sn) / a0);
  a1_ = fixed(-2 * ((a - 1) + (a + 1) * cs) / a0);
  a2_ = fixed(((a + 1) + (a - 1) * cs - beta * sn) / a0);
  clearHistoryLocked();
  // Level 5 gives 79 percent, level 10 gives 63.
  compensation_ = static_cast<int32_t>(std::pow(10.0, -0.02 * level_) * 100);
  // The per-sample sum is 64-bit. Audio rates keep its worst case below 2^63;
  // a degenerate rate (140 Hz near or above Nyquist) could overflow it and would
  // be unstable anyway, so such a design leaves the filter off.
  const Wide worst =
      (magnitude(b0_) + magnitude(b1_) + magnitude(b2_)) * kMaxInput + (magnitude(a1_) + magnitude(a2_)) * kMaxOutput;
  designed_ = worst <= static_cast<Wide>(std::numeric_limits<int64_t>::max());
}

template <typename Sample>
void BassBoostFilter::filterLocked(uint8_t* data, uint32_t frames, uint32_t frameBytes) {
  // Both channels are filtered for stereo; with any other count only the first one is.
  const int filtered = channels_ == 2 ? 2 : 1;
  for (uint32_t f = 0; f < frames; ++f) {
    uint8_t* frame = data + static_cast<size_t>(f) * frameBytes;
    for (int c = 0; c < filtered; ++c) {
      uint8_t* p = frame + c * Sample::kBytes;
      History& h = history_[c];
      const int32_t x0 = Sample::toFilter(p);
      const int64_t sum = b0_ * x0 + b1_ * h.x1 + b2_ * h.x2 - a1_ * h.y1 - a2_ * h.y2;
      // Saturated rather than truncated to 32 bits: the shelf peaks at about
      // 4.2× near 87 Hz, so loud bass at high levels would otherwise wrap.
      const auto y = static_cast<int32_t>(std::clamp<int64_t>(
          sum >> kCoefficientShift, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      // The older samples must move first or they would be overwritten. y is kept before
      // compensation, so the attenuation does not feed back into the filter.
      h.x2 = h.x1;
      h.x1 = x0;
      h.y2 = h.y1;
      h.y1 = y;
      Sample::fromFilter(p, y, compensation_);
    }
  }
}

void BassBoostFilter::process(int32_t bits, uint8_t* data, uint32_t length) {
  CriticalSectionScope scope(lock_);
  if (data == nullptr || level_ == 0 || channels_ == 0 || sampleRate_ == 0 || !designed_) return;
  const auto channels = static_cast<uint32_t>(channels_);
  // The divisions drop a trailing partial frame: 10 bytes of 16-bit stereo give 2 frames and leave
  // 2 bytes as they were. Widths other than 16 and 8 pass unchanged.
  if (bits == 16) {
    filterLocked<Pcm16>(data, length / 2 / channels, 2 * channels);
  } else if (bits == 8) {
    filterLocked<Pcm8>(data, length / channels, channels);
  }
}

}  // namespace cadenzo::audio
