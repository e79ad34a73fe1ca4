// Replacing a file so that a crash leaves either the old or the new contents.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace cadenzo::platform {

// Writes a temporary file in the same folder, fsyncs it, renames it over path
// and fsyncs the folder. On any failure the old file is untouched and the
// temporary file is removed; returns false.
bool writeFileAtomically(const std::string& path, std::string_view contents);

// Whether a file name has the form of writeFileAtomically's temporary files:
// "." + the target's name (cut to 64 bytes) + "." + 8 ASCII letters or
// digits + ".tmp".
bool isAtomicTempName(std::string_view name);

// Removes from one folder (not below it) what saves interrupted by a crash
// left behind: regular files (not links, not folders) with such a name,
// last modified more than maxAge ago, so that a save still running is not
// cut short. Returns how many were removed.
int removeStaleTempFiles(const std::string& folder, std::chrono::seconds maxAge);

// Whole regular file; false when it cannot be read or is not a regular file
// (a folder, FIFO or device).
bool readWholeFile(const std::string& path, std::string& contents);

}  // namespace cadenzo::platform
