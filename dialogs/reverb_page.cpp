/*
 * Sets up the two effects on the shared effect page, both with one scale that turns a slider value
 * into a delay and a rate and a delay back into a slider value.
 */
#include "dialogs/reverb_page.h"

#include <algorithm>
#include <array>

namespace cadenzo::dialogs {
namespace {

constexpr int32_t kShortestDelayMs = 50;
constexpr int32_t kDelayStepMs = 25;
// The rate in percent for each slider value.
constexpr std::array<int32_t, 7> kRates = {20, 22, 24, 26, 28, 30, 32};

constexpr EffectScale kDelayScale{
    static_cast<int32_t>(kRates.size()) - 1, static_cast<int32_t>(kRates.size()) - 1,
    [](const EffectParams& params) { return (params.delay - kShortestDelayMs) / kDelayStepMs; },
    [](int32_t value, EffectParams& params) {
      // Values outside 0 to 6 are clamped to keep the table index valid. Value 2 gives 50 + 25 * 2
      // = 100 ms and 24 %; reading 100 ms back gives (100 - 50) / 25 = 2.
      const auto index = static_cast<size_t>(std::clamp<int32_t>(value, 0, kRates.size() - 1));
      params.delay = kShortestDelayMs + kDelayStepMs * static_cast<int32_t>(index);
      params.rate = kRates[index];
    }};

}  // namespace

ReverbPage::ReverbPage(PlayerEngine* engine, QWidget* parent) : EffectPage("Reverb", parent) {
  addEffect(engine, MAP_EFFECT_REVERB, "reverb", "Reverb", kDelayScale);
  addEffect(engine, MAP_EFFECT_ECHO, "echo", "Echo", kDelayScale);
}

void ReverbPage::backReleased() { done(); }

void ReverbPage::open(PageHost* host, PlayerEngine* engine) {
  ReverbPage page(engine);
  page.exec(host);
}

}  // namespace cadenzo::dialogs
