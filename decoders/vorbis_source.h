// The C-library file through which Tremor reads a local Ogg Vorbis file.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <string>

namespace cadenzo::decoders {

// Opens a regular file for reading; null for an empty path, a missing or
// unreadable file and anything else (a folder, FIFO or device, which is
// never opened, so the call cannot block).
std::FILE* openVorbisSource(const std::string& path);

// Tremor's callbacks over that FILE*: fread, fseeko with the 64-bit offset,
// fclose, ftello. ov_clear closes the file through them; an open that fails
// leaves it to the caller.
extern const ov_callbacks kVorbisStdioCallbacks;

}  // namespace cadenzo::decoders
