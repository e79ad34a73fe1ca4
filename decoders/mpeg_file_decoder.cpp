#include "decoders/mpeg_file_decoder.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "cadenzo/decode_loop.h"
#include "decoders/id3v1.h"
#include "decoders/mpeg_decode_step.h"

namespace cadenzo::decoders {

bool MpegFileDecoder::open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) {
  close();
  if (!isMpegFile(path) || !reader_.open(path)) return false;
  MpegLayout layout;
  if (!openMpegStream(reader_, scanCompletely_, layout)) {
    reader_.close();
    return false;
  }
  layout_ = layout;
  path_ = path;
  openedScanning_ = scanCompletely_;
  format = {};
  format.mpegVersion = layout.format.mpegVersion;
  format.mpegLayer = layout.format.mpegLayer;
  format.channels = layout.format.channels;
  format.sampleRate = layout.format.sampleRate;
  format.bitrate = layout.format.bitrate;
  format.frameBytes = layout.format.frameBytes;
  format.samplesPerFrame = layout.format.samplesPerFrame;
  totalSamples = layout.totalSamples;
  return true;
}

void MpegFileDecoder::close() {
  reader_.close();
  path_.clear();
  layout_ = MpegLayout{};
}

bool MpegFileDecoder::readTag(TagInfo& tag) { return !path_.empty() && readId3v1(path_, tag); }

bool MpegFileDecoder::readFileTag(const std::string& path, TagInfo& tag) {
  return isMpegFile(path) && readId3v1(path, tag);
}

bool MpegFileDecoder::seek(uint64_t targetFrame, uint64_t& landedFrame) {
  if (!seekMpegStream(reader_, layout_, openedScanning_, targetFrame)) return false;
  // Playback goes on from the frame that holds the target; the engine counts
  // the position from the target itself.
  landedFrame = targetFrame;
  return true;
}

void MpegFileDecoder::resetForSeek() {
  holder_.renew();
  filled_ = 0;
}

void MpegFileDecoder::rewindAfterRun(engine::DecodeLoop& loop) {
  (void)loop;
  reader_.seek(0, platform::FileReader::kFromBegin);
  filled_ = 0;
}

engine::DecodeResult MpegFileDecoder::decodeLoop(engine::DecodeLoop& loop) {
  // Room for MAD_BUFFER_GUARD zero bytes after the last frame: libmad decodes
  // a frame only when that many bytes follow it.
  uint32_t capacity = kInputBytes;
  try {
    input_.resize(capacity + MAD_BUFFER_GUARD);
  } catch (const std::bad_alloc&) {
    capacity = 2048;
    try {
      input_.resize(capacity + MAD_BUFFER_GUARD);
    } catch (const std::bad_alloc&) {
      return engine::kDecodeError;
    }
  }
  auto keepUnconsumed = [this](uint32_t consumed) {
    if (consumed >= filled_) {
      filled_ = 0;
      return;
    }
    std::memmove(input_.data(), input_.data() + consumed, filled_ - consumed);
    filled_ -= consumed;
  };
  bool atEnd = false;
  while (!loop.stopRequested()) {
    if (!loop.beginStep()) {
      atEnd = false;  // a seek was handled; resetForSeek emptied the buffer
      continue;
    }
    uint32_t got = 0;
    errno = 0;
    if (!reader_.read(input_.data() + filled_, capacity - filled_, got)) {
      if (errno != 0) {
        loop.endStep();
        return engine::kDecodeError;
      }
      atEnd = true;
    } else if (got == 0) {
      atEnd = true;
    }
    loop.endStep();
    filled_ += got;

    uint32_t length = filled_;
    if (atEnd) {
      std::memset(input_.data() + filled_, 0, MAD_BUFFER_GUARD);
      length += MAD_BUFFER_GUARD;
    }
    uint32_t consumed = 0;
    const MpegStepResult step = mpegDecodeStep(loop, holder_, layout_.format, input_.data(), length, consumed);
    if (loop.tailReached()) return engine::kDecodeEnd;
    if (step == MpegStepResult::kInterrupted) {
      keepUnconsumed(consumed);  // a stop ends the loop; a seek is handled by the next step
      continue;
    }
    if (atEnd) {
      filled_ = 0;
      return engine::kDecodeEnd;  // the engine drains and, on a seek, calls the loop again
    }
    keepUnconsumed(consumed);
  }
  return engine::kDecodeStopped;
}

}  // namespace cadenzo::decoders
