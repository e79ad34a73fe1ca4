// Reading the WAVE files the wav-fast and wav backends write, for tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cadenzo::test {

// ok is set only when a data chunk was found after a "fmt " chunk naming at least one channel;
// until then the fields read so far stay filled in but ok is false.
struct WavFile {
  bool ok = false;
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> data;  // the "data" chunk's bytes

  // Two channels of 16 bits make 4 bytes a frame, so 4410 bytes give 1102 frames; a partial last
  // frame is not counted.
  size_t frames() const { return channels && bits ? data.size() / (channels * bits / 8u) : 0; }
  std::vector<int16_t> samples16() const {
    std::vector<int16_t> out(data.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), data.data(), out.size() * 2);
    return out;
  }
};

// A file that cannot be opened reads as empty and fails the header test, so it comes back with ok
// false.
inline WavFile readWavFile(const std::string& path) {
  WavFile wav;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto le16 = [&](size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = le32(at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      wav.formatTag = le16(body);
      wav.channels = le16(body + 2);
      wav.rate = le32(body + 4);
      wav.bits = le16(body + 14);
    } else if (id == "data") {
      // A declared size beyond the end of the file is cut to the bytes present.
      const size_t n = std::min<size_t>(size, bytes.size() - body);
      wav.data.assign(bytes.begin() + static_cast<long>(body), bytes.begin() + static_cast<long>(body + n));
      wav.ok = wav.channels != 0;
      return wav;
    }
    // Chunks start at even offsets: a 5-byte body is followed by one pad byte, which its size
    // leaves out.
    at = body + size + (size & 1);
  }
  return wav;
}

}  // namespace cadenzo::test
