// The player window's periodic work: the lyrics tick (timer 1), the volume
// display (timer 3) and the volume poll (timer 4).
#include <algorithm>

#include "platform/wave_device.h"
#include "ui/main_window.h"

namespace cadenzo::ui {

int32_t steppedVolume(int32_t channel, bool up) {
  const double stepped = channel + 1 + (up ? kVolumeStep : -kVolumeStep);
  return std::clamp(static_cast<int32_t>(stepped), 0, 0xFFFF);
}

int32_t volumePercent(uint32_t waveVolume) {
  const uint32_t loudest = std::max(waveVolume & 0xFFFF, waveVolume >> 16);
  return static_cast<int32_t>(loudest * 100 / 0xFFFF);
}

void MainWindow::onLyricsTick() { timeline_.tick(); }

void MainWindow::onVolumePoll() {
  const uint32_t volume = platform::WaveDevice::volume();
  if (volume == lastVolume_) return;
  lastVolume_ = volume;
  refreshView();
}

void MainWindow::changeVolume(bool up) {
  const uint32_t volume = platform::WaveDevice::volume();
  const auto left = static_cast<uint32_t>(steppedVolume(static_cast<int32_t>(volume & 0xFFFF), up));
  const auto right = static_cast<uint32_t>(steppedVolume(static_cast<int32_t>(volume >> 16), up));
  platform::WaveDevice::setVolume(left | right << 16);
  lastVolume_ = left | right << 16;
  volumeShown_ = true;
  refreshView();
  volumeEndTimer_.start(kVolumeShownMs);
}

void MainWindow::endVolumeDisplay() {
  volumeShown_ = false;
  refreshView();
}

}  // namespace cadenzo::ui
