// What stream playback asks of a decoder plug-in that declares the stream
// capability: its OpenStream, DecodeStream and CloseStream entries. The
// plug-in loader wraps each loaded table that has the capability in one of
// these; tests give the engine their own.
//
// Threads: every call comes from the playback thread of a stream run.
#pragma once

#include <cstdint>

#include "platform/wave_device.h"

namespace cadenzo::engine {

class StreamPlugin {
 public:
  struct Format {
    int32_t channels = 0;
    int32_t sampleRate = 0;     // Hz
    int32_t bitsPerSample = 0;  // streams are always played at 16 bits
    int32_t bitrate = 0;        // kbit/s
  };
  enum Result : int32_t { kError = -1, kContinue = 0, kEnd = 1 };

  virtual ~StreamPlugin() = default;
  // Claims the stream from its first bytes and fills the format.
  virtual bool openStream(const uint8_t* data, uint32_t length, Format& format) = 0;
  // Decodes from data[0, length) into the block: PCM from block.data, at most
  // block.bufferLength bytes, the count stored in block.bytesRecorded;
  // `consumed` says how many input bytes were used.
  virtual Result decodeStream(const uint8_t* data, uint32_t length, uint32_t& consumed,
                              platform::WaveHeader& block) = 0;
  virtual void closeStream() = 0;
  // The plug-in applies the equalizer itself, so the engine applies no preamp.
  virtual bool equalizesItself() const = 0;
};

}  // namespace cadenzo::engine
