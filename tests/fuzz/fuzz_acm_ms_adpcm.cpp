// Fuzz target: the Microsoft ADPCM driver of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzDriver(
      data, size, [](uint8_t) { return platform::kWaveFormatMsAdpcm; },
      [](uint8_t mode, fuzz::FuzzBytes& in, platform::WaveFormatEx& format) {
        // Random coefficients, or (bit 1) the standard seven.
        static const int16_t kStandard[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                {240, 0}, {460, -208}, {392, -232}};
        const uint16_t channels = static_cast<uint16_t>(1 + (mode & 1));
        format.channels = channels;
        format.bitsPerSample = 4;
        format.samplesPerSec = 22050;
        format.blockAlign = static_cast<uint16_t>(7 * channels + in.u16() % 2048);
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign / 1000;
        const uint32_t samples = (format.blockAlign - 7 * channels) * 2 / channels + 2;
        const uint32_t count = (mode & 2) ? 7 : 7 + in.u8() % 16;
        format.extra = {static_cast<uint8_t>(samples), static_cast<uint8_t>(samples >> 8), static_cast<uint8_t>(count),
                        0};
        for (uint32_t i = 0; i < count; ++i) {
          for (int k = 0; k < 2; ++k) {
            const uint16_t v = (mode & 2) ? static_cast<uint16_t>(kStandard[i][k]) : in.u16();
            format.extra.push_back(static_cast<uint8_t>(v));
            format.extra.push_back(static_cast<uint8_t>(v >> 8));
          }
        }
        format.extraSize = static_cast<uint16_t>(format.extra.size());
      });
}
