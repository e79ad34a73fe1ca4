// LRC files: any bytes in any lyrics code page load into a sound store
// (sorted timings, the end marker last, every line index valid, word times
// inside their texts), and the half-second correction keeps it sound. The
// first byte picks the code page; the rest is the file, so the
// byte-order-mark paths are reached too.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lyrics/lyrics_store.h"
#include "lyrics/word_times.h"

using cadenzo::lyrics::LyricsStore;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkSound(const LyricsStore& store) {
  const auto& timings = store.timings();
  const auto& lines = store.lines();
  check(store.loaded() && !timings.empty() && !lines.empty());
  check(timings.back().time == LyricsStore::kEndMarkerTime && timings.back().line == 0);
  for (size_t i = 0; i < timings.size(); ++i) {
    check(timings[i].line >= 0 && static_cast<size_t>(timings[i].line) < lines.size());
    if (i + 1 < timings.size()) check(!lines[static_cast<size_t>(timings[i].line)].text.empty());
  }
  // Word times point into their own text and are real times.
  for (const auto& line : lines) {
    for (const auto& word : line.words) check(word.at <= line.text.size() && std::isfinite(word.time));
    for (const auto& word : line.comparisonWords) {
      check(line.comparison && word.at <= line.comparison->size() && std::isfinite(word.time));
    }
  }
}

// The next word start of every timing lies after the position it was asked for.
void checkNextWords(const LyricsStore& store) {
  const auto& timings = store.timings();
  for (size_t i = 0; i < timings.size(); ++i) {
    for (const int64_t positionMs : {int64_t{-1}, int64_t{0}, int64_t{12'345}, int64_t{INT32_MAX}}) {
      const auto next = cadenzo::lyrics::nextWordTimeMs(store, static_cast<int>(i), positionMs);
      check(!next || *next > positionMs);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256 * 1024) return 0;
  static constexpr int32_t kCodePages[] = {0, 936, 950, 932, 949, 874, 1256, 65001};
  const int32_t codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
  LyricsStore store;
  store.loadFromBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1), codePage);
  checkSound(store);
  checkNextWords(store);
  const auto& timings = store.timings();
  for (size_t i = 1; i + 1 < timings.size(); ++i) check(timings[i - 1].time <= timings[i].time);
  store.shiftLyricTimes(-0.5);
  checkSound(store);
  checkNextWords(store);
  store.clearLyrics();
  check(store.timings().empty() && store.lines().empty() && !store.loaded());
  return 0;
}
