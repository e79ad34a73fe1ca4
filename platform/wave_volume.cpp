/*
 * Keeps the master volume as one 32-bit word in memory and scales interleaved PCM samples by it in
 * place. The first read or change of the volume loads the stored word; after that readers see only
 * the atomic, so they never wait for a save. The percent conversions and the sample scaling work
 * purely on the word passed in and touch no shared state.
 */
#include "platform/wave_volume.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/registry.h"

namespace cadenzo::platform {
namespace {

constexpr const char* kVolumeKey = "ControlPanel\\Volume";
constexpr const char* kVolumeValue = "Volume";

std::once_flag volumeLoaded;
std::atomic<uint32_t> masterVolume{kFullWaveVolume};  // loaded once, then changed by setVolume
std::mutex volumeSaveLock;                            // orders setVolume's store writes

void loadVolume() {
  std::call_once(volumeLoaded, [] {
    // With nothing stored, the initial full volume stays.
    if (auto stored = RegistryStore::user().dword(kVolumeKey, kVolumeValue)) masterVolume.store(*stored);
  });
}

// 16.16 gain of one volume word; 0xFFFF is exactly unity.
int64_t gainOf(uint32_t word) { return word >= 0xFFFF ? 65536 : word; }

}  // namespace

uint32_t currentWaveVolume() {
  loadVolume();
  return masterVolume.load(std::memory_order_relaxed);
}

uint32_t WaveDevice::volume() { return currentWaveVolume(); }

void WaveDevice::setVolume(uint32_t volume) {
  // Load before changing: otherwise a later first read would replace the new volume with the
  // stored one.
  loadVolume();
  std::lock_guard<std::mutex> guard(volumeSaveLock);
  // The exchange happens under the lock, so the last volume set is also the last one stored. An
  // unchanged volume skips the save.
  if (masterVolume.exchange(volume) == volume) return;
  RegistryStore& store = RegistryStore::user();
  store.setDword(kVolumeKey, kVolumeValue, volume);
  store.save();
}

int32_t waveVolumePercent(uint32_t volume) {
  // The louder side decides: 0x8000 on one side and 0 on the other gives 50.
  const uint32_t loudest = std::max(volume & 0xFFFF, volume >> 16);
  return static_cast<int32_t>(loudest * 100 / 0xFFFF);
}

uint32_t waveVolumeOfPercent(int32_t percent) {
  // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
  // 50 gives 32767 on both sides; negative percents give 0.
  const double channel = std::clamp(std::trunc(percent * 0.01 * 65535), 0.0, 65535.0);
  const auto word = static_cast<uint32_t>(channel);
  return word | word << 16;
}

void applyWaveVolume(uint32_t volume, const PcmFormat& format, uint8_t* frames, size_t frameCount) {
  // Gains never exceed 65536, so a scaled sample always fits its own width and needs no clipping.
  const int64_t left = gainOf(volume & 0xFFFF);
  const int64_t right = gainOf(volume >> 16);
  const unsigned channels = format.channels;
  auto gainFor = [&](unsigned channel) {
    if (channel == 0) return left;
    if (channel == 1) return right;
    // Channels past the second get the mean of both gains.
    return (left + right) / 2;
  };
  uint8_t* p = frames;
  for (size_t frame = 0; frame < frameCount; ++frame) {
    for (unsigned channel = 0; channel < channels; ++channel) {
      const int64_t gain = gainFor(channel);
      switch (format.bitsPerSample) {
        case 8: {
          // 8-bit PCM is unsigned with silence at 128, so scale the distance from it: at half gain
          // 200 becomes 164.
          const int64_t s = static_cast<int64_t>(p[0]) - 128;
          p[0] = static_cast<uint8_t>(((s * gain) >> 16) + 128);
          p += 1;
          break;
        }
        case 16: {
          const int64_t s = static_cast<int16_t>(p[0] | (p[1] << 8));
          // The shift rounds down, so at half gain -3 becomes -2.
          const auto v = static_cast<uint16_t>(static_cast<int16_t>((s * gain) >> 16));
          p[0] = static_cast<uint8_t>(v);
          p[1] = static_cast<uint8_t>(v >> 8);
          p += 2;
          break;
        }
        case 24: {
          int32_t raw = p[0] | (p[1] << 8) | (p[2] << 16);
          // Extends the sign from bit 23: 0xFFFFFF becomes -1.
          if (raw & 0x800000) raw -= 0x1000000;
          const auto v = static_cast<uint32_t>(static_cast<int32_t>((raw * gain) >> 16));
          p[0] = static_cast<uint8_t>(v);
          p[1] = static_cast<uint8_t>(v >> 8);
          p[2] = static_cast<uint8_t>(v >> 16);
          p += 3;
          break;
        }
        case 32: {
          const int64_t s =
              static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
          const auto v = static_cast<uint32_t>(static_cast<int32_t>((s * gain) >> 16));
          for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
          p += 4;
          break;
        }
        default: return;  // the device layer opens no other depth
      }
    }
  }
}

}  // namespace cadenzo::platform
