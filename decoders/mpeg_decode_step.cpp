/*
 * Feeds bytes to the current MpegDecoder in a loop: get space in an output block, find the next
 * header, decode one frame, report the bytes written. The result of each decode decides how far
 * `consumed` moves and whether the next pass drains leftover samples or looks for a new frame.
 */
#include "decoders/mpeg_decode_step.h"

#include "cadenzo/decode_loop.h"

namespace cadenzo::decoders {
namespace {

// Advances `at` to the next header of this stream; false when fewer than four
// bytes remain before one is found.
bool resynchronise(const MpegHeader& stream, const uint8_t* buffer, uint32_t length, uint32_t& at) {
  if (at + 3 <= length && looksLikeSync(buffer[at], buffer[at + 1], buffer[at + 2])) return true;
  for (; at + 4 <= length; ++at) {
    MpegHeader header;
    if (parseHeader(headerWord(buffer + at), header) && header.sameStream(stream)) return true;
  }
  return false;
}

}  // namespace

MpegStepResult mpegDecodeStep(engine::DecodeLoop& loop, MpegDecoderHolder& holder, const MpegHeader& stream,
                              const uint8_t* buffer, uint32_t length, uint32_t& consumed) {
  bool partial = false;
  while (!loop.stopRequested()) {
    uint32_t room = 0;
    uint8_t* out = loop.blockSpace(room);
    if (out == nullptr) return MpegStepResult::kInterrupted;
    uint32_t n = 0;
    // With samples left over, n stays 0 and decode only writes those: a 1152-sample stereo frame
    // (4608 bytes) in a 4000-byte block leaves 152 samples per channel for the next block.
    if (!partial) {
      if (!resynchronise(stream, buffer, length, consumed)) return MpegStepResult::kNeedInput;
      n = length - consumed;
    }
    MpegDecoder* decoder = holder.current();
    if (decoder == nullptr) return MpegStepResult::kInterrupted;
    uint32_t used = 0, written = 0;
    const MpegDecoder::Result result =
        decoder->decode(buffer + consumed, n, out, room, 16, stream.channels, false, used, written);
    switch (result) {
      case MpegDecoder::kFrameDone:
      case MpegDecoder::kOutputFull:
        consumed += used;
        loop.produced(written);
        partial = result == MpegDecoder::kOutputFull;
        break;
      case MpegDecoder::kUnrecoverable:
        // The new decoder starts without the failed one's state; the byte skipped after it keeps
        // the search from stopping at the same bad header again.
        holder.renew();
        consumed += 1;
        break;
      case MpegDecoder::kRecoverable: consumed += 1; break;
      case MpegDecoder::kNeedInput:
        if (!partial) return MpegStepResult::kNeedInput;
        break;
    }
  }
  return MpegStepResult::kInterrupted;
}

}  // namespace cadenzo::decoders
