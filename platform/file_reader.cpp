#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_check.h"

namespace cadenzo::platform {

FileReader::~FileReader() { close(); }

bool FileReader::open(const std::string& path) {
  CriticalSectionScope hold(lock_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Only regular files: opening a FIFO would wait for a writer, and a device
  // can block or never end.
  platform::FileCheck why;
  const int fd = platform::openRegularFile(path, why);
  if (fd < 0) return false;
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  fd_ = fd;
  return true;
}

void FileReader::close() {
  CriticalSectionScope hold(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FileReader::isOpen() const {
  CriticalSectionScope hold(lock_);
  return fd_ >= 0;
}

bool FileReader::read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  CriticalSectionScope hold(lock_);
  if (fd_ < 0) {
    errno = 0;
    return false;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  // Fill the whole request like the platform's ReadFile on a disk file does;
  // a short count means end of file.
  while (bytesRead < count) {
    const ssize_t n = ::read(fd_, out + bytesRead, count - bytesRead);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    bytesRead += static_cast<uint32_t>(n);
  }
  errno = 0;
  return true;
}

int64_t FileReader::seek(int64_t distance, SeekMethod method) {
  CriticalSectionScope hold(lock_);
  if (fd_ < 0) return kSeekFailed;
  int whence;
  switch (method) {
    case kFromBegin: whence = SEEK_SET; break;
    case kFromCurrent: whence = SEEK_CUR; break;
    case kFromEnd: whence = SEEK_END; break;
    default: return kSeekFailed;
  }
  const off_t position = ::lseek(fd_, static_cast<off_t>(distance), whence);
  if (position < 0) return kSeekFailed;
  return static_cast<int64_t>(position);
}

int64_t FileReader::size() const {
  CriticalSectionScope hold(lock_);
  if (fd_ < 0) return -1;
  struct stat info {};
  if (fstat(fd_, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

}  // namespace cadenzo::platform
