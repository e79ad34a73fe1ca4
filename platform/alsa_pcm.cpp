// AlsaPcm on alsa-lib: the only file that talks to libasound.
#include "platform/alsa_pcm.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace cadenzo::platform {
namespace {

// Plays PCM through one non-blocking alsa-lib handle. open() gets the handle, then configure()
// settles the hardware parameters, reports the resulting sizes in Setup and sets the software
// parameters; if that fails, the handle is closed again. The transfer and control calls pass
// straight to the handle, so they need a successful open() first, and they hand back alsa-lib's
// negative error codes, while open() reports kWave codes.
constexpr unsigned kBufferUs = 150000;
constexpr unsigned kPeriodUs = 30000;

void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib prints its errors to stderr by default; every error reaching us is
// reported through our own result codes instead.
void silenceAlsaErrors() {
  // The handler is global to the process, so it is installed once even when several threads open
  // devices.
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaError); });
}

// Busy devices get a code of their own, which alsaPcmExists() relies on to tell "in use" from
// "absent".
uint32_t codeForOpenError(int err) {
  switch (err) {
    case -EBUSY:
    case -EAGAIN: return kWaveAllocated;
    case -ENOENT:
    case -ENODEV:
    case -ENXIO: return kWaveBadDevice;
    default: return kWaveError;
  }
}

snd_pcm_format_t alsaFormat(uint16_t bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;  // packed, as in WAVE files
    case 32: return SND_PCM_FORMAT_S32_LE;
    // configure() turns this into kWaveBadFormat, because setting an unknown format fails.
    default: return SND_PCM_FORMAT_UNKNOWN;
  }
}

class SystemAlsaPcm final : public AlsaPcm {
 public:
  explicit SystemAlsaPcm(std::string pcmName) : pcmName_(std::move(pcmName)) {}
  ~SystemAlsaPcm() override { close(); }

  uint32_t open(const PcmFormat& format, Setup& setup) override {
    silenceAlsaErrors();
    // Non-blocking mode makes a busy device fail at once instead of waiting, and makes a write to
    // a full buffer return -EAGAIN; wait() is then the way to sleep until there is room.
    const int err = snd_pcm_open(&pcm_, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
      pcm_ = nullptr;
      return codeForOpenError(err);
    }
    const uint32_t code = configure(format, setup);
    if (code != kWaveOk) close();
    return code;
  }

  int64_t writeFrames(const uint8_t* data, uint32_t frames) override { return snd_pcm_writei(pcm_, data, frames); }
  int wait(int timeoutMs) override { return snd_pcm_wait(pcm_, timeoutMs); }

  int delay(int64_t& frames) override {
    snd_pcm_sframes_t delay = 0;
    const int err = snd_pcm_delay(pcm_, &delay);
    // Stored even when the call fails, so the result must be checked before frames is used.
    frames = delay;
    return err;
  }

  State state() override {
    switch (snd_pcm_state(pcm_)) {
      case SND_PCM_STATE_PREPARED: return State::kPrepared;
      case SND_PCM_STATE_RUNNING: return State::kRunning;
      case SND_PCM_STATE_XRUN: return State::kXrun;
      case SND_PCM_STATE_DRAINING: return State::kDraining;
      case SND_PCM_STATE_PAUSED: return State::kPaused;
      default: return State::kOther;
    }
  }

  int64_t avail() override { return snd_pcm_avail(pcm_); }
  int start() override { return snd_pcm_start(pcm_); }
  int pause(bool paused) override { return snd_pcm_pause(pcm_, paused ? 1 : 0); }
  int drop() override { return snd_pcm_drop(pcm_); }
  int prepare() override { return snd_pcm_prepare(pcm_); }
  // The final 1 keeps recovery silent. alsa-lib handles interrupts, underruns and suspends here
  // and returns other errors unchanged.
  int recover(int error) override { return snd_pcm_recover(pcm_, error, 1); }

  void close() override {
    // Makes a repeated close harmless, such as the destructor's after an explicit one.
    if (pcm_ == nullptr) return;
    // Discards queued frames, so closing does not wait for them to play.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  uint32_t configure(const PcmFormat& format, Setup& setup) {
    snd_pcm_hw_params_t* hw = nullptr;
    if (snd_pcm_hw_params_malloc(&hw) < 0) return kWaveNoMemory;
    std::unique_ptr<snd_pcm_hw_params_t, void (*)(snd_pcm_hw_params_t*)> hwOwner(hw, snd_pcm_hw_params_free);
    // Starts from everything the device supports; each setter below narrows that range, so this
    // must come first.
    if (snd_pcm_hw_params_any(pcm_, hw) < 0) return kWaveError;
    if (snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm_, hw, alsaFormat(format.bitsPerSample)) < 0 ||
        snd_pcm_hw_params_set_channels(pcm_, hw, format.channels) < 0) {
      return kWaveBadFormat;
    }
    // Exact rate, so positions count real frames; plug-in PCMs resample for us.
    snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
    if (snd_pcm_hw_params_set_rate(pcm_, hw, format.samplesPerSec, 0) < 0) return kWaveBadFormat;
    unsigned bufferUs = kBufferUs;
    unsigned periodUs = kPeriodUs;
    // Both times are wishes: the device picks the nearest it can, and the real sizes are read back
    // below. At 48000 Hz, 150 ms and 30 ms would be 7200 and 1440 frames.
    snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodUs, nullptr);
    if (snd_pcm_hw_params(pcm_, hw) < 0) return kWaveError;
    // Asked after the parameters are installed, when hw describes one definite configuration.
    setup.canPause = snd_pcm_hw_params_can_pause(hw) == 1;
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm_, &buffer, &period) < 0 || buffer == 0 || period == 0) return kWaveError;
    setup.bufferFrames = buffer;
    setup.periodFrames = period;

    snd_pcm_sw_params_t* sw = nullptr;
    if (snd_pcm_sw_params_malloc(&sw) < 0) return kWaveNoMemory;
    std::unique_ptr<snd_pcm_sw_params_t, void (*)(snd_pcm_sw_params_t*)> swOwner(sw, snd_pcm_sw_params_free);
    // Playback starts by itself only once the whole buffer is filled, so shorter sound needs
    // start(). A wait ends when at least one period is free.
    if (snd_pcm_sw_params_current(pcm_, sw) < 0 || snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer) < 0 ||
        snd_pcm_sw_params_set_avail_min(pcm_, sw, period) < 0 || snd_pcm_sw_params(pcm_, sw) < 0) {
      return kWaveError;
    }
    return kWaveOk;
  }

  const std::string pcmName_;
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<AlsaPcm> makeSystemAlsaPcm(const std::string& pcmName) {
  return std::make_unique<SystemAlsaPcm>(pcmName);
}

// Probes by opening the device for a moment, so it can briefly hold a device that others want.
bool alsaPcmExists(const std::string& pcmName) {
  silenceAlsaErrors();
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err == 0) {
    snd_pcm_close(pcm);
    return true;
  }
  // A device that is busy still exists.
  return codeForOpenError(err) == kWaveAllocated;
}

}  // namespace cadenzo::platform
