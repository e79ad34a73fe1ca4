// The device's master volume as the window uses it: the one place the window
// reaches the wave device's volume. Left channel in the low word, right in the
// high word, 0..65535 each.
#pragma once

#include <cstdint>

namespace cadenzo::ui {

// One volume step: 2% of 65535.
inline constexpr double kVolumeStep = 1310.7;
// The new value of one channel of the wave volume (0..65535) after a step.
int32_t steppedVolume(int32_t channel, bool up);

uint32_t deviceVolume();
// One volume key press: both channels a step louder or softer. Returns the
// new volume.
uint32_t stepDeviceVolume(bool up);

}  // namespace cadenzo::ui
