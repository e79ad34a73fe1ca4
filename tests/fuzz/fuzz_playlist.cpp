// Playlist files: any bytes read as an M3U and as a PLS without crashing,
// giving only non-empty entries without line breaks; what an M3U yields saves
// and reads back to no more entries than it had.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "playlist/playlist_file.h"
#include "tests/fuzz/memory_file.h"

using cadenzo::playlist::PlaylistFileEntry;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkEntries(const std::vector<PlaylistFileEntry>& entries) {
  for (const PlaylistFileEntry& entry : entries) {
    check(!entry.path.empty() && entry.durationSeconds == -1);
    check(entry.path.find('\n') == std::string::npos && entry.path.find('\0') == std::string::npos);
    if (entry.title) check(entry.title->find('\n') == std::string::npos);
  }
}

size_t count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cadenzo::fuzz::MemoryFile file(data, size);
  if (file.path().empty()) return 0;

  const auto m3u = cadenzo::playlist::readM3u(file.path());
  check(m3u.has_value());
  checkEntries(*m3u);
  check(m3u->size() <= count(bytes, "\n") + 1);
  const std::string text = cadenzo::playlist::formatM3u(cadenzo::playlist::playlistFolder(file.path()), *m3u);
  cadenzo::fuzz::MemoryFile saved(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!saved.path().empty()) {
    const auto again = cadenzo::playlist::readM3u(saved.path());
    check(again.has_value() && again->size() <= m3u->size());
  }

  const auto pls = cadenzo::playlist::readPls(file.path());
  check(pls.has_value());
  checkEntries(*pls);
  return 0;
}
