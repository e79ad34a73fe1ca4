#include "audio/wave_output.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/thread_priority.h"

namespace cadenzo::audio {

using platform::CriticalSection;
using platform::CriticalSectionScope;
using platform::ManualResetEvent;
using platform::PcmFormat;
using platform::WaveDevice;

namespace {

constexpr uint32_t kDeviceBuffers = 8;  // always-open mode keeps this many buffers at the device
constexpr uint32_t kOpenAttempts = 10;  // a busy device is retried this often ...
constexpr uint32_t kBusyRetryMs = 100;  // ... this far apart
constexpr uint32_t kFadeMs = 750;
constexpr uint32_t kFadeUnity = 65536;  // 16.16 fixed point

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using ByteBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

ByteBuffer allocZeroed(uint64_t count, uint64_t size) {
  if (count == 0 || size == 0 || count > std::numeric_limits<size_t>::max() / size) return nullptr;
  return ByteBuffer(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(count), static_cast<size_t>(size))));
}

// Samples are little-endian: 8-bit unsigned around 128, wider ones signed.
template <unsigned Bytes>
int32_t loadSigned(const uint8_t* p) {
  uint32_t v = 0;
  for (unsigned i = 0; i < Bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  constexpr unsigned kShift = 32 - 8 * Bytes;
  return static_cast<int32_t>(v << kShift) >> kShift;
}

template <unsigned Bytes>
void storeSigned(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (unsigned i = 0; i < Bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <unsigned Bytes>
constexpr int64_t maxSigned() {
  return (int64_t{1} << (8 * Bytes - 1)) - 1;
}

template <unsigned Bytes>
int32_t clampSigned(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -maxSigned<Bytes>() - 1, maxSigned<Bytes>()));
}

// Calls fn.template operator()<Bytes>() for 16, 24 and 32-bit; false for other widths.
template <typename Fn>
bool forWideSamples(uint32_t bits, Fn&& fn) {
  switch (bits) {
    case 16: fn.template operator()<2>(); return true;
    case 24: fn.template operator()<3>(); return true;
    case 32: fn.template operator()<4>(); return true;
    default: return false;
  }
}

struct Peaks {
  int32_t left = 0;
  int32_t right = 0;
};

// Levels 0..100 of the loudest positive excursion per channel; mono feeds both.
Peaks measurePeaks(const uint8_t* data, uint32_t length, uint32_t channels, uint32_t bits) {
  Peaks peaks;
  if (data == nullptr || channels == 0) return peaks;
  const uint32_t sampleBytes = bits / 8;
  const uint32_t frameBytes = sampleBytes * channels;
  if (frameBytes == 0) return peaks;
  const uint32_t frames = length / frameBytes;
  const uint32_t rightChannel = channels > 1 ? 1 : 0;
  if (bits == 8) {
    int32_t maxLeft = 128, maxRight = 128;
    for (uint32_t f = 0; f < frames; ++f) {
      const uint8_t* frame = data + f * frameBytes;
      maxLeft = std::max<int32_t>(maxLeft, frame[0]);
      maxRight = std::max<int32_t>(maxRight, frame[rightChannel]);
    }
    peaks.left = (maxLeft - 128) * 100 / 127;
    peaks.right = (maxRight - 128) * 100 / 127;
    return peaks;
  }
  forWideSamples(bits, [&]<unsigned Bytes>() {
    int64_t maxLeft = 0, maxRight = 0;
    for (uint32_t f = 0; f < frames; ++f) {
      const uint8_t* frame = data + f * frameBytes;
      maxLeft = std::max<int64_t>(maxLeft, loadSigned<Bytes>(frame));
      maxRight = std::max<int64_t>(maxRight, loadSigned<Bytes>(frame + rightChannel * Bytes));
    }
    peaks.left = static_cast<int32_t>(maxLeft * 100 / maxSigned<Bytes>());
    peaks.right = static_cast<int32_t>(maxRight * 100 / maxSigned<Bytes>());
  });
  return peaks;
}

// A sample counts as silent within +-16 at 16-bit resolution; 8-bit only at exactly 128.
bool frameIsSilent(const uint8_t* frame, uint32_t channels, uint32_t bits) {
  if (bits == 8) {
    for (uint32_t c = 0; c < channels; ++c)
      if (frame[c] != 128) return false;
    return true;
  }
  bool silent = true;
  forWideSamples(bits, [&]<unsigned Bytes>() {
    constexpr int32_t kLimit = 16 << (8 * (Bytes - 2));
    for (uint32_t c = 0; c < channels && silent; ++c) {
      const int32_t s = loadSigned<Bytes>(frame + c * Bytes);
      silent = s >= -kLimit && s <= kLimit;
    }
  });
  return silent;
}

}  // namespace

struct WaveOutput::Impl {
  explicit Impl(WaveOutput& o) : owner(o) {}

  // One record per device buffer that carried ring audio (always at its start),
  // placed on the device's own timeline of frames written since it was opened.
  struct HeardRecord {
    uint64_t deviceFrameStart;
    uint32_t ringFrames;
  };

  WaveOutput& owner;

  // Lock order: lifeLock, then deviceLock, then queueLock, then signalMutex.
  // lifeLock serialises open and close, so close can wait for the output thread
  // without holding deviceLock (the thread needs it to finish its buffer). The
  // output thread never takes lifeLock; device callbacks take queueLock (direct
  // mode) or signalMutex (always-open mode) only, both held for a few
  // instructions and never across a device call.
  CriticalSection lifeLock;
  mutable CriticalSection deviceLock;
  mutable CriticalSection queueLock;

  // Configuration and device state: guarded by deviceLock.
  int32_t bufferLenMs = 500;
  int32_t alwaysOpen = 0;
  int32_t fadeIn = 0;
  PcmFormat format{0, 0, 0, 0, 0, 0};
  std::unique_ptr<WaveDevice> device;
  bool alwaysOpenRunning = false;  // mode of the open device
  uint32_t fadeGain = 0;           // 16.16
  uint32_t fadeStep = 0;
  uint32_t fadeFramesLeft = 0;
  bool paused = false;  // always-open mode: the thread plays silence
  // Always-open mode: the device itself is paused, holding ring audio it has
  // not played yet.
  bool deviceHeld = false;

  // Always-open device buffers and the position record: guarded by deviceLock.
  std::vector<WaveHeader> deviceHeaders;
  ByteBuffer deviceData;
  uint32_t deviceBufferBytes = 0;
  uint32_t deviceBufferFrames = 0;
  uint8_t silentFlags[kDeviceBuffers] = {};
  uint32_t deviceIndex = 0;
  uint64_t deviceFramesWritten = 0;
  mutable std::deque<HeardRecord> heardPending;
  mutable uint64_t heardSettled = 0;  // ring frames known to be heard since open or reset

  std::thread outputThread;  // guarded by lifeLock

  // The ring: guarded by queueLock. blocks and blockData change only with both
  // deviceLock and queueLock held, so either lock keeps them alive.
  std::vector<WaveHeader> blocks;
  ByteBuffer blockData;
  uint32_t blockSizeBytes = 16384;
  uint32_t blockCountValue = 8;
  uint32_t queued = 0;
  uint32_t writeIndex = 0;
  uint32_t readIndex = 0;
  uint32_t samplesSubmitted = 0;
  uint32_t copiedSamples = 0;
  // Set while a block is free, when the ring is gone, and by reset; changed under queueLock.
  ManualResetEvent freeBlockEvent{true};

  // Written before the device opens and after it closes, read by callbacks.
  std::atomic<uint32_t> callbackChannels{0};
  std::atomic<uint32_t> callbackBits{0};
  std::atomic<bool> meterEnabled{false};

  // Output-thread wake-up: guarded by signalMutex.
  std::mutex signalMutex;
  std::condition_variable signalChanged;
  uint32_t freeDeviceBuffers = 0;
  bool quitRequested = false;

  // --- called with deviceLock held ---
  bool openLocked(int32_t channels, int32_t rate, int32_t bits);
  bool buildRing();
  bool buildDeviceBuffers();
  void resetLocked();
  void armFade();
  void applyFade(uint8_t* data, uint32_t length);
  uint32_t playedLocked() const;
  // Always-open mode: ring audio sits in device buffers, not yet heard.
  bool ringAudioAtDevice() const;
  void setPausedLocked(bool wanted);
  // Always-open mode: ring frames heard once the device has played
  // `devicePosition` frames; leaves the records alone.
  uint64_t ringFramesHeardAt(uint64_t devicePosition) const;
  void fillDeviceBuffer();

  void closeAll();
  void stopThread();
  void outputThreadMain();
  void updatePeaks(const WaveHeader* header);

  static void directCallback(WaveDevice* device, uint32_t message, uintptr_t instance, WaveHeader* header);
  static void alwaysOpenCallback(WaveDevice* device, uint32_t message, uintptr_t instance, WaveHeader* header);
};

// ---------------------------------------------------------------- callbacks

void WaveOutput::Impl::updatePeaks(const WaveHeader* header) {
  if (!meterEnabled.load(std::memory_order_relaxed)) return;
  const Peaks peaks = measurePeaks(header->data, header->bufferLength, callbackChannels.load(), callbackBits.load());
  owner.peakLeft_.store(peaks.left, std::memory_order_relaxed);
  owner.peakRight_.store(peaks.right, std::memory_order_relaxed);
}

void WaveOutput::Impl::directCallback(WaveDevice*, uint32_t message, uintptr_t instance, WaveHeader* header) {
  if (message != platform::kWomDone || header == nullptr) return;
  auto* self = reinterpret_cast<Impl*>(instance);
  self->updatePeaks(header);
  CriticalSectionScope queue(self->queueLock);
  self->freeBlockEvent.set();
  // Blocks are counted before the device sees them; never wrap below zero.
  if (self->queued > 0) --self->queued;
}

void WaveOutput::Impl::alwaysOpenCallback(WaveDevice*, uint32_t message, uintptr_t instance, WaveHeader* header) {
  if (message != platform::kWomDone || header == nullptr) return;
  auto* self = reinterpret_cast<Impl*>(instance);
  self->updatePeaks(header);
  std::lock_guard<std::mutex> lock(self->signalMutex);
  ++self->freeDeviceBuffers;
  self->signalChanged.notify_one();
}

// ---------------------------------------------------------------- open / close

bool WaveOutput::Impl::openLocked(int32_t channels, int32_t rate, int32_t bits) {
  if (channels < 1 || rate < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  const uint64_t blockAlign = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bits) / 8;
  const uint64_t avgBytes = blockAlign * static_cast<uint64_t>(rate);
  if (blockAlign > std::numeric_limits<uint16_t>::max() || avgBytes > std::numeric_limits<uint32_t>::max())
    return false;

  uint32_t size = rate > 11025 ? 2048 : 1024;
  if (rate > 22050) size *= 2;
  if (channels > 1) size *= 2;
  if (bits > 8) size *= 2;
  // Whole frames only: 24-bit or many-channel frames do not divide the sizes above.
  const auto align = static_cast<uint32_t>(blockAlign);
  size = std::max(align, size - size % align);

  format = platform::makePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate),
                                   static_cast<uint16_t>(bits));
  callbackChannels.store(format.channels);
  callbackBits.store(format.bitsPerSample);
  {
    CriticalSectionScope queue(queueLock);
    blockSizeBytes = size;
  }

  alwaysOpenRunning = alwaysOpen != 0;
  const auto callback = alwaysOpenRunning ? &Impl::alwaysOpenCallback : &Impl::directCallback;
  uint32_t result = platform::kWaveAllocated;
  for (uint32_t attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) platform::sleepMs(kBusyRetryMs);
    result = WaveDevice::open(device, format, callback, reinterpret_cast<uintptr_t>(this));
    if (result != platform::kWaveAllocated) break;
  }
  if (result != platform::kWaveOk || !device) {
    device.reset();
    return false;
  }

  paused = false;
  deviceHeld = false;
  {
    CriticalSectionScope queue(queueLock);
    samplesSubmitted = 0;
  }
  if (!buildRing()) return false;
  if (alwaysOpenRunning && !buildDeviceBuffers()) return false;

  owner.peakLeft_.store(0);
  owner.peakRight_.store(0);
  fadeFramesLeft = 0;
  if (fadeIn != 0) armFade();
  return true;
}

bool WaveOutput::Impl::buildRing() {
  CriticalSectionScope queue(queueLock);
  if (!blocks.empty()) return true;
  const uint64_t count64 = (static_cast<uint64_t>(bufferLenMs) * format.avgBytesPerSec / blockSizeBytes) / 1000 + 1;
  if (count64 > std::numeric_limits<uint32_t>::max()) return false;
  const uint32_t count = std::max<uint32_t>(2, static_cast<uint32_t>(count64));
  ByteBuffer data = allocZeroed(count, blockSizeBytes);
  if (!data) return false;
  try {
    blocks.assign(count, WaveHeader{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  blockData = std::move(data);
  blockCountValue = count;
  for (uint32_t i = 0; i < count; ++i) {
    WaveHeader& h = blocks[i];
    h.data = blockData.get() + static_cast<size_t>(i) * blockSizeBytes;
    h.bufferLength = blockSizeBytes;
    if (alwaysOpenRunning) {
      h.user = 0;  // read offset of the output thread
    } else {
      h.user = reinterpret_cast<uintptr_t>(this);
      device->prepareHeader(&h);
    }
  }
  queued = 0;
  writeIndex = 0;
  readIndex = 0;
  freeBlockEvent.set();
  return true;
}

bool WaveOutput::Impl::buildDeviceBuffers() {
  CriticalSectionScope queue(queueLock);
  if (!deviceHeaders.empty()) return true;
  const uint32_t rate = format.samplesPerSec;
  deviceBufferFrames = rate <= 11025 ? 512 : rate <= 22050 ? 1024 : 2048;
  deviceBufferBytes = deviceBufferFrames * format.blockAlign;
  ByteBuffer data = allocZeroed(kDeviceBuffers, deviceBufferBytes);
  if (!data) return false;
  try {
    deviceHeaders.assign(kDeviceBuffers, WaveHeader{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  deviceData = std::move(data);
  for (uint32_t i = 0; i < kDeviceBuffers; ++i) {
    WaveHeader& h = deviceHeaders[i];
    h.data = deviceData.get() + static_cast<size_t>(i) * deviceBufferBytes;
    h.bufferLength = deviceBufferBytes;
    h.user = reinterpret_cast<uintptr_t>(this);
    device->prepareHeader(&h);
    silentFlags[i] = 1;
  }
  deviceIndex = 0;
  readIndex = 0;
  copiedSamples = 0;
  deviceFramesWritten = 0;
  heardPending.clear();
  heardSettled = 0;
  {
    std::lock_guard<std::mutex> lock(signalMutex);
    freeDeviceBuffers = kDeviceBuffers;
    quitRequested = false;
  }
  try {
    outputThread = std::thread([this] { outputThreadMain(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void WaveOutput::Impl::stopThread() {
  if (!outputThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(signalMutex);
    quitRequested = true;
    signalChanged.notify_one();
  }
  outputThread.join();
}

// Called with lifeLock held and deviceLock not held.
void WaveOutput::Impl::closeAll() {
  stopThread();
  CriticalSectionScope dev(deviceLock);
  if (device) {
    resetLocked();
    if (alwaysOpenRunning) {
      paused = true;
      device->reset();
      for (WaveHeader& h : deviceHeaders) device->unprepareHeader(&h);
    } else {
      CriticalSectionScope queue(queueLock);
      for (WaveHeader& h : blocks) device->unprepareHeader(&h);
    }
    device->close();
    device.reset();
  }
  deviceHeaders.clear();
  deviceData.reset();
  deviceBufferBytes = 0;
  deviceBufferFrames = 0;
  heardPending.clear();
  heardSettled = 0;
  {
    CriticalSectionScope queue(queueLock);
    blocks.clear();
    blockData.reset();
    queued = 0;
    writeIndex = 0;
    readIndex = 0;
    samplesSubmitted = 0;
    copiedSamples = 0;
    freeBlockEvent.set();  // a writer still waiting gets no block now
  }
  format = PcmFormat{0, 0, 0, 0, 0, 0};
  callbackChannels.store(0);
  callbackBits.store(0);
  alwaysOpenRunning = false;
  deviceHeld = false;
  fadeFramesLeft = 0;
}

// ---------------------------------------------------------------- reset and fade

void WaveOutput::Impl::resetLocked() {
  if (!device) return;
  if (alwaysOpenRunning) {
    paused = true;
    // Ring audio still waiting in device buffers belongs to the place being
    // left: played out, a seek or an A-B return would be heard up to eight
    // buffers late. Dropping it restarts the device, which then plays on
    // (silence) from its first buffer; at the end of a track nothing is left
    // and the device runs on untouched.
    if (ringAudioAtDevice()) {
      device->reset();  // every device buffer comes back through alwaysOpenCallback
      if (deviceHeld) device->restart();
      deviceHeld = false;
      deviceFramesWritten = 0;
    }
    CriticalSectionScope queue(queueLock);
    samplesSubmitted = 0;
    queued = 0;
    writeIndex = 0;
    readIndex = 0;
    copiedSamples = 0;
    for (WaveHeader& h : blocks) h.user = 0;
    freeBlockEvent.set();
    heardPending.clear();
    heardSettled = 0;
  } else {
    device->pause();
    device->reset();  // every queued block comes back through directCallback
    {
      CriticalSectionScope queue(queueLock);
      samplesSubmitted = 0;
      queued = 0;
      writeIndex = 0;
      readIndex = 0;
      freeBlockEvent.set();
    }
    device->pause();  // blocks submitted next wait for setPaused(false)
  }
  owner.peakLeft_.store(0);
  owner.peakRight_.store(0);
  if (fadeIn != 0) armFade();
}

void WaveOutput::Impl::armFade() {
  fadeFramesLeft = static_cast<uint32_t>(static_cast<uint64_t>(format.samplesPerSec) * kFadeMs / 1000);
  fadeGain = 0;
  fadeStep =
      fadeFramesLeft == 0 ? kFadeUnity : static_cast<uint32_t>(1 - static_cast<int64_t>(-65536.0 / fadeFramesLeft));
}

void WaveOutput::Impl::applyFade(uint8_t* data, uint32_t length) {
  const uint32_t frameBytes = format.blockAlign;
  const uint32_t channels = format.channels;
  if (fadeFramesLeft == 0 || frameBytes == 0) return;
  const uint32_t frames = length / frameBytes;
  // True when the fade has ended.
  auto advance = [this] {
    fadeGain += fadeStep;
    --fadeFramesLeft;
    if (fadeGain >= kFadeUnity) fadeFramesLeft = 0;
    return fadeFramesLeft == 0;
  };
  if (fadeGain >= kFadeUnity) {
    fadeFramesLeft = 0;
    return;
  }
  if (format.bitsPerSample == 8) {
    for (uint32_t f = 0; f < frames; ++f) {
      uint8_t* frame = data + f * frameBytes;
      for (uint32_t c = 0; c < channels; ++c) {
        const int32_t scaled = ((static_cast<int32_t>(frame[c]) - 128) * static_cast<int32_t>(fadeGain)) >> 16;
        frame[c] = static_cast<uint8_t>(static_cast<int8_t>(scaled) + 128);
      }
      if (advance()) return;
    }
    return;
  }
  forWideSamples(format.bitsPerSample, [&]<unsigned Bytes>() {
    for (uint32_t f = 0; f < frames; ++f) {
      uint8_t* frame = data + f * frameBytes;
      for (uint32_t c = 0; c < channels; ++c) {
        uint8_t* p = frame + c * Bytes;
        storeSigned<Bytes>(p, static_cast<int32_t>((int64_t{loadSigned<Bytes>(p)} * fadeGain) >> 16));
      }
      if (advance()) return;
    }
  });
}

// ---------------------------------------------------------------- position

// Always-open mode: the ring frames copied into a device buffer are heard only
// when the device position passes them. Each written buffer that carries ring
// audio is recorded with its start on the device timeline; frames become heard
// as the device position moves through the record (ring audio sits at the start
// of a buffer, padding after it), and whole records are folded into heardSettled.
// reset drops the records, so stale audio still playing is never counted.
uint32_t WaveOutput::Impl::playedLocked() const {
  if (!device) return 0;
  const uint64_t position = device->positionSamples();
  if (!alwaysOpenRunning) return static_cast<uint32_t>(position);
  while (!heardPending.empty()) {
    const HeardRecord& r = heardPending.front();
    if (position < r.deviceFrameStart + r.ringFrames) break;
    heardSettled += r.ringFrames;
    heardPending.pop_front();
  }
  return static_cast<uint32_t>(ringFramesHeardAt(position));
}

uint64_t WaveOutput::Impl::ringFramesHeardAt(uint64_t devicePosition) const {
  uint64_t heard = heardSettled;
  for (const HeardRecord& r : heardPending) {
    if (devicePosition <= r.deviceFrameStart) break;
    heard += std::min<uint64_t>(devicePosition - r.deviceFrameStart, r.ringFrames);
  }
  return heard;
}

bool WaveOutput::Impl::ringAudioAtDevice() const {
  (void)playedLocked();  // folds in the records heard by now
  return !heardPending.empty();
}

// Always-open mode pauses the device only while it holds ring audio, which
// would otherwise play on for up to eight buffers after the pause; with
// nothing of the ring left there it keeps playing silence.
void WaveOutput::Impl::setPausedLocked(bool wanted) {
  if (!device) return;
  if (!alwaysOpenRunning) {
    wanted ? device->pause() : device->restart();
    return;
  }
  paused = wanted;
  if (wanted && !deviceHeld && ringAudioAtDevice()) {
    device->pause();
    deviceHeld = true;
  } else if (!wanted && deviceHeld) {
    device->restart();
    deviceHeld = false;
  }
}

// ---------------------------------------------------------------- output thread

void WaveOutput::Impl::fillDeviceBuffer() {
  WaveHeader& d = deviceHeaders[deviceIndex];
  const uint32_t blockAlign = format.blockAlign;
  uint32_t ringBytes = 0;
  d.bytesRecorded = 0;  // fill level
  while (d.bytesRecorded < d.bufferLength) {
    CriticalSectionScope queue(queueLock);
    if (queued == 0 || paused) {
      if (silentFlags[deviceIndex]) break;  // all zeros already, goes out whole
      if (d.bytesRecorded == 0) silentFlags[deviceIndex] = 1;
      std::memset(d.data + d.bytesRecorded, 0, d.bufferLength - d.bytesRecorded);
      d.bytesRecorded = d.bufferLength;
      break;
    }
    WaveHeader& r = blocks[readIndex];
    const uint32_t valid = std::min(r.bytesRecorded, blockSizeBytes);
    const uint32_t offset = static_cast<uint32_t>(std::min<uintptr_t>(r.user, valid));
    const uint32_t n = std::min(d.bufferLength - d.bytesRecorded, valid - offset);
    std::memcpy(d.data + d.bytesRecorded, r.data + offset, n);
    d.bytesRecorded += n;
    r.user = offset + n;
    ringBytes += n;
    silentFlags[deviceIndex] = 0;
    copiedSamples += n / blockAlign;
    if (offset + n >= valid) {
      r.user = 0;
      readIndex = (readIndex + 1) % blockCountValue;
      --queued;
      freeBlockEvent.set();
    }
  }
  if (ringBytes / blockAlign > 0) heardPending.push_back({deviceFramesWritten, ringBytes / blockAlign});
  deviceFramesWritten += deviceBufferFrames;
  if (heardPending.size() > 1) (void)playedLocked();  // keeps the record short without readers
  device->write(&d);
  deviceIndex = (deviceIndex + 1) % kDeviceBuffers;
}

void WaveOutput::Impl::outputThreadMain() {
  platform::setCurrentThreadPriority(platform::kPriorityTimeCritical);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(signalMutex);
      signalChanged.wait(lock, [this] { return quitRequested || freeDeviceBuffers > 0; });
      if (quitRequested) return;
      --freeDeviceBuffers;
    }
    CriticalSectionScope dev(deviceLock);
    if (device && !deviceHeaders.empty()) fillDeviceBuffer();
  }
}

// ---------------------------------------------------------------- public

WaveOutput::WaveOutput() : impl_(std::make_unique<Impl>(*this)) {}

WaveOutput::~WaveOutput() { close(); }

bool WaveOutput::configure(int32_t bufferLenMs, int32_t alwaysOpen, int32_t fadeIn) {
  CriticalSectionScope life(impl_->lifeLock);
  CriticalSectionScope dev(impl_->deviceLock);
  if (impl_->device || bufferLenMs < kMinBufferLenMs || bufferLenMs > kMaxBufferLenMs) return false;
  impl_->bufferLenMs = bufferLenMs;
  impl_->alwaysOpen = alwaysOpen;
  impl_->fadeIn = fadeIn;
  return true;
}

void WaveOutput::getConfig(int32_t& bufferLenMs, int32_t& alwaysOpen, int32_t& fadeIn) const {
  CriticalSectionScope dev(impl_->deviceLock);
  bufferLenMs = impl_->bufferLenMs;
  alwaysOpen = impl_->alwaysOpen;
  fadeIn = impl_->fadeIn;
}

bool WaveOutput::open(int32_t channels, int32_t sampleRate, int32_t bitsPerSample) {
  CriticalSectionScope life(impl_->lifeLock);
  bool haveDevice = false;
  {
    CriticalSectionScope dev(impl_->deviceLock);
    haveDevice = WaveDevice::deviceCount() > 0;
    const PcmFormat& f = impl_->format;
    if (haveDevice && impl_->device && f.channels == channels && f.samplesPerSec == static_cast<uint32_t>(sampleRate) &&
        f.bitsPerSample == bitsPerSample)
      return true;
  }
  impl_->closeAll();
  if (!haveDevice) return false;
  bool ok = false;
  {
    CriticalSectionScope dev(impl_->deviceLock);
    ok = impl_->openLocked(channels, sampleRate, bitsPerSample);
  }
  if (!ok) impl_->closeAll();
  return ok;
}

WaveHeader* WaveOutput::acquireBlock() {
  for (;;) {
    impl_->freeBlockEvent.wait();
    CriticalSectionScope queue(impl_->queueLock);
    if (impl_->blocks.empty()) return nullptr;
    if (impl_->queued < impl_->blockCountValue) {
      WaveHeader* block = &impl_->blocks[impl_->writeIndex];
      block->bufferLength = impl_->blockSizeBytes;
      return block;
    }
    impl_->freeBlockEvent.reset();
  }
}

void WaveOutput::submitBlock(WaveHeader* block) {
  if (block == nullptr) return;
  if (block->bytesRecorded == 0) {
    CriticalSectionScope queue(impl_->queueLock);
    impl_->freeBlockEvent.set();
    return;
  }
  CriticalSectionScope dev(impl_->deviceLock);
  uint32_t n = 0;
  {
    CriticalSectionScope queue(impl_->queueLock);
    // A block handed out before a reset or close is no longer the ring's next one.
    if (!impl_->device || impl_->blocks.empty() || block != &impl_->blocks[impl_->writeIndex] ||
        impl_->queued >= impl_->blockCountValue)
      return;
    n = std::min(block->bytesRecorded, impl_->blockSizeBytes);
  }
  impl_->applyFade(block->data, n);
  block->bytesRecorded = n;
  block->bufferLength = n;
  if (impl_->alwaysOpenRunning) block->user = 0;
  {
    // Counted before the device sees the block, so its done callback never
    // finds the count lower than the blocks it holds.
    CriticalSectionScope queue(impl_->queueLock);
    ++impl_->queued;
    if (impl_->queued >= impl_->blockCountValue) impl_->freeBlockEvent.reset();
    impl_->writeIndex = (impl_->writeIndex + 1) % impl_->blockCountValue;
    impl_->samplesSubmitted += n / impl_->format.blockAlign;
  }
  if (!impl_->alwaysOpenRunning) impl_->device->write(block);
}

void WaveOutput::applyGain(uint8_t* data, uint32_t length, int32_t gain) const {
  if (gain == 256 || data == nullptr) return;
  uint32_t bits = 0;
  {
    CriticalSectionScope dev(impl_->deviceLock);
    bits = impl_->format.bitsPerSample;
  }
  if (bits == 8) {
    for (uint32_t i = 0; i < length; ++i) {
      const auto v = static_cast<int16_t>((int64_t{data[i]} - 128) * gain >> 8);
      data[i] = static_cast<uint8_t>(std::clamp<int32_t>(v + 128, 0, 255));
    }
    return;
  }
  forWideSamples(bits, [&]<unsigned Bytes>() {
    for (uint32_t i = 0; i + Bytes <= length; i += Bytes)
      storeSigned<Bytes>(data + i, clampSigned<Bytes>(int64_t{loadSigned<Bytes>(data + i)} * gain >> 8));
  });
}

void WaveOutput::setPaused(bool paused) {
  CriticalSectionScope dev(impl_->deviceLock);
  impl_->setPausedLocked(paused);
}

void WaveOutput::reset() {
  CriticalSectionScope dev(impl_->deviceLock);
  impl_->resetLocked();
}

void WaveOutput::finishPlayback() {
  bool alwaysOpen = false;
  {
    CriticalSectionScope dev(impl_->deviceLock);
    alwaysOpen = impl_->alwaysOpenRunning;
  }
  if (alwaysOpen)
    reset();
  else
    close();
}

void WaveOutput::close() {
  CriticalSectionScope life(impl_->lifeLock);
  impl_->closeAll();
}

uint32_t WaveOutput::playedSamples() const {
  CriticalSectionScope dev(impl_->deviceLock);
  return impl_->playedLocked();
}

std::optional<uint32_t> WaveOutput::backendPlayedSamples() const {
  CriticalSectionScope dev(impl_->deviceLock);
  if (!impl_->device) return std::nullopt;
  const std::optional<uint64_t> position = impl_->device->backendHeardFrames();
  if (!position) return std::nullopt;
  if (!impl_->alwaysOpenRunning) return static_cast<uint32_t>(*position);
  return static_cast<uint32_t>(impl_->ringFramesHeardAt(*position));
}

bool WaveOutput::allPlayed() const {
  CriticalSectionScope dev(impl_->deviceLock);
  const uint32_t played = impl_->playedLocked();
  CriticalSectionScope queue(impl_->queueLock);
  return played >= impl_->samplesSubmitted;
}

uint32_t WaveOutput::queuedSamples() const {
  CriticalSectionScope dev(impl_->deviceLock);
  const uint32_t played = impl_->playedLocked();
  CriticalSectionScope queue(impl_->queueLock);
  return impl_->samplesSubmitted > played ? impl_->samplesSubmitted - played : 0;
}

void WaveOutput::bufferStatus(uint32_t& capacityBytes, uint32_t& queuedBytes) const {
  CriticalSectionScope queue(impl_->queueLock);
  if (impl_->blocks.empty()) {
    capacityBytes = 0;
    queuedBytes = 0;
    return;
  }
  capacityBytes = impl_->blockSizeBytes * impl_->blockCountValue;
  queuedBytes = impl_->blockSizeBytes * impl_->queued;
}

uint32_t WaveOutput::measureSilence(bool fromStart, const uint8_t* data, uint32_t length) const {
  uint32_t channels = 0, bits = 0;
  {
    CriticalSectionScope dev(impl_->deviceLock);
    channels = impl_->format.channels;
    bits = impl_->format.bitsPerSample;
  }
  const uint32_t frameBytes = channels * bits / 8;
  if (data == nullptr || frameBytes == 0 || length < frameBytes) return 0;
  const uint32_t frames = length / frameBytes;
  uint32_t silent = 0;
  while (silent < frames) {
    const uint32_t offset = fromStart ? silent * frameBytes : length - (silent + 1) * frameBytes;
    if (!frameIsSilent(data + offset, channels, bits)) break;
    ++silent;
  }
  return silent * frameBytes;
}

void WaveOutput::setMeterEnabled(bool enabled) { impl_->meterEnabled.store(enabled); }

uint32_t WaveOutput::blockSize() const {
  CriticalSectionScope queue(impl_->queueLock);
  return impl_->blockSizeBytes;
}

uint32_t WaveOutput::blockCount() const {
  CriticalSectionScope queue(impl_->queueLock);
  return impl_->blockCountValue;
}

uint32_t WaveOutput::queuedCount() const {
  CriticalSectionScope queue(impl_->queueLock);
  return impl_->queued;
}

void WaveOutput::setFadeFramesLeft(uint32_t frames) {
  CriticalSectionScope dev(impl_->deviceLock);
  impl_->fadeFramesLeft = frames;
}

uint32_t WaveOutput::fadeFramesLeft() const {
  CriticalSectionScope dev(impl_->deviceLock);
  return impl_->fadeFramesLeft;
}

bool WaveOutput::isOpen() const {
  CriticalSectionScope dev(impl_->deviceLock);
  return impl_->device != nullptr;
}

platform::PcmFormat WaveOutput::format() const {
  CriticalSectionScope dev(impl_->deviceLock);
  return impl_->format;
}

}  // namespace cadenzo::audio
