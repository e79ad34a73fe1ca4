// The player's modes as the settings file stores them ("ShowMode",
// "SentenceMode", "Repeat", "LyricsAlign"); the numbers are the stored values.
#pragma once

#include <cstdint>

namespace cadenzo::commands {

enum ShowMode : int32_t {
  kShowPlaylist = 0,
  kShowPlaylistAndLyrics = 1,
  kShowLyrics = 2,
  kShowLyricsAndComparison = 3,
};

// Any value other than kOneSentence shows several lines.
enum SentenceMode : int32_t {
  kOneSentence = 0,
  kMultiSentence = 2,
};

enum RepeatMode : int32_t {
  kRepeatNone = 0,
  kRepeatAll = 1,
  kRepeatOne = 2,
};

enum LyricsAlign : int32_t {
  kAlignLeft = 0,
  kAlignCentre = 1,
  kAlignRight = 2,
};

}  // namespace cadenzo::commands
