// Fuzz target: the PCM driver of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzDriver(
      data, size, [](uint8_t) { return platform::kWaveFormatPcm; },
      [](uint8_t mode, fuzz::FuzzBytes& in, platform::WaveFormatEx& format) {
        static const uint16_t kBits[] = {8, 16, 24, 32};
        format.channels = static_cast<uint16_t>(1 + in.u8() % 8);
        format.bitsPerSample = kBits[mode % 4];
        format.samplesPerSec = 8000 + in.u16();
        format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
      });
}
