// The device's master volume: a software gain the device layer applies to a
// copy of each chunk before the backend sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wave_device.h"

namespace cadenzo::platform {

constexpr uint32_t kFullWaveVolume = 0xFFFFFFFF;

// WaveDevice::volume(), read from the registry store once and then cached.
uint32_t currentWaveVolume();

// The volume as the player shows it: max(left, right) × 100 / 65535, 0..100.
int32_t waveVolumePercent(uint32_t volume);
// Both channels at trunc(percent × 0.01 × 65535), limited to 0..65535.
uint32_t waveVolumeOfPercent(int32_t percent);

// Scales frameCount interleaved frames in place. Channel 0 takes the low word,
// channel 1 the high word, mono the low word, further channels the mean of
// the two; 0xFFFF is unity, 0 silence. 8-bit samples scale around 128.
void applyWaveVolume(uint32_t volume, const PcmFormat& format, uint8_t* frames, size_t frameCount);

}  // namespace cadenzo::platform
