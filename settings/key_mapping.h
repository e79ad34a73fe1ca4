// The key map: which phone key sends which command, and its registry form
// under the "Key" subkey ("KeyVirt<i>", "KeyCode<i>", "KeyCmd<i>" and
// "ReleaseKeyMap").
#pragma once

#include <cstdint>
#include <vector>

#include "platform/registry.h"

namespace cadenzo::settings {

// Modifier flags of a mapping; kKeyFlagAlways is set in every entry.
enum : uint8_t {
  kKeyFlagAlways = 0x01,
  kKeyFlagShift = 0x04,
  kKeyFlagControl = 0x08,
  kKeyFlagAlt = 0x10,
  kKeyFlagWindows = 0x20,
};

struct KeyMapping {
  uint8_t flags = kKeyFlagAlways;
  uint16_t keyCode = 0;  // Windows virtual-key code of the phone key
  uint16_t command = 0;  // command identifier posted when the key is pressed

  bool operator==(const KeyMapping&) const = default;
};

// Ordered; when two entries share a key code the first one acts.
using KeyMap = std::vector<KeyMapping>;

// Indices 0..kKeyMapReadLimit-1 are read from the registry.
inline constexpr int kKeyMapReadLimit = 99;
inline constexpr int32_t kDefaultReleaseKeyMap = 1;

// The map without a "Key" subkey: Action -> Play/Pause.
KeyMap defaultKeyMap();
// The eight-entry map of the "Mapping" dialog's "Reset".
KeyMap resetKeyMap();

// Without the subkey: the default map and ReleaseKeyMap 1. Otherwise every
// index whose three values are present DWORDs that fit their fields, in index
// order (others are skipped and reading goes on), and "ReleaseKeyMap"
// (missing: 1).
void loadKeyMap(const platform::RegistryStore& store, KeyMap& map, int32_t& releaseKeyMap);
// Replaces the subkey with the entries numbered from 0 in list order, then
// "ReleaseKeyMap". Changes the store only; the caller writes the file.
void saveKeyMap(platform::RegistryStore& store, const KeyMap& map, int32_t releaseKeyMap);

}  // namespace cadenzo::settings
