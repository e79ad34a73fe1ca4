// The LRC line rules: reading lines, splitting them into tokens, and turning
// tags and text into timings and lines of a LyricsStore.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyrics_store.h"

namespace cadenzo::lyrics {

// The next line of `text` from `pos`: up to and including the next "\n",
// however long, so a long line keeps all its time tags and its whole text.
// Advances pos; an empty result only at the end. Whatever follows a NUL
// inside the line is dropped, as a C-string reader would.
std::string_view readLrcLine(std::string_view text, size_t& pos);

// Parses decoded text into a store that has been cleared and holds the end
// marker; afterwards the timings are sorted. Offsets carry over from line to
// line through the store.
class LrcParser {
 public:
  explicit LrcParser(LyricsStore& store) : store_(store) {}
  void parseText(std::string_view text);

 private:
  // Appends the line's timings in reading order; parseText sorts them.
  void parseLine(std::string_view line);
  // True when the tag made the line timed.
  bool applyTag(std::string_view tag, int32_t lineIndex);
  // Appends a text token to text, its word times (at offsets into text) to words.
  void appendText(std::string_view token, std::string& text, std::vector<WordTiming>& words) const;

  LyricsStore& store_;
};

// The lyric and comparison of a timed line from its collected text, and the
// word times of each from those of the text (offsets into text).
LyricLine makeLyricLine(std::string_view text, const std::vector<WordTiming>& words = {});

}  // namespace cadenzo::lyrics
