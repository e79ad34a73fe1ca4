// Case-insensitive text for the playlist: the duplicate test, the order of a
// folder's files and the sort keys. Texts are UTF-8; letters are lower-cased
// code point by code point with the C.UTF-8 locale's tables (ASCII letters
// only where that locale is missing). Bytes that are not valid UTF-8 are kept
// as they are, so such paths compare byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace cadenzo::playlist {

std::string foldCase(std::string_view text);

// Compares foldCase(a) with foldCase(b) byte by byte: <0, 0 or >0.
int compareFolded(std::string_view a, std::string_view b);

}  // namespace cadenzo::playlist
