/*
 * Unpacks a 32-bit frame header into version, layer, rates and sizes by bit fields and table
 * look-ups. parseHeader refuses reserved values before they can index a table; frameBytesRange
 * uses the same tables and length formula for a stream's extremes, and looksLikeSync makes the
 * same refusals from three bytes.
 */
#include "decoders/mpeg_header.h"

namespace cadenzo::decoders {
namespace {

// kbit/s by bitrate index (ISO/IEC 11172-3 and 13818-3); index 0 (free
// format) and 15 are refused before the look-up. MPEG-2.5 shares MPEG-2's rows.
constexpr int32_t kMpeg1Bitrates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
constexpr int32_t kMpeg2Bitrates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Hz by version (1..3) and sampling index.
constexpr int32_t kSampleRates[3][3] = {
    {44100, 48000, 32000},
    {22050, 24000, 16000},
    {11025, 12000, 8000},
};

const int32_t* bitratesOf(int32_t version, int32_t layer) {
  return (version == 1 ? kMpeg1Bitrates : kMpeg2Bitrates)[layer - 1];
}

int32_t frameBytesOf(int32_t version, int32_t layer, int32_t sampleRate, int32_t bitrate, int32_t padding) {
  if (layer == 1) return (12000 * bitrate / sampleRate + padding) * 4;
  if (layer == 2 || version == 1) return 144000 * bitrate / sampleRate + padding;
  return 72000 * bitrate / sampleRate + padding;
}

}  // namespace

bool parseHeader(uint32_t word, MpegHeader& header) {
  const uint32_t layerBits = (word >> 17) & 3;
  const uint32_t bitrateIndex = (word >> 12) & 15;
  const uint32_t rateIndex = (word >> 10) & 3;
  if (word < 0xFFE00000u || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;

  MpegHeader h;
  // Bit 20 clear is MPEG-2.5 whatever bit 19 says (the reserved value included).
  h.mpegVersion = (word & (1u << 20)) == 0 ? 3 : (word & (1u << 19)) != 0 ? 1 : 2;
  // Layer bits run backwards: 3 is Layer I, 1 is Layer III. The word 0xFFFB9000 has layer bits 1,
  // bitrate index 9 and rate index 0: MPEG-1 Layer III, 128 kbit/s, 44100 Hz, 417 bytes.
  h.mpegLayer = 4 - static_cast<int32_t>(layerBits);
  h.channels = ((word >> 6) & 3) == 3 ? 1 : 2;
  h.sampleRate = kSampleRates[h.mpegVersion - 1][rateIndex];
  h.bitrate = bitratesOf(h.mpegVersion, h.mpegLayer)[bitrateIndex];
  if (h.sampleRate == 0 || h.bitrate == 0) return false;

  const int32_t padding = static_cast<int32_t>((word >> 9) & 1);
  h.frameBytes = frameBytesOf(h.mpegVersion, h.mpegLayer, h.sampleRate, h.bitrate, padding);
  h.samplesPerFrame = h.mpegLayer == 1 ? 384 : h.mpegLayer == 2 || h.mpegVersion == 1 ? 1152 : 576;
  // Assigned only on success, so a refused word leaves the caller's header untouched.
  header = h;
  return true;
}

MpegFrameBytesRange frameBytesRange(const MpegHeader& stream) {
  MpegFrameBytesRange range;
  // An unfilled header would index outside the tables or divide by zero; it gets the range 0 to 0
  // instead.
  if (stream.mpegVersion < 1 || stream.mpegVersion > 3 || stream.mpegLayer < 1 || stream.mpegLayer > 3 ||
      stream.sampleRate <= 0) {
    return range;
  }
  const int32_t* bitrates = bitratesOf(stream.mpegVersion, stream.mpegLayer);
  range.shortest = frameBytesOf(stream.mpegVersion, stream.mpegLayer, stream.sampleRate, bitrates[1], 0);
  // MPEG-1 Layer III at 44100 Hz ranges from 104 bytes (32 kbit/s) to 1045 (320 kbit/s, padded).
  range.longest = frameBytesOf(stream.mpegVersion, stream.mpegLayer, stream.sampleRate, bitrates[14], 1);
  return range;
}

bool looksLikeSync(uint8_t b0, uint8_t b1, uint8_t b2) {
  return b0 == 0xFF && b1 >= 0xE0 && (b1 & 6) != 0 && b2 < 0xF0 && (b2 & 0x0C) != 0x0C && b2 > 0x0F;
}

}  // namespace cadenzo::decoders
