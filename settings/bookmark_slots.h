// The eight bookmark slots and their registry form: one string value
// "BookMark<slot>" per filled slot under the "Bookmark" subkey.
#pragma once

#include <array>
#include <string>

#include "platform/registry.h"

namespace cadenzo::settings {

inline constexpr int kBookmarkSlotCount = 8;

// Slot i holds a UTF-8 path of any length; empty means the slot is free.
using BookmarkSlots = std::array<std::string, kBookmarkSlotCount>;

// What the "BookMark" menu shows for path: the name after the last "/" up to
// its first dot; empty for a path without a "/".
std::string bookmarkDisplayName(const std::string& path);

// Empties every slot, then fills those whose value is a non-empty string.
// A missing subkey leaves all slots empty.
void loadBookmarks(const platform::RegistryStore& store, BookmarkSlots& slots);
// Replaces the subkey with one value per filled slot, so values of slots
// emptied since the last save disappear. Changes the store only; the caller
// writes the file.
void saveBookmarks(platform::RegistryStore& store, const BookmarkSlots& slots);

}  // namespace cadenzo::settings
