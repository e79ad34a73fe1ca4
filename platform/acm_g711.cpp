// G.711 drivers: A-law and µ-law, 8 bits per sample, expanded to 16-bit PCM
// (the 13- and 14-bit code values scaled to the full 16-bit range). One block
// is one sample frame.
#include <array>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

using Table = std::array<int16_t, 256>;

// Expands G.711 codes by table lookup: the two expanders fill 256-entry tables at compile time,
// and one decoder class serves both laws, differing only in the table that openAlaw() or
// openMulaw() hands it. No state passes between blocks.
constexpr int16_t expandAlaw(uint8_t code) {
  const int a = code ^ 0x55;
  const int exponent = (a >> 4) & 7;
  int magnitude = (a & 0x0F) << 4;
  // Exponent 0 is the linear segment; the others add the implied leading bit before shifting. Code
  // 0xD5 gives 8; 0xAA gives (240 + 264) << 6 = 32256.
  magnitude = exponent == 0 ? magnitude + 8 : (magnitude + 0x108) << (exponent - 1);
  return static_cast<int16_t>((a & 0x80) != 0 ? magnitude : -magnitude);
}

constexpr int16_t expandMulaw(uint8_t code) {
  const int u = ~code & 0xFF;
  const int exponent = (u >> 4) & 7;
  // The bias 0x84 is added before the shift and removed after it. Code 0xFF gives 132 - 132 = 0;
  // code 0x00 gives 132 - 32256 = -32124.
  const int biased = (((u & 0x0F) << 3) + 0x84) << exponent;
  return static_cast<int16_t>((u & 0x80) != 0 ? 0x84 - biased : biased - 0x84);
}

template <int16_t (*expand)(uint8_t)>
constexpr Table makeTable() {
  Table table{};
  // The counter is an int because a uint8_t would wrap before reaching 256.
  for (int i = 0; i < 256; ++i) table[i] = expand(static_cast<uint8_t>(i));
  return table;
}

constexpr Table kAlaw = makeTable<expandAlaw>();
constexpr Table kMulaw = makeTable<expandMulaw>();

class G711Decoder final : public AcmDriver {
 public:
  G711Decoder(const Table& table, uint32_t channels) : table_(table), channels_(channels) {}
  uint32_t blockBytes() const override { return channels_; }
  uint32_t outputBytes() const override { return channels_ * 2; }
  void decode(const uint8_t* in, uint8_t* out) override {
    for (uint32_t i = 0; i < channels_; ++i) acmStore16(out + 2 * i, table_[in[i]]);
  }
  void reset() override {}

 private:
  // Held by reference, so the table must outlive the decoder; kAlaw and kMulaw have static
  // storage.
  const Table& table_;  // immutable
  uint32_t channels_;   // immutable
};

uint32_t suggestG711(const WaveFormatEx& source, WaveFormatEx& target) {
  if (source.bitsPerSample != 8 || source.blockAlign != source.channels) return kAcmNotPossible;
  return acmPcm16Target(source, target);
}

std::unique_ptr<AcmDriver> openAlaw(const WaveFormatEx& source) {
  return std::make_unique<G711Decoder>(kAlaw, source.channels);
}
std::unique_ptr<AcmDriver> openMulaw(const WaveFormatEx& source) {
  return std::make_unique<G711Decoder>(kMulaw, source.channels);
}

}  // namespace

const AcmCodec kAcmAlawCodec = {kWaveFormatAlaw, suggestG711, openAlaw};
const AcmCodec kAcmMulawCodec = {kWaveFormatMulaw, suggestG711, openMulaw};

}  // namespace cadenzo::platform
