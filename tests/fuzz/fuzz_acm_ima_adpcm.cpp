// Fuzz target: the IMA ADPCM driver of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzDriver(
      data, size, [](uint8_t) { return platform::kWaveFormatImaAdpcm; },
      [](uint8_t mode, fuzz::FuzzBytes& in, platform::WaveFormatEx& format) {
        // Mono blocks of any length; stereo ones of whole 8-byte word pairs.
        const uint16_t channels = static_cast<uint16_t>(1 + (mode & 1));
        const uint32_t words = in.u16() % 512;
        format.channels = channels;
        format.bitsPerSample = 4;
        format.samplesPerSec = 22050;
        format.blockAlign = static_cast<uint16_t>(4 * channels + (channels == 1 ? words : 8 * words));
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign / 1000;
        const uint32_t samples = (format.blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
        format.extraSize = 2;
        format.extra = {static_cast<uint8_t>(samples), static_cast<uint8_t>(samples >> 8)};
      });
}
