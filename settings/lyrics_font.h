// The "LyricsFont" registry value: a wide-character logical font record whose
// 92-byte little-endian layout is fixed by the stored value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cadenzo::settings {

inline constexpr size_t kLyricsFontBytes = 92;
inline constexpr size_t kLyricsFontFaceUnits = 32;  // UTF-16 units, zero-terminated when shorter
inline constexpr uint8_t kFontDefaultCharset = 1;
inline constexpr uint8_t kFontFamilySwiss = 0x20;

// Byte offsets: five 32-bit integers at 0..19, eight bytes at 20..27, the
// UTF-16 face name at 28..91 (not necessarily terminated in a stored record).
// No padding, so every byte of a stored record maps to a field and a record
// is written back exactly as it was read.
struct LyricsFont {
  int32_t height = -9;  // logical units; negative: character height
  int32_t width = 0;
  int32_t escapement = 0;   // tenths of a degree
  int32_t orientation = 0;  // tenths of a degree
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = kFontDefaultCharset;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = kFontFamilySwiss;
  std::array<char16_t, kLyricsFontFaceUnits> faceName = {u'S', u'y', u's', u't', u'e', u'm'};

  std::vector<uint8_t> toBytes() const;
  // nullopt unless exactly kLyricsFontBytes long.
  static std::optional<LyricsFont> fromBytes(std::span<const uint8_t> bytes);

  bool operator==(const LyricsFont&) const = default;
};

}  // namespace cadenzo::settings
