// MPEG frame decoding over arbitrary bytes: libmad behind our decoder, the
// equalizer on, output rooms of every size, mono or stereo output whatever
// the frames hold, resynchronising like playback.
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders/mpeg_decoder.h"

// Feeds one decoder from a moving offset, with the output format and equalizer set by the first
// byte and the room by the second. Each result decides how the offset moves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 256 * 1024) return 0;
  using cadenzo::decoders::MpegDecoder;
  const int32_t bits = (data[0] & 3) == 0 ? 8 : (data[0] & 3) * 8 + 8;  // 8, 16, 24, 32
  // Rooms run from 1 to 8992 bytes; a byte of 255 gives 9435 % 9000 + 1 = 436.
  const uint32_t room = 1 + (static_cast<uint32_t>(data[1]) * 37) % 9000;
  const int32_t channels = (data[0] & 4) != 0 ? 1 : 2;
  std::vector<uint8_t> input(data + 2, data + size);
  // libmad needs these bytes behind the last frame to decode it.
  input.resize(input.size() + MAD_BUFFER_GUARD, 0);
  std::vector<uint8_t> output(room);

  MpegDecoder decoder;
  EqualizerSettings eq{1, data[0] % 65, {0, 64, 31, 5, 60, 31, 0, 64, 2, 40}};
  decoder.applyEqualizer(eq);
  uint32_t at = 0;
  bool partial = false;
  for (int steps = 0; steps < 20000 && at < input.size(); ++steps) {
    uint32_t used = 0, written = 0;
    // After kOutputFull no input is offered, so the decoder goes on with what it holds.
    const uint32_t n = partial ? 0 : static_cast<uint32_t>(input.size() - at);
    const auto result = decoder.decode(input.data() + at, n, output.data(), room, bits, channels, false, used, written);
    if (written > room) __builtin_trap();
    switch (result) {
      case MpegDecoder::kFrameDone:
        at += used;
        partial = false;
        break;
      case MpegDecoder::kOutputFull:
        at += used;
        partial = true;
        break;
      case MpegDecoder::kRecoverable:
      case MpegDecoder::kUnrecoverable:
        // One byte forward, whatever used says, so an error cannot stall the loop.
        at += 1;
        partial = false;
        break;
      case MpegDecoder::kNeedInput: return 0;
    }
  }
  return 0;
}
