/*
 * Packs the font record into its stored byte form and unpacks it again. Both directions go field
 * by field with explicit shifts, so the result depends neither on the machine's byte order nor on
 * how the compiler lays out the struct. toBytes gets the layout from the order of its appends,
 * while fromBytes uses fixed offsets; a change to one needs the same change in the other.
 */
#include "settings/lyrics_font.h"

namespace cadenzo::settings {
namespace {

// Five 4-byte integers and eight single bytes come first: 5 * 4 + 8 = 28.
constexpr size_t kFaceOffset = 28;

// Lowest byte first; the default height -9 becomes F7 FF FF FF.
void putInt32(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

// Does no bounds check: the caller must guarantee four bytes from offset on. Each byte is widened
// to uint32_t before the shift, so a high top byte never shifts into the sign bit of an int.
int32_t getInt32(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t u = 0;
  for (size_t i = 0; i < 4; ++i) u |= uint32_t{bytes[offset + i]} << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

std::vector<uint8_t> LyricsFont::toBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kLyricsFontBytes);
  for (int32_t v : {height, width, escapement, orientation, weight}) putInt32(out, v);
  for (uint8_t v : {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily})
    out.push_back(v);
  for (char16_t unit : faceName) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

std::optional<LyricsFont> LyricsFont::fromBytes(std::span<const uint8_t> bytes) {
  // This check covers all the fixed indices below; the highest one read is 28 + 2 * 31 + 1 = 91.
  if (bytes.size() != kLyricsFontBytes) return std::nullopt;
  LyricsFont f;
  f.height = getInt32(bytes, 0);
  f.width = getInt32(bytes, 4);
  f.escapement = getInt32(bytes, 8);
  f.orientation = getInt32(bytes, 12);
  f.weight = getInt32(bytes, 16);
  f.italic = bytes[20];
  f.underline = bytes[21];
  f.strikeOut = bytes[22];
  f.charSet = bytes[23];
  f.outPrecision = bytes[24];
  f.clipPrecision = bytes[25];
  f.quality = bytes[26];
  f.pitchAndFamily = bytes[27];
  for (size_t i = 0; i < kLyricsFontFaceUnits; ++i)
    f.faceName[i] = static_cast<char16_t>(bytes[kFaceOffset + 2 * i] | (bytes[kFaceOffset + 2 * i + 1] << 8));
  return f;
}

}  // namespace cadenzo::settings
