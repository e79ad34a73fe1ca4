// GSM 6.10 driver (libgsm), mono, in the WAVE framing: each 65-byte block
// packs two 160-sample frames (33 then 32 bytes), 320 samples in all. The
// decoder carries its filter state from block to block.
#include <gsm.h>

#include <array>
#include <cstring>
#include <new>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

constexpr uint32_t kBlockBytes = 65;
constexpr uint32_t kFirstFrameBytes = 33;
constexpr uint32_t kFrameSamples = 160;

gsm createWav49() {
  gsm handle = gsm_create();
  if (handle == nullptr) return nullptr;
  int on = 1;
  gsm_option(handle, GSM_OPT_WAV49, &on);
  return handle;
}

class GsmDecoder final : public AcmDriver {
 public:
  explicit GsmDecoder(gsm handle) : handle_(handle) {}
  ~GsmDecoder() override { gsm_destroy(handle_); }
  GsmDecoder(const GsmDecoder&) = delete;
  GsmDecoder& operator=(const GsmDecoder&) = delete;

  uint32_t blockBytes() const override { return kBlockBytes; }
  uint32_t outputBytes() const override { return 2 * kFrameSamples * 2; }

  void decode(const uint8_t* in, uint8_t* out) override {
    // libgsm takes non-const pointers; give it a private copy.
    std::array<gsm_byte, kBlockBytes> block;
    std::memcpy(block.data(), in, kBlockBytes);
    decodeFrame(block.data(), out);
    decodeFrame(block.data() + kFirstFrameBytes, out + kFrameSamples * 2);
  }

  void reset() override {
    // A new decoder state is the only full reset libgsm offers; when none can
    // be had, the old one goes on at a frame-pair boundary.
    gsm fresh = createWav49();
    if (fresh != nullptr) {
      gsm_destroy(handle_);
      handle_ = fresh;
    } else {
      int even = 0;
      gsm_option(handle_, GSM_OPT_FRAME_INDEX, &even);
    }
  }

 private:
  void decodeFrame(gsm_byte* frame, uint8_t* out) {
    std::array<gsm_signal, kFrameSamples> pcm{};
    if (gsm_decode(handle_, frame, pcm.data()) != 0) pcm.fill(0);
    for (uint32_t i = 0; i < kFrameSamples; ++i) acmStore16(out + 2 * i, pcm[i]);
  }

  gsm handle_;  // owned
};

uint32_t suggestGsm(const WaveFormatEx& source, WaveFormatEx& target) {
  if (source.channels != 1 || source.blockAlign != kBlockBytes) return kAcmNotPossible;
  return acmPcm16Target(source, target);
}

std::unique_ptr<AcmDriver> openGsm(const WaveFormatEx&) {
  gsm handle = createWav49();
  if (handle == nullptr) throw std::bad_alloc();
  try {
    return std::make_unique<GsmDecoder>(handle);
  } catch (...) {
    gsm_destroy(handle);
    throw;
  }
}

}  // namespace

const AcmCodec kAcmGsmCodec = {kWaveFormatGsm610, suggestGsm, openGsm};

}  // namespace cadenzo::platform
