// Bodies of ICY responses for tests: audio with in-band metadata blocks.
#pragma once

#include <string>

namespace cadenzo::test {

// The audio with a metadata block after every `interval` bytes; the first
// carries StreamTitle='title', the others are empty (a zero length byte).
inline std::string withIcyMetadata(const std::string& audio, size_t interval, const std::string& title) {
  std::string meta = "StreamTitle='" + title + "';";
  meta.resize((meta.size() + 15) / 16 * 16, '\0');
  std::string out;
  bool first = true;
  for (size_t at = 0; at < audio.size(); at += interval) {
    out += audio.substr(at, interval);
    if (at + interval > audio.size()) break;
    if (first) {
      out += static_cast<char>(meta.size() / 16);
      out += meta;
      first = false;
    } else {
      out += '\0';
    }
  }
  return out;
}

}  // namespace cadenzo::test
