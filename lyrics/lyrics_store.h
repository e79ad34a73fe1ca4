// The lyrics of the current track: lines in file order and a time-sorted list
// of timings pointing into them, ending with the end marker. Texts are UTF-8.
// User interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_check.h"

namespace cadenzo::lyrics {

// An enhanced-LRC word time ("<00:12.34>" inside a line), taken out of the
// text it stood in.
struct WordTiming {
  size_t at = 0;    // byte offset into that text where the time stood
  double time = 0;  // seconds from the start of the track, offset applied
  bool operator==(const WordTiming&) const = default;
};

struct LyricLine {
  std::string text;                       // never empty for a kept line (" " when the tag had no text)
  std::optional<std::string> comparison;  // second text of the line, e.g. a translation
  std::vector<WordTiming> words;          // word times of text, in reading order
  std::vector<WordTiming> comparisonWords;
  // The time tag the word times were written against (seconds, offset
  // applied): of the line's tags, the latest not after its first word time.
  // Shown at another timing, the words move by the difference.
  double wordsWrittenAt = 0;
};

struct LyricTiming {
  int32_t line = 0;  // index into the lines
  double time = 0;   // seconds from the start of the track, offset applied
};

// Result of the last lookup: slot 0 the current line, slots 1..5 the lines of
// the following timings.
struct LyricWindow {
  static constexpr int kSlots = 6;
  const LyricLine* line[kSlots] = {};
  double time[kSlots] = {};
  void clear() { *this = LyricWindow{}; }
};

// Where lyrics are looked for and how files without a byte-order mark are decoded.
struct LyricsSettings {
  bool useFolder = false;  // "UseFolder"
  std::string folder;      // "LyricsFolder"
  int32_t codePage = 0;    // "LyricsEncode": 0 (the "ANSI" conversion), 936, 950, 1256, 932, 949, 874
};

// Why no lyrics file was loaded: the file looked at and its problem.
struct LyricsFileFailure {
  std::string path;
  platform::FileCheck why;
};

class LyricsStore {
 public:
  static constexpr double kEndMarkerTime = 1.0e30;

  // Clears, appends the end marker and reads the lyrics file of `audioPath`.
  // False (one empty line kept, not loaded) when no file could be opened, and
  // then failure, when given, says why.
  bool loadLyrics(const std::string& audioPath, const LyricsSettings& settings, LyricsFileFailure* failure = nullptr);
  // Parses LRC bytes as if read from a file (the same decoding and rules).
  void loadFromBytes(const std::string& bytes, int32_t codePage);
  void clearLyrics();

  bool loaded() const { return loaded_; }
  double offset() const { return offset_; }
  const std::vector<LyricTiming>& timings() const { return timings_; }
  const std::vector<LyricLine>& lines() const { return lines_; }
  LyricWindow& window() { return window_; }
  const LyricWindow& window() const { return window_; }
  // Adds delta seconds to every timing but the end marker (when loaded).
  void shiftLyricTimes(double delta);

  // The lyrics file path for an audio path under these settings.
  static std::string lyricsPathFor(const std::string& audioPath, const LyricsSettings& settings);

 private:
  std::vector<LyricTiming> timings_;
  std::vector<LyricLine> lines_;
  bool loaded_ = false;
  double offset_ = 0;
  LyricWindow window_;
  friend class LrcParser;
};

// Seconds, or -1.0 when the text is no time tag.
double parseTimeTag(const std::string& text);

}  // namespace cadenzo::lyrics
