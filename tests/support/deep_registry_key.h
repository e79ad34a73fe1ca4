// A settings file with one key nested far deeper than any real one, the kind
// that once overflowed the stack when the store was saved or destroyed.
#pragma once

#include <cstddef>
#include <string>

namespace cadenzo::test {

// "a\a\...\a" with `levels` parts.
inline std::string deepKeyPath(size_t levels) {
  std::string path;
  for (size_t i = 0; i < levels; ++i) path += i == 0 ? "a" : "\\a";
  return path;
}

// A whole REGEDIT4 file: the deep key holding one value.
inline std::string deepKeyFile(size_t levels) {
  return "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + deepKeyPath(levels) + "]\n\"Depth\"=dword:00000001\n";
}

}  // namespace cadenzo::test
