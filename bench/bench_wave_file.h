// A PCM WAVE file for the engine benchmarks, written once per run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cadenzo::bench {

// 16-bit stereo 44100 Hz music-like signal (two detuned tones and noise), `seconds` long.
inline std::string writeBenchWave(const std::string& path, int seconds) {
  const uint32_t rate = 44100, frames = rate * static_cast<uint32_t>(seconds);
  std::vector<int16_t> samples(frames * 2);
  // The fixed seed makes the noise, and so the file, identical on each run.
  uint32_t noise = 12345;
  for (uint32_t f = 0; f < frames; ++f) {
    noise = noise * 1664525u + 1013904223u;
    const double t = static_cast<double>(f) / rate;
    // The top 12 noise bits minus 2048 give -2048..2047, so the sum stays within about ±17048 and
    // fits int16_t without clipping.
    const double v = 9000 * std::sin(2 * M_PI * 220 * t) + 6000 * std::sin(2 * M_PI * 331 * t) +
                     static_cast<int32_t>(noise >> 20) - 2048;
    samples[2 * f] = static_cast<int16_t>(v);
    samples[2 * f + 1] = static_cast<int16_t>(v * 0.8);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  // An empty string instead of the path tells the caller that nothing was written.
  if (file == nullptr) return {};
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, file); };
  const uint32_t dataBytes = frames * 4;
  std::fwrite("RIFF", 1, 4, file);
  // The RIFF size excludes its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, file);
  u32(dataBytes);
  std::fwrite(samples.data(), 2, samples.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace cadenzo::bench
