#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace cadenzo::platform {
namespace {

// Splits "dir/name" into the folder to fsync and the bare name. A path
// without "/" lives in the current folder.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

constexpr size_t kTempNameKeptBytes = 64;
constexpr size_t kTempRandomChars = 8;
constexpr std::string_view kTempSuffix = ".tmp";

// The target's name goes into the temporary name so a leftover after a crash
// shows what it belonged to; it is cut (at a UTF-8 character start) so the
// temporary name stays under NAME_MAX even when the target's name is long.
std::string tempNamePrefix(const std::string& name) {
  size_t keep = name.size() < kTempNameKeptBytes ? name.size() : kTempNameKeptBytes;
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return "." + name.substr(0, keep) + ".";
}

std::string randomSuffix() {
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
               (static_cast<uint64_t>(getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  for (size_t i = 0; i < kTempRandomChars; ++i) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    out += kChars[x % 62];
  }
  return out;
}

// Like mkstemp, but created with mode 0666 so the umask applies as for any
// ordinary new file (mkstemp always gives 0600).
int createUniqueFile(const std::string& folder, const std::string& name, std::string& tempPath) {
  const std::string prefix = (folder == "/" ? "/" : folder + "/") + tempNamePrefix(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + randomSuffix() + std::string(kTempSuffix);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents) {
  std::string folder, name;
  splitPath(path, folder, name);
  if (name.empty()) return false;

  std::string tempPath;
  const int fd = createUniqueFile(folder, name, tempPath);
  if (fd < 0) return false;

  // A replaced file keeps its permission bits (a playlist the user made
  // world-readable stays so).
  struct stat old {};
  bool ok = true;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = ::fchmod(fd, old.st_mode & 07777) == 0;

  ok = ok && writeAll(fd, contents) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }

  // The new contents are in place once rename succeeded; the folder fsync
  // only makes the rename durable, and some file systems refuse it on
  // folders, so its failure does not turn the save into a failure.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool isAtomicTempName(std::string_view name) {
  // "." target "." random ".tmp", with a target of at least one byte.
  constexpr size_t kFixed = 1 + 1 + kTempRandomChars + kTempSuffix.size();
  if (name.size() <= kFixed || name.size() > kFixed + kTempNameKeptBytes) return false;
  if (name.front() != '.' || !name.ends_with(kTempSuffix)) return false;
  name.remove_suffix(kTempSuffix.size());
  for (char c : name.substr(name.size() - kTempRandomChars)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return name[name.size() - kTempRandomChars - 1] == '.';
}

int removeStaleTempFiles(const std::string& folder, std::chrono::seconds maxAge) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const time_t oldest = std::time(nullptr) - static_cast<time_t>(maxAge.count());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isAtomicTempName(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime >= oldest) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool readWholeFile(const std::string& path, std::string& contents) {
  // Non-blocking so that naming a FIFO cannot wait for a writer; only regular
  // files are read, since a device such as /dev/zero never ends.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;  // the caller may report why
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  contents = std::move(data);
  return true;
}

}  // namespace cadenzo::platform
