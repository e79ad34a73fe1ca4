// Local MPEG audio files (.mp3, .mp2, .mpa, RIFF-wrapped, with or without an
// ID3v2 tag): recognised by content, read through a FileReader in 16 KB
// pieces and decoded by libmad into the output blocks.
//
// Threads: setOpenOptions, open, close, probe and seek on the user interface
// thread (open/close under the command lock, seek under both engine locks);
// beginRun, decodeLoop, resetForSeek, rewindAfterRun and endRun on the
// playback thread; setEqualizer on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cadenzo/local_decoder.h"
#include "decoders/mpeg_decoder.h"
#include "decoders/mpeg_stream.h"
#include "platform/file_reader.h"

namespace cadenzo::decoders {

class MpegFileDecoder : public engine::LocalDecoder {
 public:
  static constexpr uint32_t kInputBytes = 16384;

  SourceKind kind() const override { return SOURCE_MPEG; }
  void setOpenOptions(const OutputOptions& options) override { scanCompletely_ = options.scanCompletely != 0; }
  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override;
  void close() override;
  bool equalizesItself() const override { return true; }
  void setEqualizer(const EqualizerSettings& settings) override { holder_.setEqualizer(settings); }
  void beginRun() override { holder_.create(); }
  void endRun() override { holder_.destroy(); }
  bool seek(uint64_t targetFrame, uint64_t& landedFrame) override;
  void resetForSeek() override;
  engine::DecodeResult decodeLoop(engine::DecodeLoop& loop) override;
  void rewindAfterRun(engine::DecodeLoop& loop) override;
  bool probe(const std::string& path) override { return isMpegFile(path); }
  // The ID3v1 tag at the end of the open file, or of any MPEG file.
  bool readTag(TagInfo& tag) override;
  bool readFileTag(const std::string& path, TagInfo& tag) override;

  const MpegLayout& layout() const { return layout_; }

 private:
  platform::FileReader reader_;
  std::string path_;             // written by open/close only
  MpegLayout layout_;            // written by open/close only
  bool scanCompletely_ = false;  // user interface thread
  bool openedScanning_ = false;  // how the open file was measured; seeks follow it
  MpegDecoderHolder holder_;
  std::vector<uint8_t> input_;  // playback thread only
  uint32_t filled_ = 0;         // playback thread only; reset by resetForSeek under the decode lock
};

}  // namespace cadenzo::decoders
