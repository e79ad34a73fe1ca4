// The ALSA backend: one PCM, interleaved, in the format the caller opened.
// Opened non-blocking so a busy device answers at once and no write can hang
// on a stalled device; write() waits with snd_pcm_wait, bounded by a period.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/wave_driver.h"

namespace cadenzo::platform {
namespace {

constexpr unsigned kBufferUs = 150000;
constexpr unsigned kPeriodUs = 30000;

void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib prints its errors to stderr by default; every error reaching us is
// reported through our own result codes instead.
void silenceAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaError); });
}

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
    default: return SND_PCM_FORMAT_UNKNOWN;
  }
}

class AlsaDriver final : public WaveDriver {
 public:
  explicit AlsaDriver(std::string pcmName) : pcmName_(std::move(pcmName)) {}
  ~AlsaDriver() override { close(); }

  uint32_t open(const PcmFormat& format) override {
    silenceAlsaErrors();
    const int err = snd_pcm_open(&pcm_, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
      pcm_ = nullptr;
      return codeForOpenError(err);
    }
    const uint32_t code = configure(format);
    if (code != kWaveOk) close();
    return code;
  }

  int64_t write(const uint8_t* data, uint32_t frames) override {
    if (frames == 0) return 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, frames);
      if (n > 0) {
        writtenFrames_ += static_cast<uint64_t>(n);
        return n;
      }
      if (n == 0 || n == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm_, waitMs_);
        if (ready == 0) return 0;  // still full: let the layer look at its commands
        if (ready < 0 && !recover(ready)) return -1;
        continue;
      }
      // An under-run (-EPIPE) lands here: the frames written so far count as
      // heard, and delayFrames() is 0 until new ones are buffered.
      if (!recover(static_cast<int>(n))) return -1;
    }
    return 0;
  }

  uint64_t delayFrames() override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
    return std::min<uint64_t>(static_cast<uint64_t>(delay), writtenFrames_);
  }

  void flush() override {
    // Below the start threshold (a full buffer) the PCM would wait forever.
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return;
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail >= 0 && static_cast<snd_pcm_uframes_t>(avail) < bufferFrames_) snd_pcm_start(pcm_);
  }

  bool pause() override {
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return true;  // nothing is sounding
    if (canPause_ && snd_pcm_pause(pcm_, 1) == 0) {
      hardwarePaused_ = true;
      return true;
    }
    return false;  // the buffer plays out and under-runs; write() recovers later
  }

  void resume() override {
    if (!hardwarePaused_) return;
    hardwarePaused_ = false;
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PAUSED && snd_pcm_pause(pcm_, 0) == 0) return;
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

  void drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    hardwarePaused_ = false;
    writtenFrames_ = 0;
  }

  void close() override {
    if (pcm_ == nullptr) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  uint32_t configure(const PcmFormat& format) {
    snd_pcm_hw_params_t* hw = nullptr;
    if (snd_pcm_hw_params_malloc(&hw) < 0) return kWaveNoMemory;
    std::unique_ptr<snd_pcm_hw_params_t, void (*)(snd_pcm_hw_params_t*)> hwOwner(hw, snd_pcm_hw_params_free);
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
    snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodUs, nullptr);
    if (snd_pcm_hw_params(pcm_, hw) < 0) return kWaveError;
    canPause_ = snd_pcm_hw_params_can_pause(hw) == 1;
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm_, &buffer, &period) < 0 || buffer == 0 || period == 0) return kWaveError;
    bufferFrames_ = buffer;
    const uint64_t periodMs = static_cast<uint64_t>(period) * 1000 / format.samplesPerSec;
    waitMs_ = static_cast<int>(std::clamp<uint64_t>(2 * periodMs, 10, 250));

    snd_pcm_sw_params_t* sw = nullptr;
    if (snd_pcm_sw_params_malloc(&sw) < 0) return kWaveNoMemory;
    std::unique_ptr<snd_pcm_sw_params_t, void (*)(snd_pcm_sw_params_t*)> swOwner(sw, snd_pcm_sw_params_free);
    if (snd_pcm_sw_params_current(pcm_, sw) < 0 || snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer) < 0 ||
        snd_pcm_sw_params_set_avail_min(pcm_, sw, period) < 0 || snd_pcm_sw_params(pcm_, sw) < 0) {
      return kWaveError;
    }
    return kWaveOk;
  }

  // After an xrun, a suspend or a stray error: back to a writable state.
  bool recover(int err) {
    if (err == -ENODEV) return false;
    if (snd_pcm_recover(pcm_, err, 1) == 0) return true;
    return snd_pcm_prepare(pcm_) == 0;
  }

  const std::string pcmName_;
  snd_pcm_t* pcm_ = nullptr;
  snd_pcm_uframes_t bufferFrames_ = 0;
  int waitMs_ = 10;
  bool canPause_ = false;
  bool hardwarePaused_ = false;
  uint64_t writtenFrames_ = 0;  // since open or drop
};

}  // namespace

std::unique_ptr<WaveDriver> makeAlsaDriver(const std::string& pcmName) { return std::make_unique<AlsaDriver>(pcmName); }

bool alsaPcmExists(const std::string& pcmName) {
  silenceAlsaErrors();
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err == 0) {
    snd_pcm_close(pcm);
    return true;
  }
  return codeForOpenError(err) == kWaveAllocated;
}

}  // namespace cadenzo::platform
