// The common layer of the waveform device: header bookkeeping, the queue, the
// device thread that feeds the backend, pause / reset / close, the position
// and the software volume.
//
// Threads: callers (any thread) queue headers and issue commands; one device
// thread per open device talks to the driver and calls the done callback.
// Commands (pause, restart, reset, close) are carried out by the device thread
// between two chunks, and the caller waits until they are, so each returns
// with its effect complete. The device has one lock, `lock`; it is never held
// while calling the driver or the callback, so no lock order with the
// caller's locks arises.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/thread_priority.h"
#include "platform/wave_device.h"
#include "platform/wave_driver.h"
#include "platform/wave_volume.h"

namespace cadenzo::platform {
namespace {

// Frames handed to the driver per write: small enough that a command waits
// at most about this long (plus the driver's own bound) to be seen.
constexpr uint32_t kChunkMs = 20;
// How often the position is refreshed while buffered audio plays out with
// nothing new to write.
constexpr auto kDrainPoll = std::chrono::milliseconds(5);

bool formatSupported(const PcmFormat& f) {
  if (f.formatTag != 1) return false;
  if (f.channels < 1 || f.channels > 8) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) return false;
  if (f.samplesPerSec < 1 || f.samplesPerSec > 768000) return false;
  return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

WaveBackendChoice currentBackend() {
  const char* text = std::getenv("CADENZO_AUDIO");
  WaveBackendChoice choice = parseWaveBackend(text ? text : "");
  if (choice.kind == WaveBackendChoice::Kind::Unknown) {
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true)) {
      std::fprintf(stderr,
                   "cadenzo: CADENZO_AUDIO=\"%s\" names no audio output (use alsa, alsa:NAME, null, wav:PATH or "
                   "wav-fast:PATH); no audio device\n",
                   text);
    }
  }
  return choice;
}

std::unique_ptr<WaveDriver> makeDriver(const WaveBackendChoice& choice) {
  switch (choice.kind) {
    case WaveBackendChoice::Kind::Alsa: return makeAlsaDriver(choice.argument);
    case WaveBackendChoice::Kind::Null: return makeNullDriver();
    case WaveBackendChoice::Kind::WavFile: return makeFileDriver(choice.argument, true);
    case WaveBackendChoice::Kind::WavFast: return makeFileDriver(choice.argument, false);
    case WaveBackendChoice::Kind::Unknown: break;
  }
  return nullptr;
}

}  // namespace

PcmFormat makePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  PcmFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  f.bitsPerSample = bits;
  return f;
}

WaveBackendChoice parseWaveBackend(std::string_view text) {
  using Kind = WaveBackendChoice::Kind;
  auto withArgument = [&](std::string_view prefix, Kind kind) -> std::optional<WaveBackendChoice> {
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return std::nullopt;
    return WaveBackendChoice{kind, std::string(text.substr(prefix.size()))};
  };
  if (text.empty() || text == "alsa") return {Kind::Alsa, "default"};
  if (text == "null") return {Kind::Null, ""};
  if (auto c = withArgument("alsa:", Kind::Alsa)) return *c;
  if (auto c = withArgument("wav:", Kind::WavFile)) return *c;
  if (auto c = withArgument("wav-fast:", Kind::WavFast)) return *c;
  return {Kind::Unknown, ""};
}

struct WaveDevice::State {
  WaveDevice* self = nullptr;          // immutable
  WaveCallback callback = nullptr;     // immutable
  uintptr_t instance = 0;              // immutable
  PcmFormat format;                    // immutable
  uint32_t chunkFrames = 1;            // immutable
  std::unique_ptr<WaveDriver> driver;  // the device thread's while it runs; open()'s and finish()'s otherwise

  std::mutex lock;                  // the only one; never held while calling the driver or the callback
  std::condition_variable wake;     // to the device thread: a header or a command is waiting
  std::condition_variable settled;  // from the device thread: commandsDone moved
  WaveHeader* head = nullptr;       // guarded by lock: queued headers, linked through next; head may be in flight
  WaveHeader* tail = nullptr;       // guarded by lock
  bool pauseWanted = false;         // guarded by lock
  bool resetWanted = false;         // guarded by lock
  bool quitWanted = false;          // guarded by lock
  bool closing = false;             // guarded by lock: close has begun, the device takes no more calls
  uint64_t commandsIssued = 0;      // guarded by lock
  uint64_t commandsDone = 0;        // guarded by lock
  std::thread thread;               // started by open(), joined by finish()
  std::thread::id threadId;         // immutable once open() returns
  bool finished = false;            // finish()'s caller only

  // Reports from the device thread, read by positionSamples(); immutable
  // pointer once open() returns.
  std::unique_ptr<HeardClock> clock;

  // Device thread only.
  uint32_t headOffsetBytes = 0;  // how much of head the driver has taken
  uint64_t writtenFrames = 0;    // handed to the driver since open or reset
  uint64_t delayFrames = 0;      // the driver's delay at the last refresh
  bool driverPaused = false;
  bool clockStopped = false;  // the driver's pause() stopped its clock
  bool flushDue = false;      // written to since the queue last ran empty
  bool failureNoted = false;
  std::vector<uint8_t> scratch;        // volume-scaled copy of a chunk
  std::vector<WaveHeader*> returning;  // headers a reset hands back

  void notify(uint32_t message, WaveHeader* header) {
    if (callback) callback(self, message, instance, header);
  }

  bool onDeviceThread() const { return std::this_thread::get_id() == threadId; }

  // Waits (lock held through lk) until the device thread has carried out
  // every command issued so far, this one included.
  void issue(std::unique_lock<std::mutex>& lk) {
    const uint64_t ticket = ++commandsIssued;
    wake.notify_one();
    settled.wait(lk, [&] { return commandsDone >= ticket; });
  }

  void refreshPosition() {
    const WaveDriver::Delay delay = driver->delay();
    delayFrames = std::min(delay.frames, writtenFrames);
    clock->report({writtenFrames - delayFrames, writtenFrames, delay.clockRunning, clock->now()});
  }

  // Marks the head done and unlinks it; lock held.
  WaveHeader* popHead() {
    WaveHeader* header = head;
    head = header->next;
    if (head == nullptr) tail = nullptr;
    header->next = nullptr;
    header->flags = (header->flags & ~kWhdrInQueue) | kWhdrDone;
    headOffsetBytes = 0;
    return header;
  }

  void run();
  // Carries out the commands issued so far; true when one of them was quit.
  bool carryOutCommands(std::unique_lock<std::mutex>& lk);
  void feedHead(std::unique_lock<std::mutex>& lk);
  void finish();
};

void WaveDevice::State::run() {
  setCurrentThreadPriority(kPriorityTimeCritical);
  std::unique_lock<std::mutex> lk(lock);
  for (;;) {
    if (commandsDone != commandsIssued) {
      if (carryOutCommands(lk)) return;
      continue;
    }
    if (!pauseWanted && head != nullptr) {
      feedHead(lk);
      continue;
    }
    if (!pauseWanted && flushDue) {
      flushDue = false;
      lk.unlock();
      driver->flush();
      lk.lock();
      continue;
    }
    auto hasWork = [&] { return commandsDone != commandsIssued || (!pauseWanted && head != nullptr); };
    const bool draining = delayFrames > 0 && !(driverPaused && clockStopped);
    if (draining) {
      if (!wake.wait_for(lk, kDrainPoll, hasWork)) {
        lk.unlock();
        refreshPosition();
        lk.lock();
      }
    } else {
      wake.wait(lk, hasWork);
    }
  }
}

bool WaveDevice::State::carryOutCommands(std::unique_lock<std::mutex>& lk) {
  // Everything read here belongs to `ticket`; commands issued while the lock
  // is down below get the next round.
  const uint64_t ticket = commandsIssued;
  const bool quit = quitWanted;
  const bool reset = resetWanted;
  resetWanted = false;
  const bool wantPaused = pauseWanted;
  returning.clear();
  if (reset) {
    while (head != nullptr) returning.push_back(popHead());
  }
  lk.unlock();
  if (reset) {
    driver->drop();
    writtenFrames = 0;
    flushDue = false;
    clock->restart();
  }
  if (wantPaused != driverPaused) {
    if (wantPaused) {
      clockStopped = driver->pause();
    } else {
      driver->resume();
    }
    driverPaused = wantPaused;
  }
  refreshPosition();
  for (WaveHeader* header : returning) notify(kWomDone, header);
  lk.lock();
  commandsDone = ticket;
  settled.notify_all();
  return quit;
}

void WaveDevice::State::feedHead(std::unique_lock<std::mutex>& lk) {
  const uint32_t frameBytes = format.blockAlign;
  const uint32_t usableBytes = head->bufferLength - head->bufferLength % frameBytes;
  if (headOffsetBytes < usableBytes) {
    const uint8_t* source = head->data + headOffsetBytes;
    const uint32_t frames = std::min((usableBytes - headOffsetBytes) / frameBytes, chunkFrames);
    lk.unlock();
    const uint32_t volume = currentWaveVolume();
    if (volume != kFullWaveVolume) {
      scratch.assign(source, source + static_cast<size_t>(frames) * frameBytes);
      applyWaveVolume(volume, format, scratch.data(), frames);
      source = scratch.data();
    }
    int64_t taken = driver->write(source, frames);
    const bool failed = taken < 0;
    if (failed) {
      if (!failureNoted) std::fprintf(stderr, "cadenzo: the audio device failed; playing on without sound\n");
      failureNoted = true;
      taken = frames;
    }
    writtenFrames += static_cast<uint64_t>(taken);
    if (taken > 0) flushDue = true;
    refreshPosition();
    lk.lock();
    headOffsetBytes += static_cast<uint32_t>(taken) * frameBytes;
    if (failed) {
      // Keep the real-time pace of a device that took the frames.
      const auto chunkTime = std::chrono::milliseconds(uint64_t{frames} * 1000 / format.samplesPerSec);
      wake.wait_for(lk, chunkTime, [&] { return commandsDone != commandsIssued; });
    }
    if (headOffsetBytes < usableBytes) return;
  }
  WaveHeader* done = popHead();
  lk.unlock();
  notify(kWomDone, done);
  lk.lock();
}

void WaveDevice::State::finish() {
  thread.join();
  // What the backend still buffers is discarded with it.
  clock->stop();
  driver->close();
  driver.reset();
  finished = true;
  notify(kWomClose, nullptr);
}

WaveDevice::WaveDevice() = default;

WaveDevice::~WaveDevice() {
  if (!state_ || state_->finished) return;
  State& s = *state_;
  {
    std::unique_lock<std::mutex> lk(s.lock);
    if (!s.closing) {
      // Whatever is still queued comes back through the callback first.
      s.closing = true;
      s.resetWanted = true;
      s.quitWanted = true;
      s.issue(lk);
    }
  }
  s.finish();
}

uint32_t WaveDevice::deviceCount() {
  const WaveBackendChoice choice = currentBackend();
  switch (choice.kind) {
    case WaveBackendChoice::Kind::Unknown: return 0;
    case WaveBackendChoice::Kind::Alsa: return alsaPcmExists(choice.argument) ? 1 : 0;
    default: return 1;
  }
}

uint32_t WaveDevice::open(std::unique_ptr<WaveDevice>& device, const PcmFormat& requested, WaveCallback callback,
                          uintptr_t instance) {
  if (!formatSupported(requested)) return kWaveBadFormat;
  std::unique_ptr<WaveDriver> driver = makeDriver(currentBackend());
  if (!driver) return kWaveBadDevice;
  return openOnDriver(
      std::move(driver), [] { return std::chrono::steady_clock::now(); }, device, requested, callback, instance);
}

uint32_t WaveDevice::openOnDriver(std::unique_ptr<WaveDriver> driver, SteadyNow now,
                                  std::unique_ptr<WaveDevice>& device, const PcmFormat& requested,
                                  WaveCallback callback, uintptr_t instance) {
  if (!formatSupported(requested)) return kWaveBadFormat;
  if (!driver || !now) return kWaveBadDevice;
  const PcmFormat format = makePcmFormat(requested.channels, requested.samplesPerSec, requested.bitsPerSample);
  const uint32_t code = driver->open(format);
  if (code != kWaveOk) return code;

  std::unique_ptr<WaveDevice> opened(new WaveDevice());
  opened->format_ = format;
  opened->state_ = std::make_unique<State>();
  State& s = *opened->state_;
  s.self = opened.get();
  s.callback = callback;
  s.instance = instance;
  s.format = format;
  s.chunkFrames = std::max<uint32_t>(1, format.samplesPerSec * kChunkMs / 1000);
  s.driver = std::move(driver);
  s.clock = std::make_unique<HeardClock>(format.samplesPerSec, std::move(now));
  try {
    s.thread = std::thread([&s] { s.run(); });
    s.threadId = s.thread.get_id();
  } catch (const std::system_error&) {
    s.driver->close();
    opened->state_.reset();
    return kWaveNoMemory;
  }
  device = std::move(opened);
  s.notify(kWomOpen, nullptr);
  return kWaveOk;
}

uint32_t WaveDevice::prepareHeader(WaveHeader* header) {
  if (header == nullptr || (header->data == nullptr && header->bufferLength > 0)) return kWaveInvalidParam;
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->closing) return kWaveInvalidHandle;
  header->flags |= kWhdrPrepared;
  return kWaveOk;
}

uint32_t WaveDevice::unprepareHeader(WaveHeader* header) {
  if (header == nullptr) return kWaveInvalidParam;
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->closing) return kWaveInvalidHandle;
  if (header->flags & kWhdrInQueue) return kWaveStillPlaying;
  header->flags &= ~kWhdrPrepared;
  return kWaveOk;
}

uint32_t WaveDevice::write(WaveHeader* header) {
  if (header == nullptr || (header->data == nullptr && header->bufferLength > 0)) return kWaveInvalidParam;
  State& s = *state_;
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.closing) return kWaveInvalidHandle;
  if (!(header->flags & kWhdrPrepared)) return kWaveUnprepared;
  if (header->flags & kWhdrInQueue) return kWaveStillPlaying;
  header->flags = (header->flags & ~kWhdrDone) | kWhdrInQueue;
  header->next = nullptr;
  if (s.tail != nullptr) {
    s.tail->next = header;
  } else {
    s.head = header;
  }
  s.tail = header;
  s.wake.notify_one();
  return kWaveOk;
}

uint32_t WaveDevice::pause() {
  State& s = *state_;
  if (s.onDeviceThread()) return kWaveError;
  std::unique_lock<std::mutex> lk(s.lock);
  if (s.closing) return kWaveInvalidHandle;
  s.pauseWanted = true;
  s.issue(lk);
  return kWaveOk;
}

uint32_t WaveDevice::restart() {
  State& s = *state_;
  if (s.onDeviceThread()) return kWaveError;
  std::unique_lock<std::mutex> lk(s.lock);
  if (s.closing) return kWaveInvalidHandle;
  s.pauseWanted = false;
  s.issue(lk);
  return kWaveOk;
}

uint32_t WaveDevice::reset() {
  State& s = *state_;
  if (s.onDeviceThread()) return kWaveError;
  std::unique_lock<std::mutex> lk(s.lock);
  if (s.closing) return kWaveInvalidHandle;
  s.resetWanted = true;
  s.issue(lk);
  return kWaveOk;
}

uint64_t WaveDevice::positionSamples() const { return state_->clock->heardFrames(); }

std::optional<uint64_t> WaveDevice::backendHeardFrames() const {
  State& s = *state_;
  // The lock keeps close from taking the driver away meanwhile; the drivers
  // that answer take only a lock of their own, which they never hold while
  // waiting for this one.
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.closing || !s.driver) return std::nullopt;
  return s.driver->heardFramesNow();
}

uint32_t WaveDevice::close() {
  State& s = *state_;
  if (s.onDeviceThread()) return kWaveError;
  {
    std::unique_lock<std::mutex> lk(s.lock);
    if (s.closing) return kWaveInvalidHandle;
    if (s.head != nullptr) return kWaveStillPlaying;
    s.closing = true;
    s.quitWanted = true;
    s.issue(lk);
  }
  s.finish();
  return kWaveOk;
}

}  // namespace cadenzo::platform
