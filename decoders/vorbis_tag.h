// The comments of an Ogg Vorbis file as a TagInfo.
#pragma once

#include <string>

#include "cadenzo/records.h"

struct vorbis_comment;  // Tremor's, <tremor/ivorbiscodec.h>

namespace cadenzo::decoders {

// One link's comments mapped with readComments and fillVorbisTag (so `tag`
// starts from zeros). A null list gives an empty tag.
void vorbisTagFromComments(const vorbis_comment* comments, TagInfo& tag);

// Opens the file with Tremor's test open (so other files are refused
// cheaply), maps the first link's comments and closes it. False for an empty
// path, a missing file, anything but a regular file, or one that is not Ogg
// Vorbis; `tag` is then untouched. Safe on any thread.
bool readVorbisFileTag(const std::string& path, TagInfo& tag);

}  // namespace cadenzo::decoders
