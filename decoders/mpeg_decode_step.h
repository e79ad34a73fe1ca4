// Decoding a buffer of MPEG bytes into the engine's output blocks, shared by
// local files and network streams.
#pragma once

#include <cstdint>

#include "cadenzo/decode_loop.h"
#include "decoders/mpeg_decoder.h"
#include "decoders/mpeg_header.h"

namespace cadenzo::decoders {

enum class MpegStepResult {
  kNeedInput,   // the buffer holds no further frame; `consumed` says how much was used
  kInterrupted  // a stop or a seek is pending
};

// Playback thread, outside the decode lock. Decodes frames of `stream`
// (version, layer and rate) from buffer[consumed, length) into output blocks
// of stream.channels channels, resynchronising byte by byte over garbage.
// `consumed` starts at 0 and ends at the first byte not used.
MpegStepResult mpegDecodeStep(engine::DecodeLoop& loop, MpegDecoderHolder& holder, const MpegHeader& stream,
                              const uint8_t* buffer, uint32_t length, uint32_t& consumed);

}  // namespace cadenzo::decoders
