// The player's single PCM sink: a ring of blocks that decoders fill in place,
// handed to the waveform device either directly (direct mode) or through an
// output thread that keeps the device playing, silence included (always-open
// mode).
//
// Lock order (inside Impl): lifeLock, deviceLock, queueLock, signalMutex.
// Device callbacks take only queueLock (direct mode) or only the output
// thread's signalMutex (always-open mode).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/wave_device.h"

namespace cadenzo::audio {

using platform::WaveHeader;

class WaveOutput {
 public:
  WaveOutput();
  ~WaveOutput();
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;

  // Shortest and longest buffer configure accepts, in ms. The upper limit
  // keeps the ring (and the prebuffer arithmetic of its users) in bounds.
  static constexpr int32_t kMinBufferLenMs = 10;
  static constexpr int32_t kMaxBufferLenMs = 30000;

  // False while a device is open or for a bufferLenMs outside
  // kMinBufferLenMs..kMaxBufferLenMs; keeps the old values then.
  bool configure(int32_t bufferLenMs, int32_t alwaysOpen, int32_t fadeIn);
  void getConfig(int32_t& bufferLenMs, int32_t& alwaysOpen, int32_t& fadeIn) const;

  // Opens (or keeps, for the same format) the device and builds the ring.
  bool open(int32_t channels, int32_t sampleRate, int32_t bitsPerSample);
  // Waits without time limit for a free block; never holds a lock while waiting.
  WaveHeader* acquireBlock();
  // Queues the block; bytesRecorded holds its valid length. 0 valid bytes only
  // signals that a block is free: the same block comes back from acquireBlock.
  void submitBlock(WaveHeader* block);
  // Gain in 1/256 units; nothing happens at 256.
  void applyGain(uint8_t* data, uint32_t length, int32_t gain) const;
  void setPaused(bool paused);
  // Drops everything queued, wakes a writer blocked in acquireBlock, re-arms the fade.
  void reset();
  void finishPlayback();
  // Must not be called from the output thread or a device callback.
  void close();

  // Frames heard since open or reset.
  uint32_t playedSamples() const;
  // The same, counted by the device backend's own clock at this instant
  // (WaveDevice::backendHeardFrames); nullopt without a device or for a
  // backend that keeps no time itself.
  std::optional<uint32_t> backendPlayedSamples() const;
  bool allPlayed() const;
  uint32_t queuedSamples() const;
  void bufferStatus(uint32_t& capacityBytes, uint32_t& queuedBytes) const;
  // Bytes of silence at the start (fromStart) or end of the data.
  uint32_t measureSilence(bool fromStart, const uint8_t* data, uint32_t length) const;
  void setMeterEnabled(bool enabled);

  uint32_t blockSize() const;
  uint32_t blockCount() const;
  uint32_t queuedCount() const;
  int32_t peakLeft() const { return peakLeft_.load(std::memory_order_relaxed); }
  int32_t peakRight() const { return peakRight_.load(std::memory_order_relaxed); }
  // The engine sets 0 to skip a pending fade-in when a source starts from its beginning.
  void setFadeFramesLeft(uint32_t frames);
  uint32_t fadeFramesLeft() const;
  bool isOpen() const;
  // Open format; all zero while closed.
  platform::PcmFormat format() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<int32_t> peakLeft_{0};   // written by device callbacks
  std::atomic<int32_t> peakRight_{0};  // written by device callbacks
};

}  // namespace cadenzo::audio
