/*
 * Converts a time record to and from its stored bytes, low byte first. The two directions differ
 * in strictness: toBytes writes the fields unchecked, so an hour of 24 is written but refused by
 * fromBytes.
 */
#include "settings/system_time.h"

namespace cadenzo::settings {

std::vector<uint8_t> SystemTime::toBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kSystemTimeBytes);
  for (uint16_t v : {year, month, dayOfWeek, day, hour, minute, second, milliseconds}) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

std::optional<SystemTime> SystemTime::fromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSystemTimeBytes) return std::nullopt;
  uint16_t f[8];
  // Bytes E8 07 give 0x07E8, which is 2024.
  for (size_t i = 0; i < 8; ++i) f[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  SystemTime t{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
  if (t.hour >= 24 || t.minute >= 60 || t.second >= 60) return std::nullopt;
  return t;
}

}  // namespace cadenzo::settings
