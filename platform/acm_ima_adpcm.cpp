// IMA (DVI) ADPCM driver, 4 bits per sample, mono or stereo. A block starts
// with a 4-byte header per channel (first sample, step index, reserved byte);
// then 4-byte words, channels taking turns, each word holding eight samples
// of its channel, low nibble first. Every block starts afresh from its
// header, so nothing carries over between blocks.
#include <array>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

constexpr std::array<int16_t, 89> kStepSizes = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::array<int8_t, 8> kIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kMaxStepIndex = static_cast<int>(kStepSizes.size()) - 1;

int clampIndex(int index) { return index < 0 ? 0 : (index > kMaxStepIndex ? kMaxStepIndex : index); }

struct ChannelState {
  int32_t sample;
  int index;

  int32_t next(unsigned nibble) {
    const int32_t step = kStepSizes[index];
    int32_t diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    sample = acmClamp16((nibble & 8) ? int64_t{sample} - diff : int64_t{sample} + diff);
    index = clampIndex(index + kIndexSteps[nibble & 7]);
    return sample;
  }
};

class ImaDecoder final : public AcmDriver {
 public:
  ImaDecoder(uint32_t channels, uint32_t blockAlign, uint32_t samplesPerBlock)
      : channels_(channels), blockAlign_(blockAlign), samplesPerBlock_(samplesPerBlock) {}
  uint32_t blockBytes() const override { return blockAlign_; }
  uint32_t outputBytes() const override { return samplesPerBlock_ * channels_ * 2; }

  void decode(const uint8_t* in, uint8_t* out) override {
    std::array<ChannelState, 2> state{};
    for (uint32_t c = 0; c < channels_; ++c) {
      const uint8_t* header = in + 4 * c;
      state[c] = {acmLoadS16(header), clampIndex(header[2])};
      acmStore16(out + 2 * c, state[c].sample);
    }
    const uint32_t dataBytes = blockAlign_ - 4 * channels_;
    const uint8_t* data = in + 4 * channels_;
    for (uint32_t j = 0; j < dataBytes; ++j) {
      const uint32_t word = j / 4;
      const uint32_t c = word % channels_;
      // Frame of this byte's first sample; frame 0 is the header sample.
      const uint32_t frame = 1 + (word / channels_) * 8 + (j % 4) * 2;
      uint8_t* at = out + 2 * (size_t{frame} * channels_ + c);
      acmStore16(at, state[c].next(data[j] & 0x0F));
      acmStore16(at + 2 * channels_, state[c].next(data[j] >> 4));
    }
  }
  void reset() override {}

 private:
  uint32_t channels_;         // immutable: 1 or 2
  uint32_t blockAlign_;       // immutable
  uint32_t samplesPerBlock_;  // immutable
};

// Samples per channel in a block of `blockAlign` bytes, or 0 when the block
// cannot hold whole words for every channel.
uint32_t samplesInBlock(uint32_t channels, uint32_t blockAlign) {
  const uint32_t headerBytes = 4 * channels;
  if (blockAlign < headerBytes) return 0;
  const uint32_t dataBytes = blockAlign - headerBytes;
  if (channels > 1 && dataBytes % (4 * channels) != 0) return 0;
  return dataBytes * 8 / (4 * channels) + 1;
}

uint32_t suggestIma(const WaveFormatEx& source, WaveFormatEx& target) {
  if (source.channels < 1 || source.channels > 2 || source.bitsPerSample != 4) return kAcmNotPossible;
  if (acmExtraBytes(source) < 2) return kAcmNotPossible;
  const uint32_t samples = samplesInBlock(source.channels, source.blockAlign);
  if (samples == 0 || acmLoad16(source.extra.data()) != samples) return kAcmNotPossible;
  return acmPcm16Target(source, target);
}

std::unique_ptr<AcmDriver> openIma(const WaveFormatEx& source) {
  return std::make_unique<ImaDecoder>(source.channels, source.blockAlign,
                                      samplesInBlock(source.channels, source.blockAlign));
}

}  // namespace

const AcmCodec kAcmImaAdpcmCodec = {kWaveFormatImaAdpcm, suggestIma, openIma};

}  // namespace cadenzo::platform
