// The ID3v1 genre names, with Winamp's extension of the list to 148 entries.
// The index is the genre byte of the tag.
#pragma once

#include <cstddef>
#include <string_view>

namespace cadenzo::decoders {

constexpr size_t kGenreCount = 148;

// The name of genre `index` (static storage); an empty view from kGenreCount on.
std::u16string_view genreName(size_t index);

}  // namespace cadenzo::decoders
