// The plain libmad decode of an MPEG audio file, for CPU comparisons with the
// player's decoder: the same stream, frame and synthesis loop and the same
// 16-bit rounding as the reference the tests compare against; the PCM goes
// into a checksum only. Usage: mad_plain FILE.mp3
#include <cinttypes>
#include <cstdio>

#include "tests/support/plain_mad_decode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mad_plain FILE.mp3\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = cadenzo::test::plainMadReadFile(argv[1]);
  if (bytes.empty()) {
    std::fprintf(stderr, "mad_plain: cannot open %s\n", argv[1]);
    return 2;
  }
  uint64_t checksum = 1469598103934665603ull;  // FNV-1a over the 16-bit samples
  uint64_t samples = 0;
  cadenzo::test::plainMadDecodeEach(bytes, [&](const mad_pcm& pcm) {
    for (unsigned i = 0; i < pcm.length; ++i) {
      for (unsigned ch = 0; ch < pcm.channels; ++ch) {
        checksum = (checksum ^ uint16_t(cadenzo::test::plainMadTo16(pcm.samples[ch][i]))) * 1099511628211ull;
      }
    }
    samples += uint64_t(pcm.length) * pcm.channels;
  });
  std::printf("samples=%" PRIu64 " checksum=%016" PRIx64 "\n", samples, checksum);
  return 0;
}
