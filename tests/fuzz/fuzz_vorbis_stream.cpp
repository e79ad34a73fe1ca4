// The Ogg Vorbis stream decoder on any bytes, fed as the stream loop feeds
// it: pieces of varying size whenever it asks, output blocks of varying room.
// It never writes past the room or in part frames, reports a corrupt stream
// for good, and always either consumes input or makes output.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoders/vorbis_stream_decoder.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
constexpr size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;

using cadenzo::decoders::VorbisStreamDecoder;

// Sizes drawn from the data's own bytes, so the fuzzer steers them too.
class Sizes {
 public:
  Sizes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t next(uint32_t limit) {
    if (size_ == 0) return limit;
    const uint32_t v = data_[at_ % size_] | data_[(at_ + 1) % size_] << 8;
    at_ += 2;
    return 1 + v % limit;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  Sizes sizes(data, size);
  VorbisStreamDecoder decoder;
  size_t fed = 0;
  auto feed = [&] {
    const size_t n = std::min<size_t>(sizes.next(VorbisStreamDecoder::kInputBytes), size - fed);
    uint8_t* area = decoder.inputArea();
    if (area == nullptr) std::abort();
    if (n > 0) std::memcpy(area, data + fed, n);
    decoder.inputWritten(static_cast<uint32_t>(n));
    fed += n;
    return n > 0;
  };
  if (!feed()) return 0;
  decoder.readHeaders();

  // Room up to 64 KiB, with a guard behind it that must stay untouched.
  std::vector<uint8_t> block(65536 + kGuardBytes);
  bool corrupt = false;
  size_t idleCalls = 0;
  for (int calls = 0; calls < 200000; ++calls) {
    if (decoder.wantsInput() && !feed()) break;
    const uint32_t room = sizes.next(65536);
    std::memset(block.data() + room, kGuard, kGuardBytes);
    const int32_t channels = decoder.info().channels;
    uint32_t written = 0;
    const int result = decoder.decode(block.data(), room, written);
    if (written > room) std::abort();
    for (size_t i = 0; i < kGuardBytes; ++i) {
      if (block[room + i] != kGuard) std::abort();
    }
    // Whole frames of the stream the call began in: a call that switches
    // streams returns before writing the new one's PCM.
    if (channels <= 0 ? written != 0 : written % (2u * static_cast<uint32_t>(channels)) != 0) std::abort();
    if (corrupt && result != VorbisStreamDecoder::kCorrupt) std::abort();
    if (result == VorbisStreamDecoder::kCorrupt) {
      if (corrupt) break;
      corrupt = true;  // once more, to see that it stays so
      continue;
    }
    (void)decoder.streamChanged();
    (void)decoder.comments();
    // A call that neither asks for input nor writes either announces a
    // stream (each takes pages from what was fed) or refuses a block too
    // small for the pending piece (the next block then takes what fits).
    if (written > 0 || decoder.wantsInput()) {
      idleCalls = 0;
    } else if (room >= 512 && ++idleCalls > 2 + fed / 27) {
      std::abort();
    }
  }
  return 0;
}
