// The player window's periodic work: the lyrics tick, the volume display and
// the volume poll.
#include "ui/device_volume.h"
#include "ui/main_window.h"

namespace cadenzo::ui {

void MainWindow::onLyricsTick() { timeline_.tick(); }

void MainWindow::onVolumePoll() {
  const uint32_t volume = deviceVolume();
  if (volume == lastVolume_) return;
  lastVolume_ = volume;
  refreshView();
}

void MainWindow::changeVolume(bool up) {
  lastVolume_ = stepDeviceVolume(up);
  volumeShown_ = true;
  refreshView();
  volumeEndTimer_.start(kVolumeShownMs);
}

void MainWindow::endVolumeDisplay() {
  volumeShown_ = false;
  refreshView();
}

}  // namespace cadenzo::ui
