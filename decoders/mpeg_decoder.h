// One run's MPEG frame decoder over libmad's low-level stream, frame and
// synthesis calls, with a ten-band equalizer applied to the sub-band samples
// and PCM written at 8, 16, 24 or 32 bits.
#pragma once

#include <mad.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "cadenzo/records.h"

namespace cadenzo::decoders {

// Gains per sub-band (28 fraction bits; 0x10000000 is 1.0) for the settings.
std::array<int32_t, 32> subbandGains(const EqualizerSettings& settings);

class MpegDecoder {
 public:
  enum Result : int {
    kFrameDone = 0,       // a frame was decoded and written whole (or nothing was given)
    kNeedInput = 1,       // the input holds no complete frame
    kOutputFull = 2,      // pending frames wait for the next call with room
    kRecoverable = -1,    // skip a byte and resynchronise
    kUnrecoverable = -2,  // renew the decoder, then as kRecoverable
  };

  MpegDecoder();
  ~MpegDecoder();
  MpegDecoder(const MpegDecoder&) = delete;
  MpegDecoder& operator=(const MpegDecoder&) = delete;

  // Playback thread. Writes pending frames first; then, with input, decodes
  // one frame from `input`, equalizes and synthesises it and writes what
  // fits. Nothing outside [input, input + inputLength) is read: a frame
  // decodes only when MAD_BUFFER_GUARD bytes follow it inside the input, so
  // the caller pads the end of the data with that many zero bytes. bits is
  // 8, 16, 24 or 32; any other value is written as 16. channels is the
  // output's (1, else 2): a file may switch between mono and stereo frames,
  // and each frame is mixed to it.
  Result decode(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t outputRoom, int32_t bits,
                int32_t channels, bool halfRate, uint32_t& bytesUsed, uint32_t& bytesWritten);
  uint32_t pendingFrames() const { return pending_; }
  // Channels of the last synthesised frame.
  int32_t channels() const;

  // Any thread: takes effect from the next frame (a frame may see a mix).
  void applyEqualizer(const EqualizerSettings& settings);

 private:
  void equalize();
  void writePcm(uint8_t* out, uint32_t firstFrame, uint32_t frames, int32_t bits, int32_t channels) const;
  mad_stream stream_{};  // playback thread only
  mad_frame frame_{};    // playback thread only
  mad_synth synth_{};    // playback thread only; pcm holds the pending frames
  // Written by applyEqualizer from any thread, read once per frame by decode;
  // each value is independent, so a frame may see a mix of old and new.
  std::array<std::atomic<int32_t>, 32> gains_;
  std::atomic<int32_t> eqOn_{0};
  uint32_t pending_ = 0;  // playback thread only
};

// The engine's holder of the current run's decoder and of the equalizer
// settings. create/renew/destroy and current() on the playback thread;
// setEqualizer from any thread.
class MpegDecoderHolder {
 public:
  MpegDecoderHolder();
  void create();
  void renew();
  void destroy();
  // The run's decoder; null between runs. Playback thread only.
  MpegDecoder* current() { return decoder_.get(); }
  void setEqualizer(const EqualizerSettings& settings);

 private:
  std::mutex mutex_;
  EqualizerSettings settings_{};          // guarded by mutex_
  std::unique_ptr<MpegDecoder> decoder_;  // replaced under mutex_; used by the playback thread
};

}  // namespace cadenzo::decoders
