#include "decoders/mpeg_trailing_tags.h"

#include <cstring>

namespace cadenzo::decoders {

using platform::FileReader;

namespace {

constexpr int64_t kId3v1Bytes = 128;
constexpr int64_t kApeFooterBytes = 32;  // the header has the same size
constexpr uint32_t kApeHasHeader = 1u << 31;

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool readAt(FileReader& reader, int64_t position, uint8_t* buffer, uint32_t count) {
  uint32_t got = 0;
  return reader.seek(position, FileReader::kFromBegin) != FileReader::kSeekFailed && reader.read(buffer, count, got) &&
         got == count;
}

// Bytes of the APEv2 (or footer-only APEv1) tag that ends at `end`; 0 when none.
int64_t apeTagBytes(FileReader& reader, int64_t end) {
  uint8_t footer[kApeFooterBytes];
  if (end < kApeFooterBytes || !readAt(reader, end - kApeFooterBytes, footer, sizeof footer) ||
      std::memcmp(footer, "APETAGEX", 8) != 0) {
    return 0;
  }
  // The size counts the items and the footer, not the header.
  const int64_t size = le32(footer + 12);
  if (size < kApeFooterBytes) return 0;
  return size + ((le32(footer + 20) & kApeHasHeader) != 0 ? kApeFooterBytes : 0);
}

}  // namespace

int64_t audioEndBeforeTags(FileReader& reader, int64_t fileSize, int64_t audioStart) {
  int64_t end = fileSize;
  uint8_t id[3];
  if (end - kId3v1Bytes >= audioStart && readAt(reader, end - kId3v1Bytes, id, sizeof id) &&
      std::memcmp(id, "TAG", 3) == 0) {
    end -= kId3v1Bytes;
  }
  const int64_t ape = apeTagBytes(reader, end);
  if (ape > 0 && end - ape >= audioStart) end -= ape;
  return end;
}

}  // namespace cadenzo::decoders
