// What the engine asks of each kind of local source (MPEG, Ogg Vorbis, WAVE,
// plug-in). Decoders are offered a file in a fixed order; the first that
// accepts it becomes the open source until the engine closes it.
#pragma once

#include <cstdint>
#include <string>

#include "cadenzo/decode_loop.h"
#include "cadenzo/records.h"

namespace cadenzo::engine {

// Format of the open source, cleared by every open and close.
struct SourceFormat {
  int32_t mpegVersion = 0;  // 1, 2, 3 (2.5); 0 for other kinds
  int32_t mpegLayer = 0;    // 1..3; 0 for other kinds
  int32_t channels = 0;
  int32_t sampleRate = 0;       // Hz
  int32_t bitrate = 0;          // kbit/s
  int32_t frameBytes = 0;       // MPEG: average or first frame length
  int32_t samplesPerFrame = 0;  // MPEG: 384, 576 or 1152
};

// Results of decodeLoop.
enum DecodeResult : int { kDecodeEnd = 0, kDecodeStopped = 1, kDecodeError = 2 };

class LocalDecoder {
 public:
  virtual ~LocalDecoder() = default;
  virtual SourceKind kind() const = 0;

  // The output options in force, given before every open (some kinds read
  // the file differently by them).
  virtual void setOpenOptions(const OutputOptions& options) { (void)options; }
  // Called under the command lock with the engine closed. On acceptance the
  // decoder keeps the file open and fills the format and the length in frames.
  virtual bool open(const std::string& path, SourceFormat& format, uint64_t& totalSamples) = 0;
  // Called under the command lock after the run has ended. Closes the file;
  // a decoder that reads through a FileReader owns it.
  virtual void close() = 0;

  // Sample width of a run.
  virtual int32_t bitsPerSample() const { return 16; }
  // MPEG equalizes inside its decoder, and so do plug-ins with that capability;
  // every other kind gets the preamp applied by the engine.
  virtual bool equalizesItself() const { return false; }

  // Any thread: the equalizer changed (kinds that equalize themselves).
  virtual void setEqualizer(const EqualizerSettings& settings) { (void)settings; }
  // Playback thread: a run of the open source prepares its output, or ends.
  virtual void beginRun() {}
  virtual void endRun() {}

  // Called under both engine locks. On success sets where playback continues.
  virtual bool seek(uint64_t targetFrame, uint64_t& landedFrame) = 0;
  // The kind's own part of the seek-reset step (under the decode lock).
  virtual void resetForSeek() {}
  // Playback thread. Follows the contract of cadenzo/decode_loop.h.
  virtual DecodeResult decodeLoop(DecodeLoop& loop) = 0;
  // Playback thread, after a run: back to the start (or release).
  virtual void rewindAfterRun(DecodeLoop& loop) = 0;

  // Tag of the open source.
  virtual bool readTag(TagInfo& tag) {
    (void)tag;
    return false;
  }

  // Content tests and tag reading for any file, without opening it for
  // playback; they never touch the open source.
  virtual bool probe(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool readFileTag(const std::string& path, TagInfo& tag) {
    (void)path;
    (void)tag;
    return false;
  }
};

}  // namespace cadenzo::engine
