// The three stream loops (MPEG audio, Ogg Vorbis, decoder plug-in). Each one
// runs on the playback thread after the prebuffer wait, checks for an
// underrun before every read, and ends the run itself through finishRun.
//
// At the end of the data the reader's last read comes up short and fails;
// the bytes it did deliver are decoded before the run drains, so a download
// plays to its last frame. When a radio's connection breaks, the read fails
// the same way: what arrived is decoded and the next underrun check
// reconnects.
#include <mad.h>

#include <algorithm>
#include <cstring>

#include "decoders/mpeg_decode_step.h"
#include "decoders/vorbis_comments.h"
#include "engine/player_engine.h"
#include "platform/text.h"

using cadenzo::decoders::MpegHeader;
using cadenzo::decoders::VorbisStreamDecoder;
using cadenzo::engine::StreamPlugin;

PlayerEngine::StreamRead PlayerEngine::readMore(uint8_t* buffer, uint32_t& filled, bool& last) {
  if (underrunCheck() == Underrun::kRunEnded) return StreamRead::kRunEnded;
  uint32_t got = 0;
  const bool ok = streamReader_.read(buffer + filled, kStreamReadBytes - filled, got);
  if (stopRequested()) return StreamRead::kStopped;
  filled += got;
  // A successful read of nothing means the buffer is full of undecodable bytes.
  last = ok ? got == 0 : noReconnect();
  return StreamRead::kData;
}

void PlayerEngine::runMpegStream(uint8_t* buffer, uint32_t filled) {
  MpegHeader stream;
  stream.mpegVersion = format_.mpegVersion;
  stream.mpegLayer = format_.mpegLayer;
  stream.sampleRate = format_.sampleRate;
  stream.channels = format_.channels;  // as the output was opened
  // The detection bytes hold the start of the stream: they are decoded first.
  bool haveInput = filled > 0;
  bool last = false;
  while (!stopRequested()) {
    if (!haveInput) {
      const StreamRead read = readMore(buffer, filled, last);
      if (read == StreamRead::kRunEnded) return;
      if (read == StreamRead::kStopped) break;
    }
    haveInput = false;
    uint32_t length = filled;
    if (last) {
      // libmad decodes a frame only when MAD_BUFFER_GUARD bytes follow it.
      std::memset(buffer + filled, 0, MAD_BUFFER_GUARD);
      length += MAD_BUFFER_GUARD;
    }
    uint32_t consumed = 0;
    cadenzo::decoders::mpegDecodeStep(*this, streamMpeg_, stream, buffer, length, consumed);
    if (stopRequested()) break;
    if (last) {
      finishRun(true, false);
      return;
    }
    consumed = std::min(consumed, filled);
    std::memmove(buffer, buffer + consumed, filled - consumed);
    filled -= consumed;
  }
  finishStopped();
}

void PlayerEngine::runPluginStream(uint8_t* buffer) {
  StreamPlugin& plugin = *streamPlugins_[static_cast<size_t>(streamPluginIndex_)];
  uint32_t filled = 0;
  bool last = false;
  while (!stopRequested()) {
    if (!last) {
      const StreamRead read = readMore(buffer, filled, last);
      if (read == StreamRead::kRunEnded) return;
      if (read == StreamRead::kStopped) break;
    }
    uint32_t room = 0;
    if (blockSpace(room) == nullptr) continue;
    block_->bytesRecorded = 0;
    block_->bufferLength = blockBytes_;
    uint32_t consumed = 0;
    const StreamPlugin::Result result = plugin.decodeStream(buffer, filled, consumed, *block_);
    if (result == StreamPlugin::kError) {
      failUndecodable();
      return;
    }
    const uint32_t bytes = std::min(block_->bytesRecorded, blockBytes_);
    if (bytes > 0) {
      produced(bytes);
      flushBlock();
    }
    if (result == StreamPlugin::kEnd) {
      finishRun(true, false);
      return;
    }
    consumed = std::min(consumed, filled);
    std::memmove(buffer, buffer + consumed, filled - consumed);
    filled -= consumed;
    // After the last read the plug-in is called until it has nothing left.
    if (last && consumed == 0 && bytes == 0) {
      finishRun(true, false);
      return;
    }
  }
  finishStopped();
}

void PlayerEngine::runVorbisStream(uint8_t* buffer, uint32_t firstLength) {
  if (firstLength < kStreamReadBytes) {
    failUndecodable();
    return;
  }
  bool lastInput = false;
  for (;;) {
    if (vorbisStream_->streamChanged()) {
      reportVorbisTitle();
      if (!followVorbisFormat()) return;
    }
    if (stopRequested()) {
      finishStopped();
      return;
    }
    // The underrun check comes before each read only: while the decoder still
    // holds input it goes on decoding whatever the network does.
    if (vorbisStream_->wantsInput()) {
      if (lastInput) {
        finishRun(true, false);
        return;
      }
      const Underrun underrun = underrunCheck();
      if (underrun == Underrun::kRunEnded) return;
      if (underrun == Underrun::kReconnected) {
        // A new connection starts a new logical stream.
        if (!redetectVorbis(buffer)) {
          finishRun(!stopRequested(), outputLost_ != 0);
          return;
        }
        continue;
      }
      uint8_t* input = vorbisStream_->inputArea();
      if (input == nullptr) {
        failUndecodable();
        return;
      }
      uint32_t got = 0;
      const bool ok = streamReader_.read(input, VorbisStreamDecoder::kInputBytes, got);
      if (stopRequested()) continue;
      vorbisStream_->inputWritten(got);
      if (!ok && noReconnect()) {
        if (got == 0) {
          finishRun(true, false);
          return;
        }
        lastInput = true;
      }
    }
    uint32_t room = 0;
    uint8_t* out = blockSpace(room);
    if (out == nullptr) continue;
    uint32_t written = 0;
    const VorbisStreamDecoder::Result result = vorbisStream_->decode(out, room, written);
    produced(written);
    if (result == VorbisStreamDecoder::kBlockFull) {
      flushBlock();
    } else if (result == VorbisStreamDecoder::kCorrupt) {
      failUndecodable();
      return;
    }
  }
}

// After a reconnect: the first bytes of the new connection must start an Ogg
// Vorbis stream again. False when they cannot be read or do not.
bool PlayerEngine::redetectVorbis(uint8_t* buffer) {
  uint32_t got = 0;
  if (!streamReader_.read(buffer, kStreamReadBytes, got) && (got == 0 || stopRequested())) return false;
  vorbisStream_ = cadenzo::engine::openVorbisStream(buffer, got);
  if (!vorbisStream_) return false;
  setStreamFormat(cadenzo::engine::vorbisStreamFormat(vorbisStream_->info()));
  return true;
}

namespace {

std::string slotText(const char16_t* slot) {
  size_t n = 0;
  while (n < cadenzo::decoders::kCommentSlotUnits && slot[n] != 0) ++n;
  return cadenzo::platform::utf16ToUtf8(std::u16string_view(slot, n));
}

}  // namespace

// A logical stream of another rate or channel count plays through an output
// reopened for it. False when the run has been finished.
bool PlayerEngine::followVorbisFormat() {
  const VorbisStreamDecoder::Info info = vorbisStream_->info();
  if (info.channels != outputChannels_ || info.sampleRate != outputRate_) {
    switch (switchOutputFormat(info.channels, info.sampleRate)) {
      case FormatSwitch::kSwitched: break;
      case FormatSwitch::kFailed: finishRun(false, true); return false;
      case FormatSwitch::kInterrupted: finishStopped(); return false;  // streams never seek
    }
  }
  setStreamFormat(cadenzo::engine::vorbisStreamFormat(info));
  return true;
}

// Announces a logical stream's title, once its comments are complete.
void PlayerEngine::reportVorbisTitle() {
  cadenzo::decoders::CommentSlots slots;
  cadenzo::decoders::readComments(vorbisStream_->comments(), slots);
  const std::string title = slotText(slots.title);
  if (title.empty()) return;
  const std::string artist = slotText(slots.artist);
  // On one line, whatever the comments hold.
  const std::string text = cadenzo::platform::controlsToSpaces(artist.empty() ? title : artist + " - " + title);
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    streamTitle_ = text;
  }
  const size_t n = std::min(text.size(), postedTitle_.size() - 1);
  std::memcpy(postedTitle_.data(), text.data(), n);
  postedTitle_[n] = '\0';
  post(WM_MAP_TITLE, reinterpret_cast<uintptr_t>(postedTitle_.data()), 0);
}
