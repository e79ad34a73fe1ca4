/*
 * Converts the key map between its in-memory list and numbered registry values, and supplies the
 * two built-in maps. Loading and saving build their value names with the same helper, so the two
 * sides stay in step. List order is kept both ways, which matters because the first of two entries
 * with one key code acts.
 */
#include "settings/key_mapping.h"

#include <string>

#include "commands/command_table.h"
#include "commands/key_codes.h"
#include "settings/registry_keys.h"

namespace cadenzo::settings {
namespace {

// The number is decimal without padding: indexed("KeyCode", 3) gives "KeyCode3". Saved maps are
// found again only under this form.
std::string indexed(const char* name, int index) { return name + std::to_string(index); }

}  // namespace

using namespace commands;

KeyMap defaultKeyMap() { return {{kKeyFlagAlways, kVkAction, kCmdPlayPause}}; }

KeyMap resetKeyMap() {
  return {
      {kKeyFlagAlways, kVkAction, kCmdPlayPause},    {kKeyFlagAlways, kVkLeft, kCmdRewind},
      {kKeyFlagAlways, kVkRight, kCmdFastForward},   {kKeyFlagAlways, digitKey(2), kCmdVolumeUp},
      {kKeyFlagAlways, digitKey(8), kCmdVolumeDown}, {kKeyFlagAlways, digitKey(5), kCmdMarkAB},
      {kKeyFlagAlways, digitKey(4), kCmdPrevious},   {kKeyFlagAlways, digitKey(6), kCmdNext},
  };
}

void loadKeyMap(const platform::RegistryStore& store, KeyMap& map, int32_t& releaseKeyMap) {
  map.clear();
  releaseKeyMap = kDefaultReleaseKeyMap;
  // Only a missing subkey brings the default map. A subkey without usable entries gives an empty
  // map, so a map saved empty stays empty.
  if (!store.keyExists(kKeyMapKey)) {
    map = defaultKeyMap();
    return;
  }
  for (int i = 0; i < kKeyMapReadLimit; ++i) {
    const auto flags = store.dword(kKeyMapKey, indexed("KeyVirt", i));
    const auto code = store.dword(kKeyMapKey, indexed("KeyCode", i));
    const auto command = store.dword(kKeyMapKey, indexed("KeyCmd", i));
    // A gap does not end the loop: with indices 0 and 2 complete and 1 lacking its "KeyCmd1", the
    // map gets two entries, and the next save numbers them 0 and 1.
    if (!flags || !code || !command) continue;
    // A value too wide for its field is as good as missing: cutting it
    // would map some other key or command.
    if (*flags > 0xFF || *code > 0xFFFF || *command > 0xFFFF) continue;
    map.push_back({static_cast<uint8_t>(*flags), static_cast<uint16_t>(*code), static_cast<uint16_t>(*command)});
  }
  if (auto release = store.dword(kKeyMapKey, "ReleaseKeyMap")) releaseKeyMap = static_cast<int32_t>(*release);
}

void saveKeyMap(platform::RegistryStore& store, const KeyMap& map, int32_t releaseKeyMap) {
  // Old entries must go first. If a map shrinks from eight entries to three, the values numbered 3
  // to 7 would otherwise remain and be loaded again.
  store.deleteTree(kKeyMapKey);
  store.createKey(kKeyMapKey);
  for (size_t i = 0; i < map.size(); ++i) {
    const int index = static_cast<int>(i);
    store.setDword(kKeyMapKey, indexed("KeyVirt", index), map[i].flags);
    store.setDword(kKeyMapKey, indexed("KeyCode", index), map[i].keyCode);
    store.setDword(kKeyMapKey, indexed("KeyCmd", index), map[i].command);
  }
  store.setDword(kKeyMapKey, "ReleaseKeyMap", static_cast<uint32_t>(releaseKeyMap));
}

}  // namespace cadenzo::settings
