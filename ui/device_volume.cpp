/*
 * Steps the wave device's volume by reading the packed value, moving each channel separately and
 * writing both back in one call.
 */
#include "ui/device_volume.h"

#include <algorithm>

#include "platform/wave_device.h"

namespace cadenzo::ui {

int32_t steppedVolume(int32_t channel, bool up) {
  // Up from 0 gives 1311.7, cut to 1311; down again gives 1.3, cut to 1.
  const double stepped = channel + 1 + (up ? kVolumeStep : -kVolumeStep);
  return std::clamp(static_cast<int32_t>(stepped), 0, 0xFFFF);
}

uint32_t deviceVolume() { return platform::WaveDevice::volume(); }

uint32_t stepDeviceVolume(bool up) {
  const uint32_t volume = deviceVolume();
  const auto left = static_cast<uint32_t>(steppedVolume(static_cast<int32_t>(volume & 0xFFFF), up));
  const auto right = static_cast<uint32_t>(steppedVolume(static_cast<int32_t>(volume >> 16), up));
  const uint32_t stepped = left | right << 16;
  platform::WaveDevice::setVolume(stepped);
  return stepped;
}

}  // namespace cadenzo::ui
