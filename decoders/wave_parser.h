// The RIFF WAVE chunk walk: where the sample data lies and which PCM it
// decodes to. Pure functions over a FileReader, shared by the content test,
// the decoder's open and the fuzz target.
#pragma once

#include <cstdint>

#include "platform/acm.h"
#include "platform/file_reader.h"

namespace cadenzo::decoders {

// Largest codec block the decoder reads in one piece, in bytes.
constexpr uint32_t kWaveMaxBlockAlign = 4096;
// Highest sample rate accepted, in Hz; the fastest rate devices and codecs
// offer. A larger value is a broken header, refused before it reaches them.
constexpr uint32_t kWaveMaxSampleRate = 768000;
// Largest "fmt " body accepted: the 18-byte record plus the most extra bytes
// its 16-bit extra-size field can announce. Larger claims are refused before
// anything is allocated.
constexpr uint32_t kWaveMaxFormatBytes = 18 + 0xFFFF;

struct WaveLayout {
  platform::WaveFormatEx sourceFormat;  // the "fmt " chunk as read
  platform::WaveFormatEx pcmFormat;     // what the data decodes to (no extra bytes)
  int64_t dataStart = 0;                // file offset of the first sample byte
  uint32_t dataLength = 0;              // bytes of sample data, cut to the file
  uint32_t framesPerCodecBlock = 0;     // compressed: PCM frames one block of blockAlign bytes decodes to
  // Frames: for compressed data the "fact" count, else the whole codec blocks
  // of the data (the codec leaves an incomplete last block unused).
  uint64_t totalSamples = 0;

  bool isPcm() const { return sourceFormat.formatTag == platform::kWaveFormatPcm; }
};

// The PCM target for a format record, or false when it cannot be played:
// zero channels, a block alignment of 0 or above kWaveMaxBlockAlign, a rate
// above kWaveMaxSampleRate, PCM that is not 8, 16, 24 or 32 bits or has no
// rate, or a format ACM has no driver for. For PCM the target is the
// source's own 18-byte record.
bool suggestPcmTarget(const platform::WaveFormatEx& source, platform::WaveFormatEx& pcmTarget);

// Content test: "RIFF", size, "WAVE", and the "fmt " chunk, found by the
// same walk as parseWave's, holds a format with a PCM target. Moves the
// reader.
bool isWaveFile(platform::FileReader& reader);

// Walks the chunks from the start of the file: "fmt " (any chunks before it
// are skipped by their sizes), an optional "fact" directly after it, then a
// byte-wise search for a "data" chunk of non-zero size. On success the reader
// stands at dataStart. Never reads or allocates more than the file holds.
bool parseWave(platform::FileReader& reader, WaveLayout& layout);

}  // namespace cadenzo::decoders
