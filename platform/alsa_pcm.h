// The calls the ALSA backend makes on its PCM, behind a small interface, so
// the backend's own logic (the write loop, recovery, the delay arithmetic,
// pause) also runs on a stand-in PCM whose delay and state a test sets.
// Results follow alsa-lib: 0 or a count on success, a negative errno on
// failure. Called from one thread at a time, like the driver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave_driver.h"

namespace cadenzo::platform {

class AlsaPcm {
 public:
  // The PCM states the backend tells apart; kOther for the rest.
  enum class State { kOther, kPrepared, kRunning, kXrun, kDraining, kPaused };
  struct Setup {
    uint64_t bufferFrames = 0;
    uint64_t periodFrames = 0;
    bool canPause = false;
  };

  virtual ~AlsaPcm() = default;
  // Opens the PCM non-blocking and configures it for the format, with a
  // start threshold of a whole buffer. kWaveOk, kWaveAllocated,
  // kWaveBadDevice, kWaveBadFormat, kWaveNoMemory or kWaveError.
  virtual uint32_t open(const PcmFormat& format, Setup& setup) = 0;
  virtual int64_t writeFrames(const uint8_t* data, uint32_t frames) = 0;
  // > 0 when there is room, 0 when timeoutMs passed without.
  virtual int wait(int timeoutMs) = 0;
  // Frames between the application pointer and what is heard now.
  virtual int delay(int64_t& frames) = 0;
  virtual State state() = 0;
  virtual int64_t avail() = 0;
  virtual int start() = 0;
  virtual int pause(bool paused) = 0;
  virtual int drop() = 0;
  virtual int prepare() = 0;
  // snd_pcm_recover, silently.
  virtual int recover(int error) = 0;
  // Releases the PCM; a second call does nothing.
  virtual void close() = 0;
};

// The PCM of that name ("default", "null", "hw:0,0" ...) through alsa-lib.
std::unique_ptr<AlsaPcm> makeSystemAlsaPcm(const std::string& pcmName);
// The ALSA backend on the given PCM.
std::unique_ptr<WaveDriver> makeAlsaDriver(std::unique_ptr<AlsaPcm> pcm);

}  // namespace cadenzo::platform
