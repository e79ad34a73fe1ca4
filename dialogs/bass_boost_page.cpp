/*
 * Sends each slider step to the engine at once and keeps the level read at construction, so that
 * restoreKept can put it back when EffectPage::cancel runs.
 */
#include "dialogs/bass_boost_page.h"

#include <QLabel>

#include "dialogs/step_slider.h"

namespace cadenzo::dialogs {

BassBoostPage::BassBoostPage(PlayerEngine* engine, QWidget* parent)
    : EffectPage("BassBoost", parent), engine_(engine), keptLevel_(mapGetBassBoost(engine)) {
  StepSlider* slider = addSlider(MAP_BASS_BOOST_MAX, MAP_BASS_BOOST_MAX, keptLevel_, Placement::Centred);
  slider->setObjectName("level");
  value_ = addValueLine("Value:");
  value_->setObjectName("value");
  value_->setNum(keptLevel_);
  // Connected only after addSlider has set the starting level, so building the page writes nothing
  // to the engine.
  connect(slider, &StepSlider::stepChanged, this, [this, slider] {
    const int32_t level = slider->value();
    value_->setNum(level);
    mapSetBassBoost(engine_, level);
  });
}

QString BassBoostPage::valueText() const { return value_->text(); }

void BassBoostPage::restoreKept() { mapSetBassBoost(engine_, keptLevel_); }

void BassBoostPage::open(PageHost* host, PlayerEngine* engine) {
  BassBoostPage page(engine);
  page.exec(host);
}

}  // namespace cadenzo::dialogs
