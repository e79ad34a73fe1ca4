// Sample access shared by the effects: little-endian 16-bit signed PCM read and
// written through memcpy (blocks carry no alignment promise), and the clamp
// every effect applies instead of letting a result wrap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace cadenzo::audio {

inline int32_t load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store16(uint8_t* p, int32_t v) {
  const auto s = static_cast<int16_t>(v);
  std::memcpy(p, &s, sizeof s);
}

inline int32_t clamp16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace cadenzo::audio
