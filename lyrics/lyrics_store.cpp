#include "lyrics/lyrics_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lyrics/lrc_parser.h"
#include "lyrics/lyrics_text.h"

namespace cadenzo::lyrics {
namespace {

// Reads a whole regular file. False when it cannot be opened; a read error
// keeps what was read before it. Opened without blocking so that a FIFO or
// device under the lyrics name cannot hang the user interface.
bool readRegularFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

std::string LyricsStore::lyricsPathFor(const std::string& audioPath, const LyricsSettings& settings) {
  std::string candidate = audioPath;
  if (settings.useFolder && !settings.folder.empty()) {
    const size_t slash = audioPath.rfind('/');
    const std::string name = slash == std::string::npos ? audioPath : audioPath.substr(slash + 1);
    // The folder is meant to end with "/"; one stored without it still works.
    candidate = settings.folder;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
  }
  // The extension is the file name's, never a dot in a folder name.
  const size_t slash = candidate.rfind('/');
  const size_t dot = candidate.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) candidate.resize(dot);
  return candidate + ".lrc";
}

bool LyricsStore::loadLyrics(const std::string& audioPath, const LyricsSettings& settings) {
  const std::string path = lyricsPathFor(audioPath, settings);
  std::string bytes;
  // Case-sensitive file systems: files copied from a phone's card are often "SONG.LRC".
  bool opened = readRegularFile(path, bytes);
  if (!opened) opened = readRegularFile(path.substr(0, path.size() - 4) + ".LRC", bytes);
  if (!opened) {
    clearLyrics();
    timings_.push_back(LyricTiming{0, kEndMarkerTime});
    lines_.emplace_back();
    return false;
  }
  loadFromBytes(bytes, settings.codePage);
  return true;
}

void LyricsStore::loadFromBytes(const std::string& bytes, int32_t codePage) {
  clearLyrics();
  timings_.push_back(LyricTiming{0, kEndMarkerTime});
  LrcParser(*this).parseText(decodeLyricsBytes(bytes, codePage));
  // The end marker points at line 0; keep that index valid when no line was kept.
  if (lines_.empty()) lines_.emplace_back();
  loaded_ = true;
}

void LyricsStore::clearLyrics() {
  timings_.clear();
  lines_.clear();
  window_.clear();
  loaded_ = false;
  offset_ = 0;
}

void LyricsStore::shiftLyricTimes(double delta) {
  if (!loaded_ || timings_.empty()) return;
  for (size_t i = 0; i + 1 < timings_.size(); ++i) timings_[i].time += delta;
}

}  // namespace cadenzo::lyrics
