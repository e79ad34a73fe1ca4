// Builds small RIFF WAVE files chunk by chunk, including broken ones: sizes
// may lie, pad bytes may be missing, anything can follow anything.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace cadenzo::test {

using Bytes = std::vector<uint8_t>;

inline void putLe(Bytes& out, uint32_t v, size_t bytes) {
  const size_t at = out.size();
  out.resize(at + bytes);
  for (size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putLe16(Bytes& out, uint32_t v) { putLe(out, v, 2); }
inline void putLe32(Bytes& out, uint32_t v) { putLe(out, v, 4); }

struct FmtFields {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint32_t avgBytes = 0;    // 0: rate × blockAlign
  uint16_t blockAlign = 0;  // 0: channels × bits / 8
  uint16_t bits = 16;
  Bytes extra;  // written after a 16-bit extra size when not empty
};

inline FmtFields pcmFmt(uint16_t channels, uint32_t rate, uint16_t bits) {
  FmtFields f;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  return f;
}

// IMA ADPCM: 4 bits, samples per block in the extra bytes.
inline FmtFields imaFmt(uint16_t channels, uint32_t rate, uint16_t blockAlign) {
  FmtFields f;
  f.tag = 0x11;
  f.channels = channels;
  f.rate = rate;
  f.blockAlign = blockAlign;
  f.bits = 4;
  const uint32_t samplesPerBlock = (blockAlign - 4u * channels) * 8u / (4u * channels) + 1;
  f.avgBytes = static_cast<uint32_t>(uint64_t{blockAlign} * rate / samplesPerBlock);
  putLe16(f.extra, samplesPerBlock);
  return f;
}

// A-law (6) or mu-law (7): one byte per sample.
inline FmtFields g711Fmt(uint16_t tag, uint16_t channels, uint32_t rate) {
  FmtFields f;
  f.tag = tag;
  f.channels = channels;
  f.rate = rate;
  f.bits = 8;
  return f;
}

// GSM 6.10 as WAVE stores it: 65-byte blocks of 320 frames, 0 bits.
inline FmtFields gsmFmt(uint32_t rate) {
  FmtFields f;
  f.tag = 0x31;
  f.channels = 1;
  f.rate = rate;
  f.blockAlign = 65;
  f.bits = 0;
  f.avgBytes = rate * 65 / 320;
  putLe16(f.extra, 320);
  return f;
}

// IEEE float, 32 bits.
inline FmtFields floatFmt(uint16_t channels, uint32_t rate) {
  FmtFields f;
  f.tag = 3;
  f.channels = channels;
  f.rate = rate;
  f.bits = 32;
  return f;
}

inline Bytes fmtBody(const FmtFields& f) {
  Bytes body;
  const uint16_t blockAlign = f.blockAlign != 0 ? f.blockAlign : static_cast<uint16_t>(f.channels * f.bits / 8);
  putLe16(body, f.tag);
  putLe16(body, f.channels);
  putLe32(body, f.rate);
  putLe32(body, f.avgBytes != 0 ? f.avgBytes : f.rate * blockAlign);
  putLe16(body, blockAlign);
  putLe16(body, f.bits);
  if (!f.extra.empty()) {
    putLe16(body, static_cast<uint32_t>(f.extra.size()));
    body.insert(body.end(), f.extra.begin(), f.extra.end());
  }
  return body;
}

class WaveBuilder {
 public:
  WaveBuilder() {
    append("RIFF");
    putLe32(bytes_, 0);  // filled by bytes()
    append("WAVE");
  }

  // A chunk whose size field says `declaredSize` (the body's length when
  // negative). With `pad`, an odd body gets the pad byte RIFF asks for.
  WaveBuilder& chunk(const std::string& id, const Bytes& body, int64_t declaredSize = -1, bool pad = false) {
    append(id);
    putLe32(bytes_, declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1) bytes_.push_back(0);
    return *this;
  }
  WaveBuilder& fmt(const FmtFields& f) { return chunk("fmt ", fmtBody(f)); }
  WaveBuilder& fact(uint32_t samples) {
    Bytes body;
    putLe32(body, samples);
    return chunk("fact", body);
  }
  WaveBuilder& data(const Bytes& samples, int64_t declaredSize = -1) { return chunk("data", samples, declaredSize); }
  WaveBuilder& raw(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  WaveBuilder& raw(const std::string& more) {
    append(more);
    return *this;
  }

  Bytes bytes() const {
    Bytes out = bytes_;
    const auto riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
  }
  // Writes the file; returns its path.
  std::string write(const std::string& path) const { return writeBytes(path, bytes()); }

  static std::string writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  void append(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  Bytes bytes_;
};

// Deterministic, varying sample bytes (a simple LCG), so shifted or dropped
// bytes never compare equal by chance.
inline Bytes noise(size_t count, uint32_t seed = 1) {
  Bytes out(count);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

}  // namespace cadenzo::test
