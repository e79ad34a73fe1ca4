// RIFF WAVE files: PCM is read straight into the output blocks; any other
// format is converted to PCM through the ACM stand-in.
//
// Threads: open, close and probe run on the user interface thread under the
// engine's command lock while no run exists; seek runs there under both
// engine locks; decodeLoop, resetForSeek and rewindAfterRun run on the
// playback thread. The file position and dataConsumed_ move together under
// the reader's own lock, so a seek never splits them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cadenzo/local_decoder.h"
#include "decoders/wave_parser.h"
#include "platform/acm.h"
#include "platform/file_reader.h"

namespace cadenzo::decoders {

class WaveDecoder : public engine::LocalDecoder {
 public:
  WaveDecoder() = default;
  ~WaveDecoder() override;
  WaveDecoder(const WaveDecoder&) = delete;
  WaveDecoder& operator=(const WaveDecoder&) = delete;

  SourceKind kind() const override { return SOURCE_WAVE; }
  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override;
  void close() override;
  // The PCM target's width: 8, 16, 24 or 32.
  int32_t bitsPerSample() const override { return layout_.pcmFormat.bitsPerSample; }
  // Moves the file to targetFrame: exactly for PCM; for compressed data to
  // the codec block boundary at or before the byte the byte rate gives for it.
  // landedFrame is the first frame decoded from there.
  bool seek(uint64_t targetFrame, uint64_t& landedFrame) override;
  void resetForSeek() override;
  engine::DecodeResult decodeLoop(engine::DecodeLoop& loop) override;
  void rewindAfterRun(engine::DecodeLoop& loop) override;
  bool probe(const std::string& path) override;

  enum class Step { kMore, kEnd, kError };
  // One read-and-decode step: at most `room` bytes of PCM into `out`, read
  // straight from the file for PCM, converted from at most 4096 source bytes
  // otherwise. kEnd: the data is used up and `produced` bytes were the last.
  // The decode loop runs it under the engine's decode lock.
  Step decodeStep(uint8_t* out, uint32_t room, uint32_t& produced);

  // Where the open file's samples lie (empty while closed).
  const WaveLayout& layout() const { return layout_; }
  // Bytes of sample data read so far.
  uint32_t dataConsumed() const;

 private:
  enum class Read { kData, kEnd, kError };
  // Reads up to `count` bytes of sample data at the current position, in
  // whole units of `unit` bytes. `exhausted` once no whole unit is left.
  Read readData(uint8_t* buffer, uint32_t count, uint32_t unit, uint32_t& got, bool& exhausted);
  Step convertStep(uint8_t* out, uint32_t room, uint32_t& produced);

  mutable platform::FileReader reader_;
  WaveLayout layout_;                         // written by open/close only
  std::unique_ptr<platform::AcmStream> acm_;  // playback thread during a run
  uint32_t dataConsumed_ = 0;                 // guarded by reader_.lock()
  uint32_t sourceReadBytes_ = 0;              // whole codec blocks that fit the source buffer
  uint32_t blockPcmBytes_ = 0;                // compressed: PCM bytes one codec block decodes to
  uint64_t heldPcmBytes_ = 0;                 // decoded output the stream still holds; playback thread during a run
  uint8_t source_[kWaveMaxBlockAlign] = {};   // playback thread only
};

}  // namespace cadenzo::decoders
