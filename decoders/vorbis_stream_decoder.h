// Incremental Ogg Vorbis decoding for network streams, which cannot seek:
// libogg framing and Tremor's synthesis, fed in pieces of up to 4096 bytes,
// following chained logical streams. PCM is 16-bit little-endian,
// interleaved, written straight into the caller's output block.
//
// Threads: one decoder belongs to one playback thread; nothing is shared.
//
// Caller's loop:
//   while wantsInput(): copy up to kInputBytes bytes to inputArea(), then
//   inputWritten(count); decode(block free part, room, written); advance the
//   block by `written`; on 1 submit the block and take a new one; on −2 stop.
#pragma once

#include <ogg/ogg.h>
#include <tremor/ivorbiscodec.h>

#include <cstdint>

namespace cadenzo::decoders {

class VorbisStreamDecoder {
 public:
  static constexpr uint32_t kInputBytes = 4096;

  enum Result : int {
    kContinue = 0,   // go on; read new input first when wantsInput()
    kBlockFull = 1,  // submit the block; the next call continues in a new one
    kCorrupt = -2,   // framing or header error; every later call says so too
  };

  struct Info {
    int32_t channels = 0;
    int32_t sampleRate = 0;      // Hz
    int32_t nominalBitrate = 0;  // bit/s as the stream declares it; may be 0 or negative
  };

  VorbisStreamDecoder();
  ~VorbisStreamDecoder();
  VorbisStreamDecoder(const VorbisStreamDecoder&) = delete;
  VorbisStreamDecoder& operator=(const VorbisStreamDecoder&) = delete;

  // kInputBytes of space for new data (inside libogg's sync buffer); null
  // only when libogg could not allocate it. Valid until the next call of
  // inputWritten, readHeaders or decode.
  uint8_t* inputArea();
  // The caller placed `bytes` at inputArea() (more than kInputBytes count as
  // kInputBytes).
  void inputWritten(uint32_t bytes);
  // True when decode cannot go on without new input.
  bool wantsInput() const { return wantsInput_; }

  // Once, after the first input: the first page must hold a Vorbis
  // identification header. Reads as many further headers as the input holds;
  // decode reads the rest. On failure the input is dropped and a new first
  // piece may be tried.
  bool readHeaders();
  // Of the current logical stream; zeros between streams.
  Info info() const;
  // The current logical stream's comments, complete once streamChanged()
  // has reported it; null before its identification header.
  const vorbis_comment* comments() const;
  // True once for each logical stream whose headers (and so its comments)
  // are complete, the first one included; reading clears it.
  bool streamChanged();

  // Writes at most `room` bytes of whole frames at `output`. PCM that does
  // not fit waits (pendingSamples) for the next call, which writes it first.
  // A block too small for one piece of synthesis output receives nothing;
  // when the block after it is too small as well, it is filled with what
  // fits, so small blocks never stall the stream. kContinue without
  // wantsInput() means a logical stream has just become ready (see
  // streamChanged); its PCM follows from the next call.
  Result decode(uint8_t* output, uint32_t room, uint32_t& bytesWritten);
  // Frames waiting for the next block.
  uint32_t pendingSamples() const { return pendingSamples_; }

 private:
  enum class Step { kReady, kNeedInput, kFailed };
  enum class Drain { kDrained, kFull, kBroken };

  Step startStream();
  Step readRemainingHeaders();
  void endStream();
  void releaseStream();
  void fail();
  bool writePending(uint8_t* output, uint32_t room, uint32_t& bytesWritten);
  Drain drainSynthesis(uint8_t* output, uint32_t room, uint32_t& bytesWritten);
  Result blockFull(uint32_t bytesWritten);
  Result needInput();
  uint32_t frameBytes() const;

  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  ogg_page page_{};
  ogg_packet packet_{};
  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};

  // Which of the states above hold resources, so each is cleared once.
  bool streamInit_ = false;
  bool codecInit_ = false;  // info_ and comment_
  bool synthInit_ = false;  // dsp_ and block_

  uint8_t* inputArea_ = nullptr;  // taken lazily; null once written
  bool wantsInput_ = true;
  bool started_ = false;    // a first page was taken
  int headerCount_ = 0;     // headers after the first: 0, 1, 2 (ready); -1 failed for good
  bool restart_ = true;     // the next page starts a logical stream
  bool pageEnded_ = false;  // the page taken last was its stream's last
  bool changed_ = false;
  uint32_t pendingSamples_ = 0;  // frames in the synthesis that did not fit
  bool splitting_ = false;       // blocks are too small for the pending piece
};

}  // namespace cadenzo::decoders
