// The file backends: what the device plays, stored as a RIFF WAVE file.
// "wav:" is paced by the null backend's clock and stores frames once they
// have been heard, so a reset drops the unheard tail as a card would;
// "wav-fast:" takes every write at once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/wave_driver.h"

namespace cadenzo::platform {
namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kRiffSizeOffset = 4;
constexpr uint32_t kDataSizeOffset = 40;
// The RIFF size field (36 + data + pad byte) must fit in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 1;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool writeAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool writeAllAt(int fd, const uint8_t* data, size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t n = ::pwrite(fd, data, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

class FileDriver final : public WaveDriver {
 public:
  FileDriver(std::string path, bool realTime) : path_(std::move(path)) {
    if (realTime) pacer_ = makeNullDriver();
  }
  ~FileDriver() override { close(); }

  uint32_t open(const PcmFormat& format) override {
    frameBytes_ = format.blockAlign;
    // Whole frames only, so the size limit never splits one.
    maxDataBytes_ = kMaxDataBytes - kMaxDataBytes % frameBytes_;
    bytesPerSecond_ = format.avgBytesPerSec;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      std::fprintf(stderr, "cadenzo: cannot create audio file %s: %s\n", path_.c_str(), std::strerror(errno));
      return kWaveBadDevice;
    }
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    put32(header + kRiffSizeOffset, 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, format.channels);
    put32(header + 24, format.samplesPerSec);
    put32(header + 28, format.avgBytesPerSec);
    put16(header + 32, format.blockAlign);
    put16(header + 34, format.bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    put32(header + kDataSizeOffset, 0);
    if (!writeAll(fd_, header, sizeof header)) {
      std::fprintf(stderr, "cadenzo: cannot write audio file %s: %s\n", path_.c_str(), std::strerror(errno));
      ::close(fd_);
      fd_ = -1;
      return kWaveError;
    }
    if (pacer_) return pacer_->open(format);
    return kWaveOk;
  }

  int64_t write(const uint8_t* data, uint32_t frames) override {
    if (!pacer_) {
      store(data, static_cast<size_t>(frames) * frameBytes_);
      return frames;
    }
    const int64_t taken = pacer_->write(data, frames);
    if (taken > 0) {
      unheard_.insert(unheard_.end(), data, data + static_cast<size_t>(taken) * frameBytes_);
      storeHeard(pacer_->delay().frames);
    }
    return taken;
  }

  Delay delay() override {
    if (!pacer_) return {};
    const Delay delay = pacer_->delay();
    storeHeard(delay.frames);
    return delay;
  }

  std::optional<uint64_t> heardFramesNow() const override {
    if (!pacer_) return std::nullopt;
    return pacer_->heardFramesNow();
  }

  void flush() override {}

  bool pause() override { return pacer_ ? pacer_->pause() : true; }

  void resume() override {
    if (pacer_) pacer_->resume();
  }

  void drop() override {
    if (!pacer_) return;
    pacer_->drop();
    unheard_.clear();
  }

  void close() override {
    if (fd_ < 0) return;
    if (pacer_) {
      storeHeard(pacer_->delay().frames);
      unheard_.clear();
    }
    if (dataBytes_ % 2 != 0 && !failed_) {
      const uint8_t pad = 0;
      if (!writeAll(fd_, &pad, 1)) fail();
      padBytes_ = 1;
    }
    patchSizes();
    ::close(fd_);
    fd_ = -1;
  }

 private:
  // Moves the frames heard by now (all but the last `delay` taken) from
  // unheard_ to the file.
  void storeHeard(uint64_t delay) {
    const uint64_t unheardFrames = unheard_.size() / frameBytes_;
    if (delay >= unheardFrames) return;
    const size_t heardBytes = static_cast<size_t>(unheardFrames - delay) * frameBytes_;
    store(unheard_.data(), heardBytes);
    unheard_.erase(unheard_.begin(), unheard_.begin() + static_cast<std::ptrdiff_t>(heardBytes));
  }

  void store(const uint8_t* data, size_t length) {
    if (failed_ || fd_ < 0 || length == 0) return;
    if (dataBytes_ + length > maxDataBytes_) {
      if (!full_)
        std::fprintf(stderr, "cadenzo: %s reached the 4 GiB limit of WAVE files; the rest is not stored\n",
                     path_.c_str());
      full_ = true;
      length = static_cast<size_t>(maxDataBytes_ - dataBytes_);
      if (length == 0) return;
    }
    if (!writeAll(fd_, data, length)) {
      fail();
      return;
    }
    dataBytes_ += length;
    // Keep the sizes roughly right while playing, in case we never get to close().
    if (dataBytes_ - patchedBytes_ >= std::max<uint64_t>(bytesPerSecond_, 65536)) patchSizes();
  }

  void patchSizes() {
    if (failed_) return;
    uint8_t size[4];
    put32(size, static_cast<uint32_t>(36 + dataBytes_ + padBytes_));
    if (!writeAllAt(fd_, size, 4, kRiffSizeOffset)) return fail();
    put32(size, static_cast<uint32_t>(dataBytes_));
    if (!writeAllAt(fd_, size, 4, kDataSizeOffset)) return fail();
    patchedBytes_ = dataBytes_;
  }

  void fail() {
    if (!failed_)
      std::fprintf(stderr, "cadenzo: cannot write audio file %s: %s\n", path_.c_str(), std::strerror(errno));
    failed_ = true;
  }

  const std::string path_;
  std::unique_ptr<WaveDriver> pacer_;  // the clock of "wav:"; null for "wav-fast:"
  int fd_ = -1;
  uint32_t frameBytes_ = 1;
  uint32_t bytesPerSecond_ = 0;
  uint64_t maxDataBytes_ = kMaxDataBytes;
  uint64_t dataBytes_ = 0;     // sample bytes in the file, without the pad byte
  uint64_t patchedBytes_ = 0;  // dataBytes_ when the sizes were last written
  uint32_t padBytes_ = 0;
  std::vector<uint8_t> unheard_;  // taken by "wav:" but not heard yet
  bool full_ = false;
  bool failed_ = false;  // a write failed: stop touching the file
};

}  // namespace

std::unique_ptr<WaveDriver> makeFileDriver(const std::string& path, bool realTime) {
  return std::make_unique<FileDriver>(path, realTime);
}

}  // namespace cadenzo::platform
