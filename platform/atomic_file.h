// Replacing a file so that a crash leaves either the old or the new contents.
#pragma once

#include <string>
#include <string_view>

namespace cadenzo::platform {

// Writes a temporary file in the same folder, fsyncs it, renames it over path
// and fsyncs the folder. On any failure the old file is untouched and the
// temporary file is removed; returns false.
bool writeFileAtomically(const std::string& path, std::string_view contents);

// Whole regular file; false when it cannot be read or is not a regular file
// (a folder, FIFO or device).
bool readWholeFile(const std::string& path, std::string& contents);

}  // namespace cadenzo::platform
