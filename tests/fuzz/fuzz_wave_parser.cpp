// The WAVE chunk walk and what follows it: any file is refused, or it opens,
// decodes in bounded steps through ACM (or straight, for PCM) without writing
// past the room it is given, and seeks inside its data.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decoders/wave_decoder.h"
#include "decoders/wave_parser.h"
#include "platform/file_reader.h"
#include "tests/fuzz/memory_file.h"

namespace {

constexpr size_t kMaxInputBytes = 1 << 20;
constexpr int kMaxSteps = 2000;
// Step sizes as the output hands them out, plus a few odd ones.
constexpr uint32_t kRooms[] = {16384, 4096, 1000, 96, 7};

using cadenzo::decoders::WaveDecoder;

// Decodes at most `steps` steps; aborts when a step breaks its contract.
void decodeSome(WaveDecoder& decoder, int steps) {
  static uint8_t scratch[16384 + 64];
  for (int i = 0; i < steps; ++i) {
    const uint32_t room = kRooms[static_cast<size_t>(i) % (sizeof kRooms / sizeof kRooms[0])];
    // A canary after the room catches writes past it.
    scratch[room] = 0xA5;
    uint32_t produced = 0;
    const WaveDecoder::Step step = decoder.decodeStep(scratch, room, produced);
    if (produced > room || scratch[room] != 0xA5) std::abort();
    if (step != WaveDecoder::Step::kMore) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const cadenzo::fuzz::MemoryFile file(data, size);
  if (file.path().empty()) return 0;
  const std::string& path = file.path();

  {
    cadenzo::platform::FileReader reader;
    if (reader.open(path)) (void)cadenzo::decoders::isWaveFile(reader);
  }

  WaveDecoder decoder;
  cadenzo::engine::SourceFormat format;
  uint64_t total = 0;
  if (decoder.open(path, format, total)) {
    const cadenzo::decoders::WaveLayout& layout = decoder.layout();
    if (layout.dataStart + layout.dataLength > static_cast<int64_t>(size)) std::abort();
    decodeSome(decoder, kMaxSteps);
    if (total > 0) {
      // The engine only seeks below the length. PCM lands exactly; compressed
      // data lands where its byte rate says, which a lying header may put
      // anywhere in the data.
      uint64_t landed = 0;
      if (decoder.seek(total / 2, landed)) {
        if (layout.isPcm() && landed != total / 2) std::abort();
        decoder.resetForSeek();
        decodeSome(decoder, 16);
      }
      if (decoder.seek(total - 1, landed)) {
        decoder.resetForSeek();
        decodeSome(decoder, 16);
      }
    }
  }
  decoder.close();
  return 0;
}
