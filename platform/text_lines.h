// Line-by-line reading of the player's text files (playlists, skin and
// preset INI files).
#pragma once

#include <cstddef>
#include <string_view>

namespace cadenzo::platform {

// The line at pos without its "\n" or "\r\n"; advances pos past it. Whole
// lines: a path is never cut. A C-string reader sees nothing after a NUL, so
// neither does this.
inline std::string_view nextLine(std::string_view text, size_t& pos) {
  const size_t end = text.find('\n', pos);
  std::string_view line = end == std::string_view::npos ? text.substr(pos) : text.substr(pos, end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  const size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

inline std::string_view trimTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace cadenzo::platform
