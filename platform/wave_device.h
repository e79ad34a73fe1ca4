// The waveform output device, with the contract of the platform's waveOut
// calls: the caller queues headers, the device plays them in order and hands
// each back through the done callback. Backends live behind wave_driver.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/heard_clock.h"

namespace cadenzo::platform {

// Result codes, as the original platform numbered them.
enum : uint32_t {
  kWaveOk = 0,             // MMSYSERR_NOERROR
  kWaveError = 1,          // MMSYSERR_ERROR
  kWaveBadDevice = 2,      // MMSYSERR_BADDEVICEID
  kWaveAllocated = 4,      // MMSYSERR_ALLOCATED: device busy, try again
  kWaveInvalidHandle = 5,  // MMSYSERR_INVALHANDLE
  kWaveNoDriver = 6,       // MMSYSERR_NODRIVER
  kWaveNoMemory = 7,       // MMSYSERR_NOMEM
  kWaveInvalidParam = 11,  // MMSYSERR_INVALPARAM
  kWaveBadFormat = 32,     // WAVERR_BADFORMAT
  kWaveStillPlaying = 33,  // WAVERR_STILLPLAYING
  kWaveUnprepared = 34,    // WAVERR_UNPREPARED
};

// Callback messages.
enum : uint32_t { kWomOpen = 0x3BB, kWomClose = 0x3BC, kWomDone = 0x3BD };

// Header flags.
enum : uint32_t { kWhdrDone = 0x01, kWhdrPrepared = 0x02, kWhdrInQueue = 0x10 };

// One buffer handed to the device. Field order mirrors the platform record.
struct WaveHeader {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;   // bytes the device plays
  uint32_t bytesRecorded = 0;  // free for the caller's use
  uintptr_t user = 0;          // free for the caller's use
  uint32_t flags = 0;
  uint32_t loops = 0;
  WaveHeader* next = nullptr;  // the device's own
  uintptr_t reserved = 0;      // the device's own
};

// PCM format record: tag 1, 16 bytes, no extension.
struct PcmFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};
PcmFormat makePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

class WaveDevice;
// Called for kWomOpen, kWomClose and kWomDone. kWomOpen and kWomClose come from
// the thread calling open() and close(); kWomDone comes from the device's own
// thread, also for the headers reset() returns (reset waits for those calls).
// The device holds none of its locks while calling, so the callback may take
// the caller's locks, but it must not call back into the device (pause,
// restart, reset and close answer kWaveError there).
using WaveCallback = void (*)(WaveDevice* device, uint32_t message, uintptr_t instance, WaveHeader* header);

class WaveDriver;

class WaveDevice {
 public:
  ~WaveDevice();
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  // Devices the selected backend offers: 1 when it can be used, else 0.
  static uint32_t deviceCount();

  // Opens the backend chosen by CADENZO_AUDIO ("alsa", "alsa:NAME", "null",
  // "wav:PATH", "wav-fast:PATH"; default "alsa", PCM "default"). 8, 16, 24
  // and 32-bit PCM. A busy device answers kWaveAllocated. The device starts
  // playing (not paused).
  static uint32_t open(std::unique_ptr<WaveDevice>& device, const PcmFormat& format, WaveCallback callback,
                       uintptr_t instance);
  // The same on a backend the caller made (wave_driver.h), with the clock the
  // position is estimated from: for tests of the device layer and backends.
  static uint32_t openOnDriver(std::unique_ptr<WaveDriver> driver, SteadyNow now, std::unique_ptr<WaveDevice>& device,
                               const PcmFormat& format, WaveCallback callback, uintptr_t instance);

  uint32_t prepareHeader(WaveHeader* header);
  // kWaveStillPlaying while the header is queued.
  uint32_t unprepareHeader(WaveHeader* header);
  // Queues a prepared header (kWaveUnprepared otherwise; kWaveStillPlaying if
  // it is queued already); the data must stay valid until kWomDone. Whole
  // frames of bufferLength are played. A header is done once the backend has
  // taken all of it, up to its buffer (~150 ms) before it is heard; wait for
  // positionSamples() to know what has been heard.
  uint32_t write(WaveHeader* header);
  // Stops consuming; what is queued waits. Position stops advancing (on ALSA
  // hardware that cannot pause, once the ~150 ms it buffers has played out).
  // pause, restart and reset return once their effect is complete.
  uint32_t pause();
  uint32_t restart();
  // Drops everything queued (each header comes back through the callback, marked
  // done, before reset returns) and sets the position to 0. Does not change
  // whether the device is paused.
  uint32_t reset();
  // Sample frames heard since open or the last reset, now: the backend's
  // last report carried on by the clock (heard_clock.h).
  uint64_t positionSamples() const;
  // The same, read from the backend's own clock at this instant, for the
  // backends that keep time themselves (null, wav); nullopt for the others
  // and once close has begun. Benchmarks measure against it.
  std::optional<uint64_t> backendHeardFrames() const;
  // Releases the backend; audio it still buffers is discarded.
  // kWaveStillPlaying (and nothing changes) while headers are queued: reset()
  // first. Afterwards every call but positionSamples() answers
  // kWaveInvalidHandle. The destructor resets and closes an open device.
  uint32_t close();

  const PcmFormat& format() const { return format_; }

  // Master volume of device 0: low word left, high word right, 0..0xFFFF each.
  // A software gain applied by this layer, kept in the registry store
  // ("ControlPanel\Volume", value "Volume"); default 0xFFFFFFFF.
  static uint32_t volume();
  static void setVolume(uint32_t volume);

 private:
  WaveDevice();
  struct State;
  PcmFormat format_;
  std::unique_ptr<State> state_;
};

}  // namespace cadenzo::platform
