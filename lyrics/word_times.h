// Enhanced-LRC word times as the player uses them: when each word of a line
// starts at the timing the line is shown at, and the next such moment.
// Pure functions of the store; user interface thread only, like the store.
#pragma once

#include <cstdint>
#include <optional>

#include "lyrics/lyrics_store.h"

namespace cadenzo::lyrics {

// Where a word starts, in whole milliseconds (rounded to the nearest), when
// its line is shown at a timing of time shownAtSeconds: word times move with
// that timing, so a line with several time tags sings its words at each of
// them, and the half-second correction moves them with the line. Clamped far
// beyond any play position, never overflowing.
int64_t wordStartMs(const LyricLine& line, const WordTiming& word, double shownAtSeconds);

// A word has been reached once the position is at or past its start.
inline bool wordReached(const LyricLine& line, const WordTiming& word, double shownAtSeconds, int64_t positionMs) {
  return positionMs >= wordStartMs(line, word, shownAtSeconds);
}

// The first word start, of the lyric or the comparison text of the timing's
// line, later than positionMs: the moment the current line's colours change
// next. None for an index outside the real timings (the end marker included),
// a line without word times, or when every word has been reached.
std::optional<int64_t> nextWordTimeMs(const LyricsStore& store, int timing, int64_t positionMs);

}  // namespace cadenzo::lyrics
