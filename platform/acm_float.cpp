// IEEE float driver: 32- or 64-bit samples, full scale ±1.0, to 16-bit PCM
// rounded to nearest (halves upward) and clamped; NaN becomes silence. One
// block is one sample frame.
#include <cmath>
#include <cstring>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

// Turns float frames into 16-bit PCM, one frame per decode() call. suggestFloat() accepts a source
// only when its block alignment equals channels times sample size, and openFloat() passes those
// same values to the decoder, so the block sizes agree. Each sample is rebuilt from little-endian
// bytes and goes through toPcm16().
int32_t toPcm16(double v) {
  // Tested first: NaN fails both range comparisons below and would reach the integer cast, which
  // is undefined for it.
  if (std::isnan(v)) return 0;
  const double scaled = std::floor(v * 32768.0 + 0.5);
  // Clamped while still a double, as casting an out-of-range value is undefined. 1.0 scales to
  // 32768 and gives 32767; infinities end here too.
  if (scaled <= -32768.0) return -32768;
  if (scaled >= 32767.0) return 32767;
  return static_cast<int32_t>(scaled);
}

class FloatDecoder final : public AcmDriver {
 public:
  FloatDecoder(uint32_t channels, uint32_t bytesPerSample) : channels_(channels), bytesPerSample_(bytesPerSample) {}
  uint32_t blockBytes() const override { return channels_ * bytesPerSample_; }
  uint32_t outputBytes() const override { return channels_ * 2; }
  void decode(const uint8_t* in, uint8_t* out) override {
    for (uint32_t i = 0; i < channels_; ++i, in += bytesPerSample_) {
      double v;
      if (bytesPerSample_ == 4) {
        const uint32_t bits = acmLoad32(in);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v = f;
      } else {
        const uint64_t bits = acmLoad32(in) | (uint64_t{acmLoad32(in + 4)} << 32);
        std::memcpy(&v, &bits, sizeof v);
      }
      acmStore16(out + 2 * i, toPcm16(v));
    }
  }
  void reset() override {}

 private:
  uint32_t channels_;        // immutable
  uint32_t bytesPerSample_;  // immutable: 4 or 8
};

uint32_t suggestFloat(const WaveFormatEx& source, WaveFormatEx& target) {
  const uint16_t bits = source.bitsPerSample;
  if (bits != 32 && bits != 64) return kAcmNotPossible;
  // Compared in 32 bits so the product cannot wrap: stereo 32-bit needs 8.
  if (uint32_t{source.blockAlign} != uint32_t{source.channels} * (bits / 8)) return kAcmNotPossible;
  return acmPcm16Target(source, target);
}

std::unique_ptr<AcmDriver> openFloat(const WaveFormatEx& source) {
  return std::make_unique<FloatDecoder>(source.channels, source.bitsPerSample / 8);
}

}  // namespace

const AcmCodec kAcmFloatCodec = {kWaveFormatIeeeFloat, suggestFloat, openFloat};

}  // namespace cadenzo::platform
