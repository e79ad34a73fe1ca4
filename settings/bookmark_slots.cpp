/*
 * Keeps bookmark paths in numbered values under one registry key and derives the short name shown
 * for a path.
 */
#include "settings/bookmark_slots.h"

#include "settings/registry_keys.h"

namespace cadenzo::settings {
namespace {

std::string slotValueName(int slot) { return "BookMark" + std::to_string(slot); }

}  // namespace

std::string bookmarkDisplayName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string name = path.substr(slash + 1);
  // Cuts at the first dot: "/music/live.2.mp3" gives "live".
  return name.substr(0, name.find('.'));
}

void loadBookmarks(const platform::RegistryStore& store, BookmarkSlots& slots) {
  // Slots without a stored value end up empty, not with their earlier path.
  for (auto& slot : slots) slot.clear();
  if (!store.keyExists(kBookmarkKey)) return;
  for (int i = 0; i < kBookmarkSlotCount; ++i) {
    if (auto path = store.string(kBookmarkKey, slotValueName(i))) slots[i] = std::move(*path);
  }
}

void saveBookmarks(platform::RegistryStore& store, const BookmarkSlots& slots) {
  // Empty slots are not written, so their old values must go first.
  store.deleteTree(kBookmarkKey);
  store.createKey(kBookmarkKey);
  for (int i = 0; i < kBookmarkSlotCount; ++i) {
    if (!slots[i].empty()) store.setString(kBookmarkKey, slotValueName(i), slots[i]);
  }
}

}  // namespace cadenzo::settings
