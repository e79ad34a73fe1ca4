// Where the player's settings live in the registry store.
#pragma once

namespace cadenzo::settings {

inline constexpr const char* kMainKey = "Software\\Brightfern\\Cadenzo\\MP3";
inline constexpr const char* kBookmarkKey = "Software\\Brightfern\\Cadenzo\\MP3\\Bookmark";
inline constexpr const char* kKeyMapKey = "Software\\Brightfern\\Cadenzo\\MP3\\Key";

}  // namespace cadenzo::settings
