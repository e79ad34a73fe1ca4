#include "decoders/wave_parser.h"

#include <cstring>
#include <memory>
#include <vector>

namespace cadenzo::decoders {

using platform::FileReader;
using platform::WaveFormatEx;

namespace {

constexpr uint32_t kDataId = 'd' | ('a' << 8) | ('t' << 16) | (static_cast<uint32_t>('a') << 24);
// Read-ahead of the byte-wise "data" search.
constexpr uint32_t kSearchPieceBytes = 4096;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool sameId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool readExactly(FileReader& reader, void* buffer, uint32_t count) {
  uint32_t got = 0;
  return reader.read(buffer, count, got) && got == count;
}

bool validPcmBits(uint16_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

int64_t position(FileReader& reader) { return reader.seek(0, FileReader::kFromCurrent); }

// WAVE_FORMAT_EXTENSIBLE (0xFFFE), which current tools write for 24-bit and
// multichannel files, names its real format in a sub-format GUID whose first
// two bytes are the classic tag. PCM and IEEE float are played as those tags.
void unwrapExtensible(WaveFormatEx& format) {
  static constexpr uint16_t kExtensible = 0xFFFE;
  static constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  if (format.formatTag != kExtensible || format.extra.size() < 22) return;
  const uint8_t* guid = format.extra.data() + 6;  // after valid bits (2) and channel mask (4)
  if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) return;
  const uint16_t tag = static_cast<uint16_t>(guid[0] | guid[1] << 8);
  if (tag == platform::kWaveFormatPcm || tag == platform::kWaveFormatIeeeFloat) format.formatTag = tag;
}

// A "fmt " body of `size` bytes at the reader's position. The size is checked
// against the cap and the rest of the file before the body is allocated.
bool readFormatBody(FileReader& reader, uint32_t size, WaveFormatEx& format) {
  if (size < 16 || size > kWaveMaxFormatBytes) return false;
  const int64_t here = position(reader);
  const int64_t fileSize = reader.size();
  if (here == FileReader::kSeekFailed || fileSize < here || size > fileSize - here) return false;
  std::vector<uint8_t> body(size);
  if (!readExactly(reader, body.data(), size)) return false;
  if (!WaveFormatEx::parse(body.data(), size, format)) return false;
  unwrapExtensible(format);
  return true;
}

// Slides a four-byte window (oldest byte lowest) through the file until it
// holds "data" and leaves the reader just past it; false at end of file. The
// file is read in pieces, so a large file without the identifier costs one
// read per piece instead of one per byte.
bool findDataId(FileReader& reader, uint32_t window) {
  if (window == kDataId) return true;
  uint8_t piece[kSearchPieceBytes];
  for (;;) {
    const int64_t start = position(reader);
    uint32_t got = 0;
    if (start == FileReader::kSeekFailed || !reader.read(piece, sizeof piece, got) || got == 0) return false;
    for (uint32_t i = 0; i < got; ++i) {
      window = (window >> 8) | (static_cast<uint32_t>(piece[i]) << 24);
      if (window == kDataId) return reader.seek(start + i + 1, FileReader::kFromBegin) != FileReader::kSeekFailed;
    }
  }
}

// From the start of the file: "RIFF", size, "WAVE", then the chunks up to
// "fmt ", whose body is read into `format`. Chunks before it are skipped by
// exactly their size (no pad byte after an odd size), and never beyond the
// end of the file.
bool readFormatChunk(FileReader& reader, WaveFormatEx& format) {
  const int64_t fileSize = reader.size();
  uint8_t head[12];
  if (fileSize < 0 || reader.seek(0, FileReader::kFromBegin) != 0 || !readExactly(reader, head, sizeof head))
    return false;
  if (!sameId(head, "RIFF") || !sameId(head + 8, "WAVE")) return false;
  uint8_t chunk[8];
  for (;;) {
    if (!readExactly(reader, chunk, sizeof chunk)) return false;
    if (sameId(chunk, "fmt ")) break;
    const int64_t here = position(reader);
    const uint32_t size = le32(chunk + 4);
    if (here == FileReader::kSeekFailed || size > fileSize - here) return false;
    if (reader.seek(size, FileReader::kFromCurrent) == FileReader::kSeekFailed) return false;
  }
  return readFormatBody(reader, le32(chunk + 4), format);
}

// PCM frames one codec block decodes to, as the codec itself sizes it; 0 when
// no stream opens for the format.
uint32_t framesPerCodecBlock(const WaveFormatEx& source, const WaveFormatEx& pcm) {
  std::unique_ptr<platform::AcmStream> stream;
  uint32_t blockPcmBytes = 0;
  if (platform::AcmStream::open(stream, source, pcm) != platform::kAcmOk || !stream ||
      stream->size(source.blockAlign, blockPcmBytes, platform::kAcmSizeSource) != platform::kAcmOk)
    return 0;
  return blockPcmBytes / (pcm.bitsPerSample / 8u * pcm.channels);
}

}  // namespace

bool suggestPcmTarget(const WaveFormatEx& source, WaveFormatEx& pcmTarget) {
  if (source.channels == 0 || source.blockAlign == 0 || source.blockAlign > kWaveMaxBlockAlign ||
      source.samplesPerSec > kWaveMaxSampleRate)
    return false;
  const bool pcm = source.formatTag == platform::kWaveFormatPcm;
  if (pcm && (!validPcmBits(source.bitsPerSample) || source.samplesPerSec == 0)) return false;
  WaveFormatEx target;
  target.formatTag = platform::kWaveFormatPcm;
  if (platform::acmFormatSuggest(source, target) != platform::kAcmOk) return false;
  if (pcm) {
    target = source.fixedFields();
    target.extraSize = source.extraSize;
  }
  // The decoder divides by the target's frame size and the engine opens the
  // device with it.
  if (target.channels == 0 || target.samplesPerSec == 0 || !validPcmBits(target.bitsPerSample)) return false;
  pcmTarget = target;
  return true;
}

bool isWaveFile(FileReader& reader) {
  WaveFormatEx format;
  WaveFormatEx target;
  return readFormatChunk(reader, format) && suggestPcmTarget(format, target);
}

bool parseWave(FileReader& reader, WaveLayout& layout) {
  layout = WaveLayout{};
  const int64_t fileSize = reader.size();
  WaveFormatEx& source = layout.sourceFormat;
  if (!readFormatChunk(reader, source) || !suggestPcmTarget(source, layout.pcmFormat)) return false;
  if (!layout.isPcm()) {
    layout.framesPerCodecBlock = framesPerCodecBlock(source, layout.pcmFormat);
    if (layout.framesPerCodecBlock == 0) return false;
  }

  uint8_t id[4];
  if (!readExactly(reader, id, sizeof id)) return false;
  bool hasFact = false;
  uint32_t factSamples = 0;
  if (sameId(id, "fact")) {
    uint8_t fact[8];
    if (!readExactly(reader, fact, sizeof fact) || le32(fact) != 4) return false;
    hasFact = true;
    factSamples = le32(fact + 4);
    if (!readExactly(reader, id, sizeof id)) return false;
  }

  // A "data" chunk of size 0 is passed over for a later one.
  uint32_t window = le32(id);
  uint32_t dataSize = 0;
  for (;;) {
    uint8_t size[4];
    if (!findDataId(reader, window) || !readExactly(reader, size, sizeof size)) return false;
    dataSize = le32(size);
    if (dataSize != 0) break;
    window = 0;
  }

  const int64_t start = position(reader);
  if (start == FileReader::kSeekFailed || start > fileSize) return false;
  layout.dataStart = start;
  layout.dataLength =
      static_cast<int64_t>(dataSize) > fileSize - start ? static_cast<uint32_t>(fileSize - start) : dataSize;

  if (layout.isPcm()) {
    layout.totalSamples = layout.dataLength / (source.bitsPerSample / 8u * source.channels);
  } else if (hasFact) {
    layout.totalSamples = factSamples;
  } else {
    layout.totalSamples = uint64_t{layout.dataLength / source.blockAlign} * layout.framesPerCodecBlock;
  }
  return true;
}

}  // namespace cadenzo::decoders
