// The ALSA backend: one PCM, interleaved, in the format the caller opened.
// Opened non-blocking so a busy device answers at once and no write can hang
// on a stalled device; write() waits for room, bounded by a period. The PCM
// calls go through AlsaPcm (alsa_pcm.h).
#include <algorithm>
#include <cerrno>

#include "platform/alsa_pcm.h"
#include "platform/wave_driver.h"

namespace cadenzo::platform {
namespace {

using PcmState = AlsaPcm::State;

class AlsaDriver final : public WaveDriver {
 public:
  explicit AlsaDriver(std::unique_ptr<AlsaPcm> pcm) : pcm_(std::move(pcm)) {}
  ~AlsaDriver() override { close(); }

  uint32_t open(const PcmFormat& format) override {
    AlsaPcm::Setup setup;
    const uint32_t code = pcm_->open(format, setup);
    if (code != kWaveOk) return code;
    opened_ = true;
    canPause_ = setup.canPause;
    bufferFrames_ = setup.bufferFrames;
    const uint64_t periodMs = setup.periodFrames * 1000 / std::max<uint32_t>(1, format.samplesPerSec);
    waitMs_ = static_cast<int>(std::clamp<uint64_t>(2 * periodMs, 10, 250));
    return kWaveOk;
  }

  int64_t write(const uint8_t* data, uint32_t frames) override {
    if (frames == 0) return 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const int64_t n = pcm_->writeFrames(data, frames);
      if (n > 0) {
        writtenFrames_ += static_cast<uint64_t>(n);
        return n;
      }
      if (n == 0 || n == -EAGAIN) {
        const int ready = pcm_->wait(waitMs_);
        if (ready == 0) return 0;  // still full: let the layer look at its commands
        if (ready < 0 && !recover(ready)) return -1;
        continue;
      }
      // An under-run (-EPIPE) lands here: the frames written so far count as
      // heard, and delay() is 0 until new ones are buffered.
      if (!recover(static_cast<int>(n))) return -1;
    }
    return 0;
  }

  // The PCM's delay covers its buffer and what lies behind it (a sound
  // server, the card's FIFO), so it is capped at what was written since the
  // last drop; after an under-run it means nothing.
  Delay delay() override {
    const PcmState state = pcm_->state();
    if (state == PcmState::kXrun) return {};
    int64_t frames = 0;
    if (pcm_->delay(frames) < 0 || frames < 0) return {};
    const bool running = state == PcmState::kRunning || state == PcmState::kDraining;
    return {std::min<uint64_t>(static_cast<uint64_t>(frames), writtenFrames_), running};
  }

  void flush() override {
    // Below the start threshold (a full buffer) the PCM would wait forever.
    if (pcm_->state() != PcmState::kPrepared) return;
    const int64_t avail = pcm_->avail();
    if (avail >= 0 && static_cast<uint64_t>(avail) < bufferFrames_) pcm_->start();
  }

  bool pause() override {
    if (pcm_->state() != PcmState::kRunning) return true;  // nothing is sounding
    if (canPause_ && pcm_->pause(true) == 0) {
      hardwarePaused_ = true;
      return true;
    }
    return false;  // the buffer plays out and under-runs; write() recovers later
  }

  void resume() override {
    if (!hardwarePaused_) return;
    hardwarePaused_ = false;
    if (pcm_->state() == PcmState::kPaused && pcm_->pause(false) == 0) return;
    pcm_->drop();
    pcm_->prepare();
  }

  void drop() override {
    pcm_->drop();
    pcm_->prepare();
    hardwarePaused_ = false;
    writtenFrames_ = 0;
  }

  void close() override {
    if (!opened_) return;
    opened_ = false;
    pcm_->close();
  }

 private:
  // After an xrun, a suspend or a stray error: back to a writable state.
  bool recover(int err) {
    if (err == -ENODEV) return false;
    if (pcm_->recover(err) == 0) return true;
    return pcm_->prepare() == 0;
  }

  const std::unique_ptr<AlsaPcm> pcm_;
  bool opened_ = false;
  uint64_t bufferFrames_ = 0;
  int waitMs_ = 10;
  bool canPause_ = false;
  bool hardwarePaused_ = false;
  uint64_t writtenFrames_ = 0;  // since open or drop
};

}  // namespace

std::unique_ptr<WaveDriver> makeAlsaDriver(std::unique_ptr<AlsaPcm> pcm) {
  return std::make_unique<AlsaDriver>(std::move(pcm));
}

std::unique_ptr<WaveDriver> makeAlsaDriver(const std::string& pcmName) {
  return makeAlsaDriver(makeSystemAlsaPcm(pcmName));
}

}  // namespace cadenzo::platform
