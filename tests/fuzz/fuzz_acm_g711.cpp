// Fuzz target: the A-law and µ-law drivers of the compression manager. The first byte
// picks a well-formed format built from the next few bytes, or (top bit set)
// a whole "fmt " body from the input; the rest is the sample data.
#include "tests/fuzz/acm_fuzz.h"

using namespace cadenzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInputBytes) return 0;
  fuzz::FuzzBytes in(data, size);
  const uint8_t mode = in.u8();
  platform::WaveFormatEx format;
  if (mode & 0x80) {
    format = fuzz::rawFormat(in, (mode & 1) ? platform::kWaveFormatAlaw : platform::kWaveFormatMulaw);
  } else {
    format.formatTag = (mode & 1) ? platform::kWaveFormatAlaw : platform::kWaveFormatMulaw;
    format.channels = static_cast<uint16_t>(1 + in.u8() % 6);
    format.bitsPerSample = 8;
    format.samplesPerSec = 8000;
    format.blockAlign = format.channels;
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  }
  fuzz::runStream(format, in);
  return 0;
}
