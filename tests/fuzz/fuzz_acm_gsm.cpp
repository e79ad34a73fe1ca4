// Fuzz target: the GSM 6.10 driver of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzDriver(
      data, size, [](uint8_t) { return platform::kWaveFormatGsm610; },
      [](uint8_t, fuzz::FuzzBytes&, platform::WaveFormatEx& format) {
        format.channels = 1;
        format.samplesPerSec = 8000;
        format.blockAlign = 65;
        format.avgBytesPerSec = 1625;
        format.extraSize = 2;
        format.extra = {0x40, 0x01};
      });
}
