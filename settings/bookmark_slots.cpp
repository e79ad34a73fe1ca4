#include "settings/bookmark_slots.h"

#include "settings/registry_keys.h"

namespace cadenzo::settings {
namespace {

std::string slotValueName(int slot) { return "BookMark" + std::to_string(slot); }

}  // namespace

void loadBookmarks(const platform::RegistryStore& store, BookmarkSlots& slots) {
  for (auto& slot : slots) slot.clear();
  if (!store.keyExists(kBookmarkKey)) return;
  for (int i = 0; i < kBookmarkSlotCount; ++i) {
    if (auto path = store.string(kBookmarkKey, slotValueName(i))) slots[i] = std::move(*path);
  }
}

void saveBookmarks(platform::RegistryStore& store, const BookmarkSlots& slots) {
  store.deleteTree(kBookmarkKey);
  store.createKey(kBookmarkKey);
  for (int i = 0; i < kBookmarkSlotCount; ++i) {
    if (!slots[i].empty()) store.setString(kBookmarkKey, slotValueName(i), slots[i]);
  }
}

}  // namespace cadenzo::settings
