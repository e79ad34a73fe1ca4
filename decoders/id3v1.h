// ID3v1 and ID3v1.1 tags: the last 128 bytes of an MPEG file.
#pragma once

#include <string>

#include "cadenzo/records.h"

namespace cadenzo::decoders {

// Fills `tag` from the file's ID3v1 tag: title, artist, album and comment
// (at most 30 UTF-16 units each, read as "ANSI" text with one code page for
// the four), year, the ID3v1.1 track (0 without one) and the genre name
// (empty above 147). False, with the first 128 bytes of `tag` zeroed and the
// rest untouched, for a missing file, one shorter than 128 bytes, or one not
// ending in a "TAG" block.
// Opens its own reader; safe on any thread.
bool readId3v1(const std::string& path, TagInfo& tag);

}  // namespace cadenzo::decoders
