// Local Ogg Vorbis files: opened by path with the C library and decoded by
// Tremor's vorbisfile layer straight into the output blocks as 16-bit
// interleaved PCM.
//
// Threads: open, close and probe run on the user interface thread under the
// engine's command lock while no run exists; seek runs there under both
// engine locks; decodeLoop and rewindAfterRun run on the playback thread,
// every Tremor call of theirs under the decode lock. So the OggVorbis_File is
// never used by two threads at once.
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cadenzo/local_decoder.h"
#include "decoders/vorbis_links.h"

namespace cadenzo::decoders {

// True when Tremor's test open accepts the file. False for an empty path or
// one that cannot be opened (anything but a regular file included). The file
// is closed exactly once either way.
bool isVorbisFile(const std::string& path);

class VorbisFileDecoder : public engine::LocalDecoder {
 public:
  // The loop reads only into blocks with at least this much room (smaller
  // blocks than this are filled to the end instead).
  static constexpr uint32_t kReadRoomBytes = 4096;

  VorbisFileDecoder() = default;
  ~VorbisFileDecoder() override;
  VorbisFileDecoder(const VorbisFileDecoder&) = delete;
  VorbisFileDecoder& operator=(const VorbisFileDecoder&) = delete;

  SourceKind kind() const override { return SOURCE_VORBIS; }
  // Refuses files Tremor cannot open fully (not Vorbis, not seekable) and
  // files of 0 samples. The format is the first link's; totalSamples is the
  // length of every link together, in frames of the first link's rate.
  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override;
  void close() override;
  // Sample-exact within a link: landedFrame is where Tremor's decoder stands
  // afterwards. Frames count at the first link's rate throughout the chain.
  bool seek(uint64_t targetFrame, uint64_t& landedFrame) override;
  engine::DecodeResult decodeLoop(engine::DecodeLoop& loop) override;
  void rewindAfterRun(engine::DecodeLoop& loop) override;
  // isVorbisFile, and the file must hold samples: what open would refuse is
  // not called playable.
  bool probe(const std::string& path) override;
  // The first link's comments, as the open file held them when it was
  // opened (the path may name another file by now; the playback thread's
  // decoder state is never touched from another thread).
  bool readTag(TagInfo& tag) override;
  bool readFileTag(const std::string& path, TagInfo& tag) override;

 private:
  OggVorbis_File file_{};           // see the thread note above
  bool open_ = false;               // written by open/close only
  TagInfo tag_{};                   // written by open/close only
  VorbisLinks links_;               // written by open/close only
  std::vector<uint8_t> switchPcm_;  // playback thread only
};

}  // namespace cadenzo::decoders
