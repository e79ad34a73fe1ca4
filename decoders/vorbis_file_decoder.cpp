#include "decoders/vorbis_file_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "decoders/vorbis_source.h"
#include "decoders/vorbis_tag.h"
#include "engine/player_engine.h"

namespace cadenzo::decoders {

namespace {

// Tremor's test open; with `needSamples` the open is completed and the file
// must hold at least one sample. A failed open step has already cleared
// Tremor's state without closing the file; after success ov_clear closes it.
bool testOpen(const std::string& path, bool needSamples) {
  std::FILE* file = openVorbisSource(path);
  if (file == nullptr) return false;
  OggVorbis_File test{};
  if (ov_test_callbacks(file, &test, nullptr, 0, kVorbisStdioCallbacks) != 0 ||
      (needSamples && ov_test_open(&test) != 0)) {
    std::fclose(file);
    return false;
  }
  const bool accepted = !needSamples || ov_pcm_total(&test, -1) > 0;
  ov_clear(&test);
  return accepted;
}

}  // namespace

bool isVorbisFile(const std::string& path) { return testOpen(path, false); }

bool VorbisFileDecoder::probe(const std::string& path) { return testOpen(path, true); }

VorbisFileDecoder::~VorbisFileDecoder() { close(); }

bool VorbisFileDecoder::open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) {
  close();
  std::FILE* file = openVorbisSource(path);
  if (file == nullptr) return false;
  // On failure Tremor clears its state but leaves the file to us.
  if (ov_open_callbacks(file, &file_, nullptr, 0, kVorbisStdioCallbacks) < 0) {
    std::fclose(file);
    file_ = OggVorbis_File{};
    return false;
  }
  // Negative for a source Tremor could not measure (not seekable).
  const ogg_int64_t total = ov_pcm_total(&file_, -1);
  const vorbis_info* info = ov_info(&file_, -1);
  if (total <= 0 || info == nullptr || info->channels <= 0 || info->rate <= 0 || info->rate > INT32_MAX) {
    ov_clear(&file_);  // closes the file
    file_ = OggVorbis_File{};
    return false;
  }
  format = engine::SourceFormat{};
  format.channels = info->channels;
  format.sampleRate = static_cast<int32_t>(info->rate);
  format.bitrate = static_cast<int32_t>(info->bitrate_nominal / 1000);
  totalSamples = static_cast<uint64_t>(total);
  vorbisTagFromComments(ov_comment(&file_, 0), tag_);
  open_ = true;
  return true;
}

bool VorbisFileDecoder::readTag(TagInfo& tag) {
  if (!open_) return false;
  tag = tag_;
  return true;
}

bool VorbisFileDecoder::readFileTag(const std::string& path, TagInfo& tag) { return readVorbisFileTag(path, tag); }

void VorbisFileDecoder::close() {
  if (!open_) return;
  ov_clear(&file_);
  file_ = OggVorbis_File{};
  open_ = false;
  tag_ = TagInfo{};
}

bool VorbisFileDecoder::seek(uint64_t targetFrame, uint64_t& landedFrame) {
  if (!open_ || targetFrame > static_cast<uint64_t>(INT64_MAX)) return false;
  if (ov_pcm_seek(&file_, static_cast<ogg_int64_t>(targetFrame)) != 0) return false;
  const ogg_int64_t at = ov_pcm_tell(&file_);
  if (at < 0) return false;
  landedFrame = static_cast<uint64_t>(at);
  return true;
}

void VorbisFileDecoder::rewindAfterRun(PlayerEngine& engine) {
  if (open_ && ov_pcm_seek(&file_, 0) == 0) engine.requestSeekReset();
}

engine::DecodeResult VorbisFileDecoder::decodeLoop(PlayerEngine& engine) {
  if (!open_) return engine::kDecodeError;
  // Large blocks go out once less than kReadRoomBytes are free. Blocks that
  // are smaller than that to begin with (mono 16-bit at 11025 Hz and below)
  // would then never be read into, so those are filled to the end.
  const bool smallBlocks = engine.output().blockSize() < kReadRoomBytes;
  while (!engine.stopRequested()) {
    uint32_t room = 0;
    uint8_t* space = engine.blockSpace(room);
    if (space == nullptr) continue;
    if (!smallBlocks && room < kReadRoomBytes) {
      engine.flushBlock();
      if (engine.tailReached()) return engine::kDecodeEnd;
      continue;
    }
    if (!engine.beginStep()) continue;
    // ov_read gives whole frames of the current link and 0 when not even
    // one fits, which would read as the end; a chain may change channels.
    const vorbis_info* info = ov_info(&file_, -1);
    const uint32_t frameBytes = info != nullptr && info->channels > 0 ? 2u * static_cast<uint32_t>(info->channels) : 0;
    if (frameBytes == 0) {
      engine.endStep();
      return engine::kDecodeError;
    }
    if (room < frameBytes) {
      engine.endStep();
      engine.flushBlock();
      if (engine.tailReached()) return engine::kDecodeEnd;
      continue;
    }
    const int request = static_cast<int>(std::min<uint32_t>(room, INT_MAX));
    const long got = ov_read(&file_, reinterpret_cast<char*>(space), request, nullptr);
    engine.endStep();
    if (got < 0) return engine::kDecodeError;  // holes included
    if (got == 0) return engine::kDecodeEnd;
    engine.produced(static_cast<uint32_t>(std::min<long>(got, room)));
    if (engine.tailReached()) return engine::kDecodeEnd;
  }
  return engine::kDecodeStopped;
}

}  // namespace cadenzo::decoders
