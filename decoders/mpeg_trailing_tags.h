// Tags after the audio of an MPEG file: an ID3v1 tag in the last 128 bytes
// and an APEv2 tag (with or without its header) before it or at the end.
#pragma once

#include <cstdint>

#include "platform/file_reader.h"

namespace cadenzo::decoders {

// Where the audio that starts at audioStart ends: fileSize less the trailing
// tags found. A tag that would reach before audioStart is not one. Moves the
// reader; the caller holds its lock.
int64_t audioEndBeforeTags(platform::FileReader& reader, int64_t fileSize, int64_t audioStart);

}  // namespace cadenzo::decoders
