// MPEG audio frame headers (MPEG-1, MPEG-2, MPEG-2.5; Layers I to III).
#pragma once

#include <cstdint>

namespace cadenzo::decoders {

struct MpegHeader {
  int32_t mpegVersion = 0;      // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int32_t mpegLayer = 0;        // 1..3
  int32_t channels = 0;         // 1 for single-channel mode, else 2
  int32_t sampleRate = 0;       // Hz
  int32_t bitrate = 0;          // kbit/s
  int32_t frameBytes = 0;       // frame length, padding included
  int32_t samplesPerFrame = 0;  // 384, 576 or 1152

  bool sameStream(const MpegHeader& other) const {
    return mpegVersion == other.mpegVersion && mpegLayer == other.mpegLayer && sampleRate == other.sampleRate;
  }
};

// The four header bytes read big-endian. Free format (bitrate index 0),
// bitrate index 15 and sampling index 3 are never accepted.
bool parseHeader(uint32_t word, MpegHeader& header);
inline uint32_t headerWord(const uint8_t* b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// The shortest and the longest frame a stream of this version, layer and
// sample rate can have (lowest bitrate unpadded, highest padded).
struct MpegFrameBytesRange {
  int32_t shortest = 0;
  int32_t longest = 0;
};
MpegFrameBytesRange frameBytesRange(const MpegHeader& stream);

// Quick test on a header's first three bytes.
bool looksLikeSync(uint8_t b0, uint8_t b1, uint8_t b2);

}  // namespace cadenzo::decoders
