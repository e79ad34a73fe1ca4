#include "decoders/vorbis_stream_decoder.h"

#include <algorithm>
#include <climits>

namespace cadenzo::decoders {

namespace {

// Tremor's samples carry 9 more fraction bits than 16-bit PCM; the same
// shift and clamp as its own ov_read.
void writeFrames(uint8_t* out, ogg_int32_t* const* pcm, int channels, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const int32_t sample = std::clamp<int32_t>(pcm[c][i] >> 9, -32768, 32767);
      *out++ = static_cast<uint8_t>(sample & 0xff);
      *out++ = static_cast<uint8_t>((sample >> 8) & 0xff);
    }
  }
}

}  // namespace

VorbisStreamDecoder::VorbisStreamDecoder() { ogg_sync_init(&sync_); }

VorbisStreamDecoder::~VorbisStreamDecoder() {
  releaseStream();
  ogg_sync_clear(&sync_);
}

uint8_t* VorbisStreamDecoder::inputArea() {
  if (inputArea_ == nullptr) inputArea_ = reinterpret_cast<uint8_t*>(ogg_sync_buffer(&sync_, kInputBytes));
  return inputArea_;
}

void VorbisStreamDecoder::inputWritten(uint32_t bytes) {
  if (inputArea_ == nullptr) return;  // nothing was handed out to write into
  ogg_sync_wrote(&sync_, static_cast<long>(std::min(bytes, kInputBytes)));
  inputArea_ = nullptr;
  if (bytes > 0) wantsInput_ = false;
}

void VorbisStreamDecoder::releaseStream() {
  if (synthInit_) {
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
  }
  if (codecInit_) {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  if (streamInit_) ogg_stream_clear(&stream_);
  synthInit_ = codecInit_ = streamInit_ = false;
  block_ = vorbis_block{};
  dsp_ = vorbis_dsp_state{};
  comment_ = vorbis_comment{};
  info_ = vorbis_info{};
  stream_ = ogg_stream_state{};
}

void VorbisStreamDecoder::fail() {
  headerCount_ = -1;
  pendingSamples_ = 0;
  wantsInput_ = false;
}

VorbisStreamDecoder::Step VorbisStreamDecoder::startStream() {
  const int got = ogg_sync_pageout(&sync_, &page_);
  if (got == 0) return Step::kNeedInput;
  if (got != 1) return Step::kFailed;
  started_ = true;
  ogg_stream_init(&stream_, ogg_page_serialno(&page_));
  streamInit_ = true;
  vorbis_info_init(&info_);
  vorbis_comment_init(&comment_);
  codecInit_ = true;
  if (ogg_stream_pagein(&stream_, &page_) != 0 || ogg_stream_packetout(&stream_, &packet_) != 1 ||
      vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) {
    releaseStream();
    return Step::kFailed;
  }
  headerCount_ = 0;
  restart_ = false;
  pageEnded_ = ogg_page_eos(&page_) != 0;
  return Step::kReady;
}

VorbisStreamDecoder::Step VorbisStreamDecoder::readRemainingHeaders() {
  if (headerCount_ < 0) return Step::kFailed;
  if (headerCount_ > 1) return Step::kReady;
  for (;;) {
    while (headerCount_ < 2) {
      const int got = ogg_stream_packetout(&stream_, &packet_);
      if (got == 0) break;
      if (got < 0 || vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) {
        fail();
        return Step::kFailed;
      }
      ++headerCount_;
    }
    if (headerCount_ >= 2) break;
    // A stream that ends inside its headers can never be decoded, and the
    // next stream's pages would be ignored while it waits.
    if (pageEnded_) {
      fail();
      return Step::kFailed;
    }
    const int got = ogg_sync_pageout(&sync_, &page_);
    if (got == 0) return Step::kNeedInput;
    if (got != 1) {
      fail();
      return Step::kFailed;
    }
    // Pages of other logical streams are refused here and so skipped.
    if (ogg_stream_pagein(&stream_, &page_) == 0 && ogg_page_eos(&page_)) pageEnded_ = true;
  }
  if (vorbis_synthesis_init(&dsp_, &info_) != 0) {
    fail();
    return Step::kFailed;
  }
  vorbis_block_init(&dsp_, &block_);
  synthInit_ = true;
  changed_ = true;
  return Step::kReady;
}

void VorbisStreamDecoder::endStream() {
  pendingSamples_ = 0;
  headerCount_ = 0;
  releaseStream();
  restart_ = true;
  pageEnded_ = false;
}

bool VorbisStreamDecoder::readHeaders() {
  if (started_ || headerCount_ < 0) return false;
  if (startStream() != Step::kReady) {
    // Drop what was given; the caller may try again with fresh input.
    started_ = false;
    restart_ = true;
    ogg_sync_reset(&sync_);
    inputArea_ = nullptr;
    wantsInput_ = true;
    return false;
  }
  const Step rest = readRemainingHeaders();
  wantsInput_ = rest == Step::kNeedInput;
  return true;
}

VorbisStreamDecoder::Info VorbisStreamDecoder::info() const {
  Info out;
  if (!codecInit_) return out;
  out.channels = info_.channels;
  out.sampleRate = static_cast<int32_t>(std::clamp<long>(info_.rate, 0, INT32_MAX));
  out.nominalBitrate = static_cast<int32_t>(std::clamp<long>(info_.bitrate_nominal, INT32_MIN, INT32_MAX));
  return out;
}

const vorbis_comment* VorbisStreamDecoder::comments() const { return codecInit_ ? &comment_ : nullptr; }

bool VorbisStreamDecoder::streamChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

uint32_t VorbisStreamDecoder::frameBytes() const {
  return info_.channels > 0 ? 2u * static_cast<uint32_t>(info_.channels) : 0;
}

bool VorbisStreamDecoder::writePending(uint8_t* output, uint32_t room, uint32_t& bytesWritten) {
  ogg_int32_t** pcm = nullptr;
  const int available = vorbis_synthesis_pcmout(&dsp_, &pcm);
  const uint32_t frameSize = frameBytes();
  if (available <= 0 || frameSize == 0) {
    pendingSamples_ = 0;
    splitting_ = false;
    return true;
  }
  uint32_t frames = std::min(pendingSamples_, static_cast<uint32_t>(available));
  const uint32_t space = (room - bytesWritten) / frameSize;
  if (frames > space) {
    // A block that cannot hold the piece receives nothing. A fresh block
    // after such a refusal that is too small as well never will, so it
    // takes what fits.
    if (!splitting_ || bytesWritten > 0 || space == 0) return false;
    frames = space;
  }
  writeFrames(output + bytesWritten, pcm, info_.channels, frames);
  if (vorbis_synthesis_read(&dsp_, static_cast<int>(frames)) != 0) {
    fail();
    return false;
  }
  bytesWritten += frames * frameSize;
  pendingSamples_ -= frames;
  if (pendingSamples_ > 0) return false;
  splitting_ = false;
  return true;
}

VorbisStreamDecoder::Drain VorbisStreamDecoder::drainSynthesis(uint8_t* output, uint32_t room, uint32_t& bytesWritten) {
  const uint32_t frameSize = frameBytes();
  if (frameSize == 0) return Drain::kBroken;
  for (;;) {
    ogg_int32_t** pcm = nullptr;
    const int available = vorbis_synthesis_pcmout(&dsp_, &pcm);
    if (available <= 0) return Drain::kDrained;
    const auto frames = static_cast<uint32_t>(available);
    if ((room - bytesWritten) / frameSize < frames) {
      pendingSamples_ = frames;
      return Drain::kFull;
    }
    writeFrames(output + bytesWritten, pcm, info_.channels, frames);
    if (vorbis_synthesis_read(&dsp_, available) != 0) return Drain::kBroken;
    bytesWritten += frames * frameSize;
  }
}

VorbisStreamDecoder::Result VorbisStreamDecoder::blockFull(uint32_t bytesWritten) {
  // Whatever the caller passes next is a fresh block.
  if (bytesWritten == 0) splitting_ = true;
  wantsInput_ = false;
  return kBlockFull;
}

VorbisStreamDecoder::Result VorbisStreamDecoder::needInput() {
  wantsInput_ = true;
  return kContinue;
}

VorbisStreamDecoder::Result VorbisStreamDecoder::decode(uint8_t* output, uint32_t room, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (headerCount_ < 0) return kCorrupt;
  if (output == nullptr) room = 0;
  wantsInput_ = false;
  if (pendingSamples_ > 0 && !writePending(output, room, bytesWritten)) {
    return headerCount_ < 0 ? kCorrupt : blockFull(bytesWritten);
  }
  for (;;) {
    if (restart_) {
      const Step step = startStream();
      if (step == Step::kNeedInput) return needInput();
      if (step == Step::kFailed) {
        fail();
        return kCorrupt;
      }
    }
    if (headerCount_ < 2) {
      const Step step = readRemainingHeaders();
      if (step == Step::kNeedInput) return needInput();
      if (step == Step::kFailed) return kCorrupt;
      return kContinue;  // a logical stream is ready: the caller may announce it
    }
    // The packets of the page taken last, each drained before the next, so
    // PCM never piles up beyond one packet's worth.
    for (;;) {
      const Drain drained = drainSynthesis(output, room, bytesWritten);
      if (drained == Drain::kBroken) {
        fail();
        return kCorrupt;
      }
      if (drained == Drain::kFull) return blockFull(bytesWritten);
      const int got = ogg_stream_packetout(&stream_, &packet_);
      if (got == 0) break;
      if (got < 0) continue;  // a hole in the data
      if (vorbis_synthesis(&block_, &packet_) == 0) vorbis_synthesis_blockin(&dsp_, &block_);
    }
    if (pageEnded_) {
      endStream();
      continue;
    }
    // Every complete page buffered is decoded before new input is asked for,
    // so pages smaller than the input pieces neither pile up nor get lost
    // when the data ends.
    const int got = ogg_sync_pageout(&sync_, &page_);
    if (got == 0) return needInput();
    if (got < 0) {
      fail();
      return kCorrupt;
    }
    if (ogg_stream_pagein(&stream_, &page_) == 0 && ogg_page_eos(&page_)) pageEnded_ = true;
  }
}

}  // namespace cadenzo::decoders
