// PCM driver: the identity conversion, so PCM files can go through the same
// stream as compressed ones. One block is one sample frame.
#include <cstring>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

class PcmDecoder final : public AcmDriver {
 public:
  explicit PcmDecoder(uint32_t frameBytes) : frameBytes_(frameBytes) {}
  uint32_t blockBytes() const override { return frameBytes_; }
  uint32_t outputBytes() const override { return frameBytes_; }
  void decode(const uint8_t* in, uint8_t* out) override { std::memcpy(out, in, frameBytes_); }
  void reset() override {}

 private:
  uint32_t frameBytes_;  // immutable
};

uint32_t suggestPcm(const WaveFormatEx& source, WaveFormatEx& target) {
  const uint16_t bits = source.bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kAcmNotPossible;
  if (uint32_t{source.blockAlign} != uint32_t{source.channels} * (bits / 8)) return kAcmNotPossible;
  target = source.fixedFields();
  return kAcmOk;
}

std::unique_ptr<AcmDriver> openPcm(const WaveFormatEx& source) {
  return std::make_unique<PcmDecoder>(source.blockAlign);
}

}  // namespace

const AcmCodec kAcmPcmCodec = {kWaveFormatPcm, suggestPcm, openPcm};

}  // namespace cadenzo::platform
