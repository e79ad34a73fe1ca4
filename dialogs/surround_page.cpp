/*
 * Adds two effects to the base page through addEffect; they share one scale, since both keep their
 * strength as a percentage in rate.
 */
#include "dialogs/surround_page.h"

namespace cadenzo::dialogs {
namespace {

// Width (surround) or depth (3D chorus) in percent: 20 a step.
constexpr int32_t kPercentPerStep = 20;

// The second lambda stores 3 as a rate of 60; the first divides as integers, so 50 reads back as
// 2.
constexpr EffectScale kPercentScale{5, 5, [](const EffectParams& params) { return params.rate / kPercentPerStep; },
                                    [](int32_t value, EffectParams& params) { params.rate = value * kPercentPerStep; }};

}  // namespace

SurroundPage::SurroundPage(PlayerEngine* engine, QWidget* parent) : EffectPage("Surround", parent) {
  addEffect(engine, MAP_EFFECT_SURROUND, "surround", "Surround", kPercentScale);
  addEffect(engine, MAP_EFFECT_CHORUS, "chorus", "3D Effect", kPercentScale);
}

void SurroundPage::open(PageHost* host, PlayerEngine* engine) {
  SurroundPage page(engine);
  page.exec(host);
}

}  // namespace cadenzo::dialogs
