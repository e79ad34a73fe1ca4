#include "decoders/vorbis_file_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "cadenzo/decode_loop.h"
#include "decoders/vorbis_source.h"
#include "decoders/vorbis_tag.h"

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

// Every link's length and format; empty for a source Tremor could not
// measure (not seekable, so it gives negative lengths).
VorbisLinks readLinks(OggVorbis_File& file) {
  std::vector<VorbisLinks::Link> links;
  const long count = ov_streams(&file);
  for (long i = 0; i < count && i < INT_MAX; ++i) {
    const int index = static_cast<int>(i);
    const vorbis_info* info = ov_info(&file, index);
    if (info == nullptr || info->rate > INT32_MAX) return VorbisLinks{};
    links.push_back({ov_pcm_total(&file, index), info->channels, static_cast<int32_t>(info->rate)});
  }
  return VorbisLinks(std::move(links));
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
  links_ = readLinks(file_);
  if (links_.empty() || links_.totalFrames() == 0) {
    ov_clear(&file_);  // closes the file
    file_ = OggVorbis_File{};
    links_ = VorbisLinks{};
    return false;
  }
  format = engine::SourceFormat{};
  format.channels = links_.first().channels;
  format.sampleRate = links_.first().rate;
  format.bitrate = static_cast<int32_t>(ov_info(&file_, 0)->bitrate_nominal / 1000);
  totalSamples = links_.totalFrames();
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
  links_ = VorbisLinks{};
}

bool VorbisFileDecoder::seek(uint64_t targetFrame, uint64_t& landedFrame) {
  if (!open_) return false;
  const int64_t target = links_.toTremor(targetFrame);
  if (target < 0 || ov_pcm_seek(&file_, target) != 0) return false;
  const ogg_int64_t at = ov_pcm_tell(&file_);
  if (at < 0) return false;
  landedFrame = links_.fromTremor(at);
  return true;
}

void VorbisFileDecoder::rewindAfterRun(engine::DecodeLoop& loop) {
  if (open_ && ov_pcm_seek(&file_, 0) == 0) loop.requestSeekReset();
}

engine::DecodeResult VorbisFileDecoder::decodeLoop(engine::DecodeLoop& loop) {
  if (!open_) return engine::kDecodeError;
  while (!loop.stopRequested()) {
    uint32_t room = 0;
    uint8_t* space = loop.blockSpace(room);
    if (space == nullptr) continue;
    // Large blocks go out once less than kReadRoomBytes are free. Blocks that
    // are smaller than that to begin with (mono 16-bit at 11025 Hz and below)
    // would then never be read into, so those are filled to the end. ov_read
    // gives whole frames and 0 when not even one fits, which would read as
    // the end; the next link may have more channels than this one.
    const bool smallBlocks = loop.outputBlockBytes() < kReadRoomBytes;
    if ((!smallBlocks && room < kReadRoomBytes) || room < links_.maxFrameBytes()) {
      loop.flushBlock();
      if (loop.tailReached()) return engine::kDecodeEnd;
      continue;
    }
    if (!loop.beginStep()) continue;
    const int request = static_cast<int>(std::min<uint32_t>(room, INT_MAX));
    int link = -1;
    const long got = ov_read(&file_, reinterpret_cast<char*>(space), request, &link);
    const vorbis_info* info = got > 0 ? ov_info(&file_, link) : nullptr;
    loop.endStep();
    if (got < 0) return engine::kDecodeError;  // holes included
    if (got == 0) return engine::kDecodeEnd;
    if (info == nullptr) return engine::kDecodeError;
    const uint32_t bytes = static_cast<uint32_t>(std::min<long>(got, room));
    if (info->channels != loop.outputChannels() || info->rate != loop.outputRate()) {
      // The first PCM of a link in another format: kept aside while the
      // output reopens, then written to it. A seek or stop meanwhile makes
      // it stale.
      switchPcm_.assign(space, space + bytes);
      switch (loop.switchOutputFormat(info->channels, static_cast<int32_t>(info->rate))) {
        case engine::DecodeLoop::FormatSwitch::kFailed: return engine::kDecodeError;
        case engine::DecodeLoop::FormatSwitch::kInterrupted: continue;
        case engine::DecodeLoop::FormatSwitch::kSwitched: break;
      }
      (void)loop.writePcm(switchPcm_.data(), bytes);
    } else {
      loop.produced(bytes);
    }
    if (loop.tailReached()) return engine::kDecodeEnd;
  }
  return engine::kDecodeStopped;
}

}  // namespace cadenzo::decoders
