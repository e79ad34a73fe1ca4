// Builds ICY streams for tests: audio bytes with metadata blocks interleaved
// every `interval` audio bytes, and the audio and blocks that went in, so a
// test can compare what comes out.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::test {

// Bytes that differ from position to position, so a misplaced or lost byte shows.
inline std::string audioBytes(size_t n, uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A metadata block: length byte, then the body padded with NULs to 16 × length.
// An empty body gives the single length byte 0.
inline std::string metadataBlock(std::string_view body) {
  const size_t length = (body.size() + 15) / 16;
  std::string block(1, static_cast<char>(length));
  block += body;
  block.append(16 * length - body.size(), '\0');
  return block;
}

inline std::string titleBody(std::string_view title) {
  return "StreamTitle='" + std::string(title) + "';StreamUrl='';";
}

// audio with a block after every full interval of it; block i has body
// bodies[i % bodies.size()].
inline std::string interleave(std::string_view audio, uint32_t interval, const std::vector<std::string>& bodies) {
  std::string wire;
  size_t block = 0;
  for (size_t at = 0; at < audio.size(); at += interval) {
    const std::string_view part = audio.substr(at, interval);
    wire += part;
    if (part.size() == interval) wire += metadataBlock(bodies[block++ % bodies.size()]);
  }
  return wire;
}

// The number of blocks interleave() puts into audio of this length.
inline size_t blockCount(size_t audioLength, uint32_t interval) { return audioLength / interval; }

// Cuts n bytes into pieces: sizes drawn from pattern (cycled), 0 meaning a random size in 1..max.
inline std::vector<size_t> splitSizes(size_t n, const std::vector<size_t>& pattern, uint32_t seed, size_t max = 4096) {
  std::mt19937 random(seed);
  std::vector<size_t> sizes;
  size_t done = 0;
  for (size_t i = 0; done < n; ++i) {
    size_t size = pattern[i % pattern.size()];
    if (size == 0) size = 1 + random() % max;
    if (size > n - done) size = n - done;
    sizes.push_back(size);
    done += size;
  }
  return sizes;
}

}  // namespace cadenzo::test
