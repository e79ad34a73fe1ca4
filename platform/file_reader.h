// One local file, read by the playback thread and positioned by the user
// interface thread (seeks under the engine's decode lock). Every call is atomic
// under the reader's own lock; MPEG sync searches hold lock() across a whole
// read-scan-seek sequence so nobody moves the position in between.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sync.h"

namespace cadenzo::platform {

class FileReader {
 public:
  // Seek's only failure value: low word all ones, high word all ones but the sign bit.
  static constexpr int64_t kSeekFailed = INT64_MAX;
  enum SeekMethod { kFromBegin = 0, kFromCurrent = 1, kFromEnd = 2 };

  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Read-only; false (reader stays closed) for a missing or unreadable file and
  // for anything but a regular file (a folder, FIFO or device). Never blocks.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;
  // End of file is true with bytesRead 0. On false, errno tells a read error
  // (non-zero) from end of data (0); a closed reader gives false with errno 0.
  bool read(void* buffer, uint32_t count, uint32_t& bytesRead);
  // New position, or kSeekFailed (closed reader, bad method, before the start).
  int64_t seek(int64_t distance, SeekMethod method);
  // Size in bytes; -1 when closed.
  int64_t size() const;

  platform::CriticalSection& lock() { return lock_; }

 private:
  mutable platform::CriticalSection lock_;
  int fd_ = -1;  // guarded by lock_
};

}  // namespace cadenzo::platform
