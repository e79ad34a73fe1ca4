// Backend side of the waveform output device. Only wave_device.cpp and the
// backends include this; the engine sees wave_device.h.
//
// One driver object serves one open device. The device layer never calls a
// driver from two threads at once: open() runs on the thread opening the
// device, close() on the thread closing it (after the device thread has
// ended), and every other operation on the device thread. Backends therefore
// keep no locks of their own, except for heardFramesNow(), which any thread
// may call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wave_device.h"

namespace cadenzo::platform {

class WaveDriver {
 public:
  virtual ~WaveDriver() = default;

  // Claims the device for this format (the layer has checked it: PCM, 8, 16,
  // 24 or 32 bits, blockAlign = channels × bits / 8). Must not make a sound
  // yet. kWaveOk; kWaveAllocated while another client holds the device;
  // kWaveBadDevice when the device does not exist; kWaveBadFormat when it
  // cannot play this format; kWaveError for anything else. Called once.
  virtual uint32_t open(const PcmFormat& format) = 0;

  // Takes up to `frames` interleaved frames and returns how many it took
  // (0..frames), or -1 on a failure it could not recover from (the layer then
  // counts the frames as played and moves on). May block, but returns within
  // about one period, with 0 if nothing fitted, so the layer sees pause, reset
  // and close promptly. Never called while paused. The data is only borrowed
  // for the call.
  virtual int64_t write(const uint8_t* data, uint32_t frames) = 0;

  // Where the backend's clock stands now: the frames taken by write() since
  // open or the last drop() that have not been heard yet (0..that count; 0
  // after an under-run), and whether the clock is moving (false while paused,
  // before the backend has started, after an under-run).
  struct Delay {
    uint64_t frames = 0;
    bool clockRunning = false;
  };
  virtual Delay delay() = 0;

  // Frames heard since open or the last drop(), read from the backend's own
  // clock at the moment of the call, from any thread. Only backends that keep
  // time themselves (null, wav) know it; benchmarks compare the device's
  // position with it.
  virtual std::optional<uint64_t> heardFramesNow() const { return std::nullopt; }

  // The layer has nothing more to write for now: what is buffered must play
  // out even if it is less than the backend's start threshold. Not called
  // while paused.
  virtual void flush() = 0;

  // Stops consuming; buffered audio is kept for resume(). True when the
  // backend's clock stops too (delay() stays put); false when buffered
  // audio plays out regardless (hardware that cannot pause).
  virtual bool pause() = 0;
  virtual void resume() = 0;

  // Discards buffered audio: delay() becomes 0 and the count of frames
  // written starts again from 0. Keeps the paused state.
  virtual void drop() = 0;

  // Releases the device; buffered audio is discarded. The destructor does the
  // same when close() was not called.
  virtual void close() = 0;
};

// Backends, one per file.
// wave_alsa.cpp: the ALSA PCM of that name ("default", "null", "hw:0,0" ...).
std::unique_ptr<WaveDriver> makeAlsaDriver(const std::string& pcmName);
// True when the PCM exists (it may be busy).
bool alsaPcmExists(const std::string& pcmName);
// wave_null.cpp: silent, consuming in real time like an ideal card.
std::unique_ptr<WaveDriver> makeNullDriver();
// wave_file.cpp: a RIFF WAVE file at path, (re)created by open(). realTime
// paces it like the null backend and stores what has been heard; otherwise it
// takes everything at once and stores it (delay 0).
std::unique_ptr<WaveDriver> makeFileDriver(const std::string& path, bool realTime);

// A CADENZO_AUDIO text taken apart: "alsa" (PCM "default"), "alsa:NAME",
// "null", "wav:PATH", "wav-fast:PATH". Unset or empty means "alsa".
struct WaveBackendChoice {
  enum class Kind { Unknown, Alsa, Null, WavFile, WavFast };
  Kind kind = Kind::Unknown;
  std::string argument;  // PCM name or file path
};
WaveBackendChoice parseWaveBackend(std::string_view text);

}  // namespace cadenzo::platform
