/*
 * Applies each slider step to the device at once, while the page is still open; the raw volume
 * read at construction is what restoreKept puts back.
 */
#include "dialogs/volume_page.h"

#include "dialogs/step_slider.h"
#include "platform/wave_device.h"
#include "platform/wave_volume.h"

namespace cadenzo::dialogs {
namespace {

constexpr int32_t kPercentMax = 100;
constexpr int32_t kSteps = 10;

}  // namespace

VolumePage::VolumePage(QWidget* parent) : EffectPage("Volume", parent), keptVolume_(platform::WaveDevice::volume()) {
  StepSlider* slider =
      addSlider(kPercentMax, kSteps, platform::waveVolumePercent(keptVolume_), Placement::Left, "Volume:");
  slider->setObjectName("volume");
  connect(slider, &StepSlider::stepChanged, this,
          [slider] { platform::WaveDevice::setVolume(platform::waveVolumeOfPercent(slider->value())); });
}

// Writes the raw value, not a percentage, which would level out a difference between the channels.
void VolumePage::restoreKept() { platform::WaveDevice::setVolume(keptVolume_); }

void VolumePage::open(PageHost* host) {
  VolumePage page;
  page.exec(host);
}

}  // namespace cadenzo::dialogs
