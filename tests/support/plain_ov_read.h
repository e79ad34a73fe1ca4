// The plain Tremor decode that every Vorbis comparison is made against:
// ov_open on the file and ov_read in a loop until it returns 0, crossing
// chain links as vorbisfile does. Kept independent of the player's decoders
// on purpose.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cadenzo::test {

struct PlainVorbis {
  bool ok = false;           // opened and read to the end without an error
  std::vector<int16_t> pcm;  // interleaved, each link in its own channel count
  // Frames of each link in the order played, from ov_read's bitstream out.
  std::vector<std::pair<int, uint64_t>> linkFrames;
};

// From sample frame `startFrame` on (ov_pcm_seek first when it is not 0).
inline PlainVorbis plainOvRead(const std::string& path, int64_t startFrame = 0) {
  PlainVorbis out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  OggVorbis_File vf;
  if (ov_open(file, &vf, nullptr, 0) < 0) {
    std::fclose(file);
    return out;
  }
  if (startFrame != 0 && ov_pcm_seek(&vf, startFrame) != 0) {
    ov_clear(&vf);
    return out;
  }
  char buffer[4096];
  for (;;) {
    int link = -1;
    const long got = ov_read(&vf, buffer, sizeof buffer, &link);
    if (got < 0) {
      ov_clear(&vf);
      return out;
    }
    if (got == 0) break;
    const vorbis_info* info = ov_info(&vf, link);
    // ov_read writes host order: little-endian on every host we build for.
    const size_t at = out.pcm.size();
    out.pcm.resize(at + static_cast<size_t>(got) / 2);
    std::memcpy(out.pcm.data() + at, buffer, static_cast<size_t>(got) / 2 * 2);
    const uint64_t frames = static_cast<uint64_t>(got) / (2u * static_cast<uint32_t>(info->channels));
    if (out.linkFrames.empty() || out.linkFrames.back().first != link) out.linkFrames.emplace_back(link, 0);
    out.linkFrames.back().second += frames;
  }
  ov_clear(&vf);
  out.ok = true;
  return out;
}

}  // namespace cadenzo::test
