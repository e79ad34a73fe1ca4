#include "lyrics/lyrics_store.h"

#include <unistd.h>

#include <cerrno>

#include "lyrics/lrc_parser.h"
#include "lyrics/lyrics_text.h"
#include "platform/file_check.h"

namespace cadenzo::lyrics {
namespace {

// Reads a whole regular file. False, with the reason, when it cannot be
// opened; a read error keeps what was read before it. A FIFO or device under
// the lyrics name is never opened, so it cannot hang the user interface.
bool readRegularFile(const std::string& path, std::string& bytes, platform::FileCheck& why) {
  const int fd = platform::openRegularFile(path, why);
  if (fd < 0) return false;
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

bool LyricsStore::loadLyrics(const std::string& audioPath, const LyricsSettings& settings, LyricsFileFailure* failure) {
  const std::string path = lyricsPathFor(audioPath, settings);
  const std::string upperPath = path.substr(0, path.size() - 4) + ".LRC";
  std::string bytes;
  platform::FileCheck why, upperWhy;
  // Case-sensitive file systems: files copied from a phone's card are often "SONG.LRC".
  const bool opened = readRegularFile(path, bytes, why) || readRegularFile(upperPath, bytes, upperWhy);
  if (!opened) {
    if (failure != nullptr) {
      // The upper-case name matters only when something is there.
      const bool upperFound =
          why.problem == platform::FileProblem::kNoSuchFile && upperWhy.problem != platform::FileProblem::kNoSuchFile;
      *failure = upperFound ? LyricsFileFailure{upperPath, upperWhy} : LyricsFileFailure{path, why};
    }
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
