/*
 * Converts a line's word times into play positions for the timing it is shown at, and finds the
 * next one still ahead by running that conversion over the line's words.
 */
#include "lyrics/word_times.h"

#include <cmath>

namespace cadenzo::lyrics {
namespace {

// Far past any 32-bit millisecond position either way, and exact in a double.
constexpr double kFarMs = 1e15;

}  // namespace

int64_t wordStartMs(const LyricLine& line, const WordTiming& word, double shownAtSeconds) {
  // Words written at 10.0 s, one of them at 12.5 s, shown at 40.0 s: 12.5 + 30.0 gives 42500 ms.
  const double ms = std::round((word.time + (shownAtSeconds - line.wordsWrittenAt)) * 1000.0);
  // The negated test sends a NaN to the low end too; casting it to an integer would be undefined.
  if (!(ms > -kFarMs)) return static_cast<int64_t>(-kFarMs);
  if (!(ms < kFarMs)) return static_cast<int64_t>(kFarMs);
  return static_cast<int64_t>(ms);
}

std::optional<int64_t> nextWordTimeMs(const LyricsStore& store, int timing, int64_t positionMs) {
  const auto& timings = store.timings();
  if (timing < 0 || static_cast<size_t>(timing) + 1 >= timings.size()) return std::nullopt;
  const LyricTiming& shown = timings[static_cast<size_t>(timing)];
  if (shown.line < 0 || static_cast<size_t>(shown.line) >= store.lines().size()) return std::nullopt;
  const LyricLine& line = store.lines()[static_cast<size_t>(shown.line)];
  std::optional<int64_t> next;
  for (const auto* words : {&line.words, &line.comparisonWords}) {
    for (const WordTiming& word : *words) {
      const int64_t start = wordStartMs(line, word, shown.time);
      // The smallest start is kept, so neither word list has to be in time order.
      if (start > positionMs && (!next || start < *next)) next = start;
    }
  }
  return next;
}

}  // namespace cadenzo::lyrics
