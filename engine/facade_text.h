// Texts handed out through the facade's fixed buffers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace cadenzo::engine {

// Copies UTF-8 text into a buffer of `size` bytes, zero-terminated, cut at a
// character boundary when it does not fit.
inline void copyFacadeText(char* out, uint32_t size, const std::string& text) {
  if (out == nullptr || size == 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace cadenzo::engine
