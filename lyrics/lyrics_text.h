// Turns the bytes of a lyrics file into UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cadenzo::lyrics {

// FF FE starts UTF-16LE (an odd last byte is dropped); EF BB BF starts UTF-8
// (the mark is skipped, whatever codePage says). Anything else is text in
// codePage: 0 is the one "ANSI" conversion, and so is a code page the platform
// does not know, so a hand-edited setting still shows something readable.
// The result is always valid UTF-8.
std::string decodeLyricsBytes(std::string_view bytes, int32_t codePage);

}  // namespace cadenzo::lyrics
