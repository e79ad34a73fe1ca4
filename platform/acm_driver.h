// Driver side of the audio compression manager. Only acm.cpp and the drivers
// include this; callers see acm.h.
//
// A codec is a table entry: a check that says whether (and to what PCM
// format) a source format converts, and a factory for the per-stream decoder.
// The manager has already refused zero channels, a zero rate and a block
// alignment of 0 or above kAcmMaxBlockAlign before a codec sees the format.
//
// A decoder converts one whole codec block at a time; the manager cuts the
// source into blocks and keeps output that does not fit the caller's buffer.
// A stream is used by one thread at a time, so decoders keep no locks.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/acm.h"

namespace cadenzo::platform {

// Largest block alignment any stream accepts, in bytes.
constexpr uint32_t kAcmMaxBlockAlign = 4096;

class AcmDriver {
 public:
  virtual ~AcmDriver() = default;

  // Source bytes of one codec block; at least 1, at most kAcmMaxBlockAlign.
  virtual uint32_t blockBytes() const = 0;
  // PCM bytes one block decodes to; at least 1.
  virtual uint32_t outputBytes() const = 0;
  // Decodes one block. `in` holds exactly blockBytes() bytes, any values at
  // all; `out` has room for exactly outputBytes(). Reads and writes nothing
  // else.
  virtual void decode(const uint8_t* in, uint8_t* out) = 0;
  // Forgets state carried from block to block (after a seek).
  virtual void reset() = 0;
};

struct AcmCodec {
  uint16_t formatTag;
  // kAcmOk and the PCM target when this codec converts `source`, otherwise
  // kAcmNotPossible. Validates every parameter that open() sizes anything
  // from, and allocates nothing.
  uint32_t (*suggest)(const WaveFormatEx& source, WaveFormatEx& pcmTarget);
  // The decoder for a source that suggest() accepted. May throw
  // std::bad_alloc.
  std::unique_ptr<AcmDriver> (*open)(const WaveFormatEx& source);
};

// One per driver file.
extern const AcmCodec kAcmPcmCodec;       // acm_pcm.cpp
extern const AcmCodec kAcmMsAdpcmCodec;   // acm_ms_adpcm.cpp
extern const AcmCodec kAcmFloatCodec;     // acm_float.cpp
extern const AcmCodec kAcmAlawCodec;      // acm_g711.cpp
extern const AcmCodec kAcmMulawCodec;     // acm_g711.cpp
extern const AcmCodec kAcmImaAdpcmCodec;  // acm_ima_adpcm.cpp
extern const AcmCodec kAcmGsmCodec;       // acm_gsm.cpp

// Helpers shared by the drivers (acm.cpp).

// Fills `target` with 16-bit PCM of the source's channels and rate.
// kAcmNotPossible when the byte rate does not fit 32 bits.
uint32_t acmPcm16Target(const WaveFormatEx& source, WaveFormatEx& target);
// The codec's extra bytes that are really there: no more than the chunk
// holds and no more than its extra-size field claims.
uint32_t acmExtraBytes(const WaveFormatEx& format);

inline uint16_t acmLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t acmLoadS16(const uint8_t* p) { return static_cast<int16_t>(acmLoad16(p)); }
inline uint32_t acmLoad32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Stores one 16-bit PCM sample, little-endian.
inline void acmStore16(uint8_t* p, int32_t sample) {
  const auto v = static_cast<uint16_t>(sample);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline int32_t acmClamp16(int64_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : static_cast<int32_t>(v)); }

}  // namespace cadenzo::platform
