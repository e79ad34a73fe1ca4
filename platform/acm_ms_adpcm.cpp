// Microsoft ADPCM driver, 4 bits per sample, mono or stereo. The format's
// extra bytes carry the samples per block and the coefficient pairs; a block
// starts with, per channel, the coefficient index, the initial step (delta)
// and the two newest samples, then signed nibbles, high nibble first,
// channels taking turns. Every block starts afresh from its header.
#include <array>
#include <cstring>
#include <vector>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

constexpr std::array<int32_t, 16> kAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kMinDelta = 16;
// Keeps the step's growth on hostile data inside 32 bits; far above any step
// that still changes a 16-bit sample.
constexpr int32_t kMaxDelta = 0x7FFFFFFF / 768;
constexpr uint32_t kMinCoefficients = 7;
constexpr uint32_t kMaxCoefficients = 256;

struct Coefficients {
  int32_t first;   // weight of the newest sample, in 1/256
  int32_t second;  // weight of the one before
};

struct ChannelState {
  Coefficients coef;
  int32_t delta;
  int32_t newest;
  int32_t older;

  int32_t next(unsigned nibble) {
    const int64_t prediction = (int64_t{newest} * coef.first + int64_t{older} * coef.second) >> 8;
    const int32_t signedNibble = nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
    older = newest;
    newest = acmClamp16(prediction + int64_t{signedNibble} * delta);
    delta = static_cast<int32_t>((int64_t{kAdaptation[nibble]} * delta) >> 8);
    delta = delta < kMinDelta ? kMinDelta : (delta > kMaxDelta ? kMaxDelta : delta);
    return newest;
  }
};

class MsAdpcmDecoder final : public AcmDriver {
 public:
  MsAdpcmDecoder(uint32_t channels, uint32_t blockAlign, uint32_t samplesPerBlock, std::vector<Coefficients> coefs)
      : channels_(channels), blockAlign_(blockAlign), samplesPerBlock_(samplesPerBlock), coefs_(std::move(coefs)) {}
  uint32_t blockBytes() const override { return blockAlign_; }
  uint32_t outputBytes() const override { return samplesPerBlock_ * channels_ * 2; }

  void decode(const uint8_t* in, uint8_t* out) override {
    const uint32_t c = channels_;
    std::array<ChannelState, 2> state{};
    for (uint32_t i = 0; i < c; ++i) {
      const uint8_t index = in[i];
      if (index >= coefs_.size()) {
        // No such predictor: the block is corrupt, so it plays as silence.
        std::memset(out, 0, outputBytes());
        return;
      }
      state[i] = {coefs_[index], acmLoadS16(in + c + 2 * i), acmLoadS16(in + 3 * c + 2 * i),
                  acmLoadS16(in + 5 * c + 2 * i)};
      acmStore16(out + 2 * i, state[i].older);
      acmStore16(out + 2 * (c + i), state[i].newest);
    }
    const uint8_t* data = in + 7 * c;
    uint8_t* at = out + 4 * c;
    const uint32_t nibbles = (samplesPerBlock_ - 2) * c;
    for (uint32_t n = 0; n < nibbles; ++n) {
      const unsigned nibble = (n % 2 == 0) ? data[n / 2] >> 4 : data[n / 2] & 0x0F;
      acmStore16(at + 2 * n, state[n % c].next(nibble));
    }
  }
  void reset() override {}

 private:
  uint32_t channels_;                // immutable: 1 or 2
  uint32_t blockAlign_;              // immutable
  uint32_t samplesPerBlock_;         // immutable
  std::vector<Coefficients> coefs_;  // immutable: 7..256 pairs
};

uint32_t suggestMsAdpcm(const WaveFormatEx& source, WaveFormatEx& target) {
  const uint32_t c = source.channels;
  if (c < 1 || c > 2 || source.bitsPerSample != 4 || source.blockAlign < 7 * c) return kAcmNotPossible;
  const uint32_t extraBytes = acmExtraBytes(source);
  if (extraBytes < 4) return kAcmNotPossible;
  const uint32_t samplesPerBlock = acmLoad16(source.extra.data());
  const uint32_t count = acmLoad16(source.extra.data() + 2);
  if (count < kMinCoefficients || count > kMaxCoefficients || extraBytes < 4 + 4 * count) return kAcmNotPossible;
  if (samplesPerBlock != (source.blockAlign - 7 * c) * 2 / c + 2) return kAcmNotPossible;
  return acmPcm16Target(source, target);
}

std::unique_ptr<AcmDriver> openMsAdpcm(const WaveFormatEx& source) {
  const uint8_t* extra = source.extra.data();
  const uint32_t count = acmLoad16(extra + 2);
  std::vector<Coefficients> coefs(count);
  for (uint32_t i = 0; i < count; ++i) coefs[i] = {acmLoadS16(extra + 4 + 4 * i), acmLoadS16(extra + 6 + 4 * i)};
  return std::make_unique<MsAdpcmDecoder>(source.channels, source.blockAlign, acmLoad16(extra), std::move(coefs));
}

}  // namespace

const AcmCodec kAcmMsAdpcmCodec = {kWaveFormatMsAdpcm, suggestMsAdpcm, openMsAdpcm};

}  // namespace cadenzo::platform
