// Fuzz target: the A-law and µ-law drivers of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzDriver(
      data, size, [](uint8_t mode) { return (mode & 1) ? platform::kWaveFormatAlaw : platform::kWaveFormatMulaw; },
      [](uint8_t, fuzz::FuzzBytes& in, platform::WaveFormatEx& format) {
        format.channels = static_cast<uint16_t>(1 + in.u8() % 6);
        format.bitsPerSample = 8;
        format.samplesPerSec = 8000;
        format.blockAlign = format.channels;
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
      });
}
