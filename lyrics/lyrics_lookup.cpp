#include "lyrics/lyrics_lookup.h"

#include <algorithm>

namespace cadenzo::lyrics {
namespace {

// Null for an index outside the lines, so a broken store shows nothing
// instead of reading past the list.
const LyricLine* lineOf(const LyricsStore& store, const LyricTiming& timing) {
  const auto& lines = store.lines();
  if (timing.line < 0 || static_cast<size_t>(timing.line) >= lines.size()) return nullptr;
  return &lines[static_cast<size_t>(timing.line)];
}

}  // namespace

int findCurrentTiming(const LyricsStore& store, double positionSeconds) {
  const auto& timings = store.timings();
  if (!store.loaded() || timings.size() < 2) return -1;
  // Timings are sorted, so the first one from index 1 with a greater time is
  // an upper bound; NaN compares false and finds none, like the linear walk.
  const auto greater =
      std::upper_bound(timings.begin() + 1, timings.end(), positionSeconds,
                       [](double position, const LyricTiming& timing) { return position < timing.time; });
  if (greater == timings.end()) return -1;
  return static_cast<int>(greater - timings.begin()) - 1;
}

bool findCurrentLine(LyricsStore& store, double positionSeconds) {
  const int current = findCurrentTiming(store, positionSeconds);
  if (current < 0) return false;
  const LyricTiming& timing = store.timings()[static_cast<size_t>(current)];
  const LyricLine* line = lineOf(store, timing);
  if (line == nullptr) return false;
  LyricWindow& window = store.window();
  window.line[0] = line;
  window.time[0] = timing.time;
  return true;
}

LyricWindow windowAt(const LyricsStore& store, int timing) {
  LyricWindow window;
  const auto& timings = store.timings();
  if (timing < 0 || static_cast<size_t>(timing) >= timings.size()) return window;
  window.line[0] = lineOf(store, timings[static_cast<size_t>(timing)]);
  if (window.line[0] == nullptr) return window;
  window.time[0] = timings[static_cast<size_t>(timing)].time;
  const size_t endMarker = timings.size() - 1;
  size_t next = static_cast<size_t>(timing) + 1;
  for (int slot = 1; slot < LyricWindow::kSlots && next < endMarker; ++slot, ++next) {
    window.line[slot] = lineOf(store, timings[next]);
    window.time[slot] = timings[next].time;
  }
  return window;
}

bool findLineWindow(LyricsStore& store, double positionSeconds) {
  const int current = findCurrentTiming(store, positionSeconds);
  if (current < 0) return false;
  const LyricWindow window = windowAt(store, current);
  if (window.line[0] == nullptr) return false;
  store.window() = window;
  return true;
}

}  // namespace cadenzo::lyrics
