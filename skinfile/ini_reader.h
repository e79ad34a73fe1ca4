// The one reader of INI-style text files (skins, PLS playlists, effect
// presets): exact, case-sensitive section and key names, only the first
// section of a name is searched, no trimming around "=".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadenzo::skinfile {

// A file's text, read once and converted from the legacy "ANSI" code page to
// UTF-8 (the charset is chosen for the whole text, so multi-byte code pages
// whose trail bytes look like "[" or "=" are decoded before lines are split).
class IniFile {
 public:
  IniFile() = default;
  // Text that is already in memory, as raw file bytes.
  static IniFile fromBytes(std::string_view bytes);

  // False, leaving the file closed and empty, when path cannot be read.
  bool open(const std::string& path);
  bool isOpen() const { return open_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;  // UTF-8
  bool open_ = false;
};

// The value of key in the first section named section, with the line end
// (LF, or CR LF) and then every trailing space removed; nullopt when the file
// is closed, has no such section, or the section has no such key. Lines are
// read whole, however long; a line is cut at a NUL byte. Each call scans the
// text from its start.
std::optional<std::string> readIniValue(const IniFile& file, std::string_view section, std::string_view key);

// A decimal integer as wcstol with base 10 reads it: leading blanks and a
// sign allowed, reading stops at the first non-digit, no digits give 0; out of
// range values saturate at the 32-bit limits.
int32_t parseIniInteger(std::string_view text);

}  // namespace cadenzo::skinfile
