// Shared body of the compression manager fuzz targets: each target derives a
// format for its driver from the first input bytes, and this converts the
// rest through the stream in pieces of varying size, into destinations from
// one byte to more than the whole output, with an occasional reset. Every
// buffer handed to the stream is a heap block of exactly its length, so the
// sanitizer sees any access past it. Broken stream contracts trap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/acm.h"

namespace cadenzo::fuzz {

constexpr size_t kMaxInputBytes = 64 * 1024;

// Reads the input front to back; past the end it yields zeros.
class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
  uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
  std::vector<uint8_t> take(size_t n) {
    n = std::min(n, size_ - pos_);
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
  }
  const uint8_t* rest() const { return data_ + pos_; }
  size_t restSize() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

inline void check(bool holds) {
  if (!holds) __builtin_trap();
}

// A whole "fmt " body taken from the input, for the formats no builder makes.
inline platform::WaveFormatEx rawFormat(FuzzBytes& in, uint16_t formatTag) {
  const uint8_t length = in.u8();
  std::vector<uint8_t> body = in.take(length);
  platform::WaveFormatEx format;
  if (!platform::WaveFormatEx::parse(body.data(), static_cast<uint32_t>(body.size()), format)) {
    body.resize(16, 0);
    platform::WaveFormatEx::parse(body.data(), 16, format);
  }
  format.formatTag = formatTag;
  return format;
}

// One convert; returns the source bytes used and sets `produced`.
inline uint32_t convertOnce(platform::AcmStream& stream, const uint8_t* source, uint32_t sourceLength,
                            uint32_t destinationLength, uint32_t blockAlign, uint32_t& produced) {
  auto sourceCopy = std::make_unique<uint8_t[]>(sourceLength);
  std::copy(source, source + sourceLength, sourceCopy.get());
  auto destination = std::make_unique<uint8_t[]>(destinationLength);
  platform::AcmStreamHeader header;
  header.source = sourceLength > 0 ? sourceCopy.get() : nullptr;
  header.sourceLength = sourceLength;
  header.destination = destinationLength > 0 ? destination.get() : nullptr;
  header.destinationLength = destinationLength;
  check(stream.prepareHeader(header) == platform::kAcmOk);
  check(stream.convert(header) == platform::kAcmOk);
  check(header.sourceLengthUsed <= sourceLength && header.sourceLengthUsed % blockAlign == 0);
  check(sourceLength - header.sourceLengthUsed < blockAlign);
  check(header.destinationLengthUsed <= destinationLength);
  check(stream.unprepareHeader(header) == platform::kAcmOk);
  produced = header.destinationLengthUsed;
  return header.sourceLengthUsed;
}

// Suggests and opens `format`, then converts the rest of the input.
inline void runStream(const platform::WaveFormatEx& format, FuzzBytes& in) {
  platform::WaveFormatEx target;
  const uint32_t suggested = platform::acmFormatSuggest(format, target);
  std::unique_ptr<platform::AcmStream> stream;
  if (suggested != platform::kAcmOk) {
    // Refused formats must also be refused by open, whatever the target.
    platform::WaveFormatEx pcm = format;
    pcm.formatTag = platform::kWaveFormatPcm;
    pcm.extraSize = 0;
    pcm.extra.clear();
    check(platform::AcmStream::open(stream, format, pcm) != platform::kAcmOk && !stream);
    return;
  }
  check(target.formatTag == platform::kWaveFormatPcm && target.channels == format.channels);
  check(platform::AcmStream::open(stream, format, target) == platform::kAcmOk && stream);

  const uint32_t blockAlign = format.blockAlign;
  uint32_t blockOutput = 0;
  check(stream->size(blockAlign, blockOutput, platform::kAcmSizeSource) == platform::kAcmOk && blockOutput > 0);

  const uint8_t pattern = in.u8();
  const uint8_t* data = in.rest();
  const size_t size = in.restSize();
  size_t pos = 0;
  for (unsigned step = 0; pos < size && step < 4096; ++step) {
    uint32_t destination = 0;
    switch ((pattern >> (2 * (step % 4))) & 3) {
      case 0: destination = 1 + step % 61; break;  // far less than a block
      case 1: destination = blockOutput - 1; break;
      case 2: destination = 1 << 16; break;
      default:
        check(stream->size(4608, destination, platform::kAcmSizeDestination) == platform::kAcmOk);
        check(destination > 0 && destination % blockAlign == 0);
        destination = 4608;
        break;
    }
    uint32_t wanted = 0;
    check(stream->size(destination, wanted, platform::kAcmSizeDestination) == platform::kAcmOk);
    const size_t n = std::min<size_t>({size - pos, (step % 3 == 2) ? size_t{wanted} + 1 : size_t{wanted}, 4096});
    uint32_t produced = 0;
    const uint32_t used = convertOnce(*stream, data + pos, static_cast<uint32_t>(n), destination, blockAlign, produced);
    pos += used > 0 ? used : n;
    if (pattern % 7 == step % 7) check(stream->reset() == platform::kAcmOk);
  }
  // Kept output drains, and no source is needed for it.
  uint32_t produced = 1;
  for (int i = 0; i < 64 && produced > 0; ++i) {
    check(convertOnce(*stream, nullptr, 0, 1 << 16, blockAlign, produced) == 0);
  }
  check(produced == 0);
}

// One input for one driver: the first byte `mode` chooses, with its top bit
// set, a whole "fmt " body from the input with the tag tagFor(mode);
// otherwise build(mode, in, format) fills a well-formed format whose tag is
// already set. The rest of the input is the sample data.
template <typename TagFor, typename Build>
int fuzzDriver(const uint8_t* data, size_t size, TagFor tagFor, Build build) {
  if (size > kMaxInputBytes) return 0;
  FuzzBytes in(data, size);
  const uint8_t mode = in.u8();
  platform::WaveFormatEx format;
  if (mode & 0x80) {
    format = rawFormat(in, tagFor(mode));
  } else {
    format.formatTag = tagFor(mode);
    build(mode, in, format);
  }
  runStream(format, in);
  return 0;
}

}  // namespace cadenzo::fuzz
