// Conversion of libmad's fixed-point synthesis output to interleaved PCM.
#pragma once

#include <mad.h>

#include <cstdint>

namespace cadenzo::decoders {

// The PCM widths the decoder writes. The engine only ever asks for these;
// any other value is written as 16 bits rather than trusted to size a frame.
constexpr int32_t mpegPcmBits(int32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 16; }

// Writes `frames` sample frames of 28-bit fixed-point samples (1.0 is
// 0x10000000) to `out`: rounded to min(bits, 24) bits, clipped to full scale,
// little-endian, left then right. 8 bits are unsigned (silence 128); 32 bits
// hold the 24-bit value in the upper three bytes. `right` is null for one
// channel. Returns the bytes written: frames × channels × bits / 8, with bits
// as mpegPcmBits gives.
uint32_t writeMadSamples(uint8_t* out, const mad_fixed_t* left, const mad_fixed_t* right, uint32_t frames,
                         int32_t bits);

}  // namespace cadenzo::decoders
