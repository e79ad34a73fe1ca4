/*
 * Converts libmad's fixed-point samples to interleaved little-endian PCM. writeMadSamples picks
 * the width once, and the templates then round, clip and store each sample without testing it
 * again.
 */
#include "decoders/mpeg_pcm.h"

#include <algorithm>

namespace cadenzo::decoders {
namespace {

template <int Bits>
inline int32_t quantize(mad_fixed_t sample) {
  // 32-bit output carries 24 significant bits; store shifts them up and leaves the lowest byte
  // zero.
  constexpr int kKept = Bits < 24 ? Bits : 24;
  // 64 bits so that rounding a sample near the top of libmad's range cannot overflow.
  int64_t s = int64_t{sample} + (int64_t{1} << (MAD_F_FRACBITS - kKept));
  s = std::clamp<int64_t>(s, -MAD_F_ONE, MAD_F_ONE - 1);
  // For 16 bits, 4096 was added as half a step and the shift is 13, so the clipped extremes come
  // out as 32767 and -32768.
  return static_cast<int32_t>(s >> (MAD_F_FRACBITS + 1 - kKept));
}

template <int Bits>
inline uint8_t* store(uint8_t* out, int32_t v) {
  // 8-bit PCM is unsigned with silence at 128; the wider formats are signed.
  if constexpr (Bits == 8) {
    *out++ = static_cast<uint8_t>(v + 128);
  } else {
    const uint32_t u = static_cast<uint32_t>(v) << (Bits == 32 ? 8 : 0);
    for (int i = 0; i < Bits / 8; ++i) *out++ = static_cast<uint8_t>(u >> (8 * i));
  }
  return out;
}

template <int Bits>
uint32_t writeAs(uint8_t* out, const mad_fixed_t* left, const mad_fixed_t* right, uint32_t frames) {
  uint8_t* p = out;
  if (right == nullptr) {
    for (uint32_t i = 0; i < frames; ++i) p = store<Bits>(p, quantize<Bits>(left[i]));
  } else {
    for (uint32_t i = 0; i < frames; ++i) {
      p = store<Bits>(p, quantize<Bits>(left[i]));
      p = store<Bits>(p, quantize<Bits>(right[i]));
    }
  }
  return static_cast<uint32_t>(p - out);
}

}  // namespace

uint32_t writeMadSamples(uint8_t* out, const mad_fixed_t* left, const mad_fixed_t* right, uint32_t frames,
                         int32_t bits) {
  switch (mpegPcmBits(bits)) {
    case 8: return writeAs<8>(out, left, right, frames);
    case 24: return writeAs<24>(out, left, right, frames);
    case 32: return writeAs<32>(out, left, right, frames);
    default: return writeAs<16>(out, left, right, frames);
  }
}

}  // namespace cadenzo::decoders
