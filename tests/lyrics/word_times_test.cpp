// Enhanced-LRC word times at play time: where each word starts at the timing
// its line is shown at, and the next word start the window waits for.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "lyrics/lyrics_store.h"
#include "lyrics/word_times.h"

namespace cadenzo::lyrics {
namespace {

// Timings 0 "Every line you" at 12 s with words, 1 a plain line at 14 s,
// 2 the chorus at 20 s, 3 a line with comparison words at 30 s, 4 the chorus
// again at 40 s (written for 20 s), then the end marker (5).
constexpr const char* kSong =
    "[00:12.00]<00:12.00>Every <00:12.40>line <00:12.90>you\n"
    "[00:14.00]plain\n"
    "[00:20.00][00:40.00]<00:20.00>La <00:20.50>la\n"
    "[00:30.00]<00:30.00>One <00:30.60>two`<00:30.30>Un <00:30.90>deux\n";

struct NextCase {
  const char* name;
  int timing;
  int64_t positionMs;
  std::optional<int64_t> next;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class NextWordTime : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextWordTime, Is) {
  LyricsStore store;
  store.loadFromBytes(kSong, 65001);
  ASSERT_EQ(store.timings().size(), 6u);
  const NextCase& c = GetParam();
  EXPECT_EQ(nextWordTimeMs(store, c.timing, c.positionMs), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Lyrics, NextWordTime,
    ::testing::Values(
        NextCase{"BeforeTheLine", 0, 11'000, 12'000}, NextCase{"AtTheFirstWord", 0, 12'000, 12'400},
        NextCase{"JustBeforeAWord", 0, 12'399, 12'400}, NextCase{"BetweenWords", 0, 12'500, 12'900},
        NextCase{"AtTheLastWord", 0, 12'900, std::nullopt}, NextCase{"PastTheLastWord", 0, 13'500, std::nullopt},
        NextCase{"PlainLine", 1, 14'100, std::nullopt}, NextCase{"ComparisonWordsCount", 3, 30'000, 30'300},
        NextCase{"LyricAndComparisonMerge", 3, 30'300, 30'600}, NextCase{"LastComparisonWord", 3, 30'600, 30'900},
        NextCase{"FirstTimeOfARepeatedLine", 2, 20'100, 20'500},
        NextCase{"SecondTimeOfARepeatedLine", 4, 40'100, 40'500}, NextCase{"EndMarker", 5, 0, std::nullopt},
        NextCase{"NoTiming", -1, 0, std::nullopt}, NextCase{"PastTheTimings", 6, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordTimesAtPlay, MoveWithTheHalfSecondCorrection) {
  LyricsStore store;
  store.loadFromBytes(kSong, 65001);
  store.shiftLyricTimes(0.5);  // "Backward 0.5s": every line half a second later
  EXPECT_EQ(nextWordTimeMs(store, 0, 12'400), 12'500);
  EXPECT_EQ(nextWordTimeMs(store, 0, 12'500), 12'900);
  store.shiftLyricTimes(-1.0);
  EXPECT_EQ(nextWordTimeMs(store, 0, 11'000), 11'500);
}

TEST(WordTimesAtPlay, StartsRoundToTheNearestMillisecondAndStayFinite) {
  LyricLine line;
  line.wordsWrittenAt = 10.0;
  struct Case {
    double wordSeconds, shownAt;
    int64_t ms;
  };
  const Case cases[] = {
      {12.4, 10.0, 12'400},
      {12.4004, 10.0, 12'400},
      {12.4006, 10.0, 12'401},
      {12.4, 10.5, 12'900},
      {-3.0, 10.0, -3'000},
      {1e29, 10.0, 1'000'000'000'000'000},
      {-1e29, 10.0, -1'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordStartMs(line, {0, c.wordSeconds}, c.shownAt), c.ms) << c.wordSeconds << " at " << c.shownAt;
  }
  EXPECT_TRUE(wordReached(line, {0, 12.4}, 10.0, 12'400));
  EXPECT_FALSE(wordReached(line, {0, 12.4}, 10.0, 12'399));
}

}  // namespace
}  // namespace cadenzo::lyrics
