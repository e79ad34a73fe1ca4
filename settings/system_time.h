// The "StartPlayTimer" registry value: a 16-byte system time record, eight
// little-endian 16-bit fields, of which only hour, minute and second count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cadenzo::settings {

inline constexpr size_t kSystemTimeBytes = 16;

struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  std::vector<uint8_t> toBytes() const;
  // nullopt unless exactly kSystemTimeBytes long with a time of day that
  // exists (hour < 24, minute < 60, second < 60); the date fields are not
  // checked because nothing reads them.
  static std::optional<SystemTime> fromBytes(std::span<const uint8_t> bytes);

  bool operator==(const SystemTime&) const = default;
};

}  // namespace cadenzo::settings
