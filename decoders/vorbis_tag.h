// The comments of an Ogg Vorbis file, by path, as a TagInfo.
#pragma once

#include <string>

#include "engine/map.h"

namespace cadenzo::decoders {

// Opens the file with Tremor (test open first, so other files are refused
// cheaply), maps its comments with readComments and fillVorbisTag, and
// closes it. False for an empty path, a missing file or one that is not Ogg
// Vorbis; `tag` is then untouched. Safe on any thread.
bool readVorbisFileTag(const std::string& path, TagInfo& tag);

}  // namespace cadenzo::decoders
