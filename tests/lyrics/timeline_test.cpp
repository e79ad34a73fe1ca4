/*
 * Drives the lyrics timeline with fake collaborators and checks what it looks up, redraws and
 * repeats. A test places the fake player at a position in milliseconds and runs one tick; the
 * timeline then searches the store's timings, kept in seconds, and writes the lines it finds into
 * the store's window. Outcomes are read from that window, from the listener's redraw counts and
 * from the player's recorded seeks. The store is shared state: lookups, time corrections and the
 * sentence marks work on the same timings, so the order of ticks and commands within a test
 * matters. A few tests call the lookups directly, without a timeline.
 */
#include "lyrics/lyrics_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "commands/command_table.h"
#include "lyrics/lyrics_lookup.h"
#include "tests/lyrics/timeline_fakes.h"

namespace cadenzo::lyrics {
namespace {

// Turns an empty window slot into a visible word, so that expectations can compare and print it
// without dereferencing null.
std::string textOf(const LyricLine* line) { return line != nullptr ? line->text : "<none>"; }

// Starts each test with a fresh store holding kSong, a playing fake player at position 0 and a
// timeline in show mode 0. A fatal failure in SetUp keeps the test body from running, so the
// bodies may index the first eight timings unchecked.
class Timeline : public ::testing::Test {
 protected:
  void SetUp() override {
    store.loadFromBytes(kSong, 0);
    ASSERT_TRUE(store.loaded());
    ASSERT_EQ(store.timings().size(), 9u) << "eight lines and the end marker";
  }
  // Moves the player and runs exactly one tick. Redraw counts therefore grow by one tick's worth
  // per call, and a seek made by that tick overwrites the position set here.
  void tickAt(int32_t positionMs) {
    player.position_ = positionMs;
    timeline.tick();
  }
  // Reads slot 0 without doing a lookup. After a skipped tick it still gives the line found
  // earlier, which some tests rely on.
  std::string current() const { return textOf(store.window().line[0]); }

  FakePlayer player;
  RecordingListener listener;
  LyricsStore store;
  // Declared last because it is built from the three members above: they are constructed before it
  // and destroyed after it.
  LyricsTimeline timeline{store, player, listener};
};

// --- lookups -------------------------------------------------------------

struct LookupCase {
  // In seconds, as the lookups take it; the player and tickAt count in milliseconds.
  double positionSeconds;
  const char* line;
  double time;
};

// Combines the loaded fixture with a parameter. Each case gets its own fixture object, so no
// window content carries over from one position to the next.
class CurrentLine : public Timeline, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CurrentLine, FindsTheLineOfTheLastTimingNotAfterThePosition) {
  const LookupCase& c = GetParam();
  ASSERT_TRUE(findCurrentLine(store, c.positionSeconds));
  EXPECT_EQ(current(), c.line);
  EXPECT_DOUBLE_EQ(store.window().time[0], c.time);
}

INSTANTIATE_TEST_SUITE_P(Positions, CurrentLine,
                         ::testing::Values(LookupCase{0.0, "one", 2.0},  // before the first timing: first line
                                           LookupCase{0.4, "one", 2.0}, LookupCase{4.999, "one", 2.0},
                                           LookupCase{5.0, "two", 5.0},  // exactly on a timing: that line
                                           LookupCase{8.5, "three", 8.5}, LookupCase{29.999, "seven", 25.0},
                                           LookupCase{30.0, "eight", 30.0},
                                           LookupCase{3600.0, "eight", 30.0}));  // after the last: last stays

// The binary search must agree with the walk it replaces, also for equal
// times and for a line with several timings.
TEST(Lookup, MatchesTheLinearWalkEverywhere) {
  LyricsStore store;
  store.loadFromBytes(
      "[00:03.00]first\n[00:05.00][00:05.00]twice\n[00:05.00]same\n"
      "[00:01.00][00:09.00]chorus\n[00:09.00]after\n[00:12.25]last\n",
      0);
  const auto& timings = store.timings();
  ASSERT_EQ(timings.size(), 9u);
  std::vector<double> positions;
  // Steps of 1/8 s are exact in binary, so the sweep lands precisely on 1, 3, 5, 9 and 12.25 as
  // well as between them. It starts below zero to cover positions before the first timing.
  for (double p = -1.0; p <= 15.0; p += 0.125) positions.push_back(p);
  for (const LyricTiming& t : timings) {
    // Probes each timing exactly and a hair to either side, where a wrong comparison (< for <=)
    // would show.
    positions.insert(positions.end(), {t.time, t.time - 1e-9, t.time + 1e-9});
  }
  for (double p : positions) {
    // The walk takes the entry before the first later one. Sorted, the times are 1, 3, 5, 5, 5, 9,
    // 9, 12.25 and the end marker: for 5.0 the first later entry is index 5, so the answer is 4,
    // the last of the equal times. Starting at index 1 makes a position before the first timing
    // yield 0. At the latest timing itself nothing is later, and -1 remains.
    int expected = -1;
    for (size_t i = 1; i < timings.size(); ++i) {
      if (timings[i].time > p) {
        expected = static_cast<int>(i) - 1;
        break;
      }
    }
    EXPECT_EQ(findCurrentTiming(store, p), expected) << "position " << p;
  }
}

TEST(Lookup, NothingWithoutTimedLines) {
  LyricsStore neverLoaded;
  EXPECT_FALSE(findCurrentLine(neverLoaded, 1.0));
  EXPECT_FALSE(findLineWindow(neverLoaded, 1.0));

  LyricsStore untimed;
  untimed.loadFromBytes("[ti:No times]\nplain text\n[xx]bracketed\n", 0);
  ASSERT_TRUE(untimed.loaded());
  ASSERT_EQ(untimed.timings().size(), 1u) << "only the end marker";
  // Only its address matters: finding the same pointer afterwards proves that the failed lookups
  // did not write to slot 0.
  const LyricLine marker;
  untimed.window().line[0] = &marker;  // a lookup that finds nothing leaves the window alone
  EXPECT_FALSE(findCurrentLine(untimed, 1.0));
  EXPECT_FALSE(findLineWindow(untimed, 1.0));
  EXPECT_EQ(untimed.window().line[0], &marker);
  EXPECT_EQ(findCurrentTiming(untimed, 0.0), -1);
}

TEST_F(Timeline, CurrentLineLeavesTheFollowingSlots) {
  ASSERT_TRUE(findLineWindow(store, 0.0));
  // Only slot 0 is rewritten. Slot 1 keeps "two" from the window found at 0.0, although "eight" is
  // what follows "seven".
  ASSERT_TRUE(findCurrentLine(store, 26.0));
  EXPECT_EQ(current(), "seven");
  EXPECT_EQ(textOf(store.window().line[1]), "two");
}

TEST_F(Timeline, WindowStopsBeforeTheEndMarker) {
  ASSERT_TRUE(findLineWindow(store, 0.0));
  const char* const full[] = {"one", "two", "three", "four", "five", "six"};
  for (int slot = 0; slot < LyricWindow::kSlots; ++slot) {
    EXPECT_EQ(textOf(store.window().line[slot]), full[slot]) << slot;
  }
  // Third line from the end: the slots of the earlier window must not linger.
  ASSERT_TRUE(findLineWindow(store, 21.0));
  const char* const nearEnd[] = {"six", "seven", "eight", "<none>", "<none>", "<none>"};
  for (int slot = 0; slot < LyricWindow::kSlots; ++slot) {
    EXPECT_EQ(textOf(store.window().line[slot]), nearEnd[slot]) << slot;
  }
  EXPECT_DOUBLE_EQ(store.window().time[2], 30.0);
  // An unused slot has its time reset too, not just its line pointer; 12.0 from the earlier window
  // would otherwise remain here.
  EXPECT_DOUBLE_EQ(store.window().time[3], 0.0);
}

TEST(Lookup, LineWithSeveralTimingsAppearsInEachPlace) {
  LyricsStore store;
  store.loadFromBytes("[00:01.00][00:03.00]chorus\n[00:02.00]verse\n", 0);
  ASSERT_TRUE(findLineWindow(store, 1.5));
  const LyricWindow& w = store.window();
  EXPECT_EQ(textOf(w.line[0]), "chorus");
  EXPECT_EQ(textOf(w.line[1]), "verse");
  // Compares pointers, not texts: both timings of the chorus refer to one LyricLine, and only the
  // slot's time (1.0 or 3.0) tells the two places apart.
  EXPECT_EQ(w.line[2], w.line[0]);
  EXPECT_DOUBLE_EQ(w.time[2], 3.0);
  EXPECT_EQ(w.line[3], nullptr);
}

// --- tick and display modes ------------------------------------------------

TEST_F(Timeline, StoppedTickOnlyRedrawsTheTime) {
  // The first argument is the show mode, the second the sentence mode. Lookups are thus enabled,
  // and the empty window below is due to the stopped state alone.
  timeline.setDisplaySettings(2, 2);
  player.state_ = PLAY_STOPPED;
  tickAt(6000);
  EXPECT_EQ(store.window().line[0], nullptr);
  EXPECT_EQ(listener.count.lyrics, 0);
  EXPECT_EQ(listener.count.time, 1);
  EXPECT_EQ(timeline.lastTickSecond(), LyricsTimeline::kForceRedisplay);
}

// A position in seconds is compared with the whole seconds of the previous
// tick: only a position sitting exactly on that whole second is skipped.
TEST_F(Timeline, TickSkipsOnlyAPositionExactlyOnThePreviousWholeSecond) {
  timeline.setDisplaySettings(2, 0);
  tickAt(10000);
  EXPECT_EQ(listener.count.lyrics, 1);
  EXPECT_EQ(timeline.lastTickSecond(), 10);
  store.shiftLyricTimes(-3.0);  // "four" now starts at 9 s
  // 10.0 s equals the stored second 10, so the tick does no lookup and the shifted timings go
  // unnoticed. Only the time display is redrawn.
  tickAt(10000);
  EXPECT_EQ(current(), "three") << "skipped: no lookup";
  EXPECT_EQ(listener.count.lyrics, 1);
  tickAt(10333);
  EXPECT_EQ(current(), "four");
  tickAt(10333);
  EXPECT_EQ(listener.count.lyrics, 3) << "10.333 s never equals 10";
  EXPECT_EQ(listener.count.time, 4) << "the time is redrawn at every tick";
}

// One show command, the mode it selects, and whether a tick in that mode also redraws the
// comparison pane; among these cases only mode 3 does.
struct ModeCase {
  int command;
  int32_t showMode;
  int comparisonRedraws;  // at the tick
};

class ShowModeCommand : public Timeline, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ShowModeCommand, PlaylistModeMakesNoLookupsAndSwitchingRedisplays) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(timeline.showMode(), 0);
  // These ticks leave 7 as the last whole second. The later tick at 7000 would be skipped if the
  // command did not reset that value.
  tickAt(6000);
  tickAt(7000);
  EXPECT_EQ(store.window().line[0], nullptr) << "mode 0 looks nothing up";
  EXPECT_EQ(listener.count.lyrics, 0);
  EXPECT_EQ(timeline.lastTickSecond(), 7);

  ASSERT_TRUE(timeline.command(c.command));
  EXPECT_EQ(timeline.showMode(), c.showMode);
  EXPECT_TRUE(timeline.isChecked(c.command));
  EXPECT_FALSE(timeline.isChecked(commands::kCmdShowPlaylist));
  EXPECT_EQ(listener.count.panes, 1);
  EXPECT_EQ(listener.count.lyrics, 1);
  EXPECT_EQ(listener.count.comparison, 1);
  EXPECT_EQ(timeline.lastTickSecond(), LyricsTimeline::kForceRedisplay);

  tickAt(7000);  // same whole second as before: only the reset makes it look up
  EXPECT_EQ(current(), "two");
  EXPECT_EQ(listener.count.lyrics, 2);
  EXPECT_EQ(listener.count.comparison, 1 + c.comparisonRedraws);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowModeCommand,
                         ::testing::Values(ModeCase{commands::kCmdShowPlaylistAndLyrics, 1, 0},
                                           ModeCase{commands::kCmdShowLyrics, 2, 0},
                                           ModeCase{commands::kCmdShowLyricsAndComparison, 3, 1}));

// Unlike the three commands that show lyrics, switching to mode 0 does not force a redisplay, so
// the 7 from the tick survives.
TEST_F(Timeline, PlaylistCommandKeepsTheLastTickSecond) {
  timeline.setDisplaySettings(2, 2);
  tickAt(7000);
  ASSERT_TRUE(timeline.command(commands::kCmdShowPlaylist));
  EXPECT_EQ(timeline.showMode(), 0);
  EXPECT_EQ(timeline.lastTickSecond(), 7);
  EXPECT_EQ(listener.count.panes, 1);
}

TEST_F(Timeline, LyricsModeStepCycles) {
  // Modes 0 to 3 go round. A mode outside that range steps to 1, as if it were 0; plain addition
  // modulo 4 would give 0 for both 7 and -1.
  const struct { int32_t from, to; } steps[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 1}, {-1, 1}};
  for (const auto& s : steps) {
    timeline.setDisplaySettings(s.from, 2);
    ASSERT_TRUE(timeline.command(commands::kCmdLyricsModeStep));
    EXPECT_EQ(timeline.showMode(), s.to) << "from " << s.from;
  }
}

TEST_F(Timeline, SentenceModeChoosesTheLookup) {
  timeline.setDisplaySettings(2, 2);
  EXPECT_TRUE(timeline.isChecked(commands::kCmdMultiSentence));
  ASSERT_TRUE(timeline.command(commands::kCmdOneSentence));
  EXPECT_EQ(timeline.sentenceMode(), 0);
  EXPECT_TRUE(timeline.isChecked(commands::kCmdOneSentence));
  EXPECT_FALSE(timeline.isChecked(commands::kCmdMultiSentence));
  tickAt(6000);
  EXPECT_EQ(current(), "two");
  EXPECT_EQ(store.window().line[1], nullptr);

  ASSERT_TRUE(timeline.command(commands::kCmdMultiSentence));
  EXPECT_EQ(timeline.sentenceMode(), 2);
  // 6.333 s cannot equal the whole second 6 left by the previous tick, so this lookup runs whether
  // or not the command reset that second.
  tickAt(6333);
  EXPECT_EQ(textOf(store.window().line[1]), "three");
  EXPECT_EQ(textOf(store.window().line[5]), "seven");
}

TEST_F(Timeline, OtherCommandsAreNotHandled) {
  EXPECT_FALSE(timeline.command(40027));
  EXPECT_FALSE(timeline.isChecked(commands::kCmdMarkAB));
  EXPECT_EQ(listener.count.panes + listener.count.lyrics + listener.count.status, 0);
}

// --- half-second correction ---------------------------------------------------

TEST_F(Timeline, BackwardTwiceShowsEveryLineASecondLaterUntilReload) {
  // Each press moves the timings by half a second, backward meaning later: "two" goes from 5.0 to
  // 6.0, so 5.9 s still shows "one". The end marker stays where it is, and loading the song again
  // drops the correction.
  timeline.setDisplaySettings(2, 0);
  ASSERT_TRUE(timeline.command(commands::kCmdLyricsBackward));
  ASSERT_TRUE(timeline.command(commands::kCmdLyricsBackward));
  const double tags[] = {2.0, 5.0, 8.5, 12.0, 15.0, 20.0, 25.0, 30.0};
  for (size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(store.timings()[i].time, tags[i] + 1.0) << i;
  EXPECT_EQ(store.timings().back().time, LyricsStore::kEndMarkerTime);
  tickAt(5900);
  EXPECT_EQ(current(), "one");
  tickAt(6000);
  EXPECT_EQ(current(), "two");

  ASSERT_TRUE(timeline.command(commands::kCmdLyricsForward));
  EXPECT_DOUBLE_EQ(store.timings()[1].time, 5.5);

  store.loadFromBytes(kSong, 0);
  for (size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(store.timings()[i].time, tags[i]) << i;
  EXPECT_EQ(store.window().line[0], nullptr) << "a reload empties the window";
}

// --- Mark A-B ---------------------------------------------------------------------

TEST_F(Timeline, MarkABSetsARangeAndTheTickRepeatsIt) {
  // The show mode is still 0 here, so the repeat check in the tick works without any lyrics
  // lookup.
  player.position_ = 10000;
  ASSERT_TRUE(timeline.command(commands::kCmdMarkAB));
  EXPECT_EQ(timeline.pointAMs(), 10000);
  EXPECT_EQ(timeline.pointBMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(timeline.markerA(), 5);  // 10000 × 112 / 200000 = 5.6
  EXPECT_EQ(listener.count.status, 1);
  EXPECT_FALSE(timeline.repeatActive());

  player.position_ = 11500;  // less than 2 s from A
  timeline.command(commands::kCmdMarkAB);
  EXPECT_EQ(timeline.pointBMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(listener.count.status, 1) << "ignored without a redraw";

  // 3000 ms after A is enough for B. Setting B completes the range and seeks to A at once, which
  // is the first recorded seek.
  player.position_ = 13000;
  timeline.command(commands::kCmdMarkAB);
  EXPECT_EQ(timeline.pointAMs(), 10000);
  EXPECT_EQ(timeline.pointBMs(), 13000);
  EXPECT_EQ(timeline.markerB(), 7);
  EXPECT_EQ(player.seeks, std::vector<int32_t>{10000});
  EXPECT_EQ(listener.count.status, 2);

  for (int32_t ms : {10000, 12500, 13000}) tickAt(ms);
  EXPECT_EQ(player.seeks.size(), 1u) << "up to B itself nothing happens";
  // One millisecond past B triggers the return. B itself still belongs to the range, as the ticks
  // above show.
  tickAt(13001);
  EXPECT_EQ(player.seeks, (std::vector<int32_t>{10000, 10000}));
  tickAt(9999);  // before A as well
  EXPECT_EQ(player.seeks.size(), 3u);

  player.seeks.clear();
  timeline.command(commands::kCmdMarkAB);  // a third press ends the range
  EXPECT_EQ(timeline.pointAMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(timeline.pointBMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(listener.count.status, 3);
  tickAt(20000);
  EXPECT_TRUE(player.seeks.empty());
}

// A second mark earlier than the first swaps the two, so A stays before B. The markers are swapped
// with them, 20000 giving pixel 11 and 40000 pixel 22, and the seek goes to the new A.
TEST_F(Timeline, MarkABOrdersReversedMarks) {
  player.position_ = 40000;
  timeline.command(commands::kCmdMarkAB);
  player.position_ = 20000;
  timeline.command(commands::kCmdMarkAB);
  EXPECT_EQ(timeline.pointAMs(), 20000);
  EXPECT_EQ(timeline.pointBMs(), 40000);
  EXPECT_EQ(timeline.markerA(), 11);
  EXPECT_EQ(timeline.markerB(), 22);
  EXPECT_EQ(player.seeks, std::vector<int32_t>{20000});
}

// The press sets no point in these states, yet the status symbol is redrawn once each time. Mark
// Sentence differs: it does not redraw even that.
TEST_F(Timeline, MarkABWhilePausedOrStartingOnlyRedraws) {
  for (int32_t state : {PLAY_PAUSED, PLAY_STARTING}) {
    player.state_ = state;
    player.position_ = 10000;
    const int before = listener.count.status;
    timeline.command(commands::kCmdMarkAB);
    EXPECT_EQ(timeline.pointAMs(), LyricsTimeline::kUnsetMs) << state;
    EXPECT_EQ(listener.count.status, before + 1) << state;
  }
}

struct PixelCase {
  int32_t timeMs, durationMs, widthPx, expected;
};

// The pixel is time × width / duration, rounded down and capped at the width: 199999 gives 111.99,
// so 111, while 250000 would give 140 and becomes 112. In the last case the product is 4 × 10^18,
// far beyond 32 bits. A zero duration gives 0 instead of a division.
TEST(MarkerPixel, ScalesToTheBarAndStaysOnIt) {
  const PixelCase cases[] = {
      {5000, 0, 112, 0},  // no duration
      {0, 200000, 112, 0},
      {100000, 200000, 112, 56},
      {199999, 200000, 112, 111},
      {250000, 200000, 112, 112},                        // past the end: at most W
      {2000000000, 2100000000, 2000000000, 1904761904},  // needs 64 bits
  };
  for (const PixelCase& c : cases) {
    EXPECT_EQ(LyricsTimeline::markerPixel(c.timeMs, c.durationMs, c.widthPx), c.expected)
        << c.timeMs << " of " << c.durationMs << " on " << c.widthPx;
  }
}

TEST_F(Timeline, MarkersFollowTheSeekBarWidth) {
  // Set before marking, so the marker uses the new width: 50000 × 200 / 200000 = 50, where a width
  // of 112 would give 28.
  timeline.setSeekBarWidth(200);
  player.position_ = 50000;
  timeline.command(commands::kCmdMarkAB);
  EXPECT_EQ(timeline.markerA(), 50);
}

// --- Mark Sentence -----------------------------------------------------------------

TEST_F(Timeline, MarkSentenceRepeatsTheCurrentLineWithoutSeeking) {
  // The range comes from the line's own timings, 5.0 s to the next at 8.5 s, not from the position
  // 6000. Playback is already inside it, so unlike Mark A-B no seek follows until a tick passes B.
  timeline.setDisplaySettings(2, 2);
  tickAt(6000);
  ASSERT_EQ(current(), "two");
  ASSERT_TRUE(timeline.command(commands::kCmdMarkSentence));
  EXPECT_EQ(timeline.pointAMs(), 5000);
  EXPECT_EQ(timeline.pointBMs(), 8500);
  EXPECT_EQ(timeline.markerA(), 2);  // 5000 × 112 / 200000 = 2.8
  EXPECT_EQ(timeline.markerB(), 4);
  EXPECT_TRUE(player.seeks.empty());
  tickAt(8100);  // past B's whole second, not past B
  tickAt(8500);
  EXPECT_TRUE(player.seeks.empty());
  tickAt(8501);
  EXPECT_EQ(player.seeks, std::vector<int32_t>{5000});

  timeline.command(commands::kCmdMarkSentence);  // again: ends the range
  EXPECT_FALSE(timeline.repeatActive());
  EXPECT_EQ(timeline.pointAMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(listener.count.markers, 1);
}

TEST_F(Timeline, MarkSentenceInOneSentenceModeFindsTheNextTiming) {
  timeline.setDisplaySettings(1, 0);
  tickAt(13000);
  // With slot 1 empty, the window holds no next line; B must come from the store's timings, here
  // 15.0 s.
  ASSERT_EQ(store.window().line[1], nullptr);
  timeline.command(commands::kCmdMarkSentence);
  EXPECT_EQ(timeline.pointAMs(), 12000);
  EXPECT_EQ(timeline.pointBMs(), 15000);
}

TEST_F(Timeline, MarkSentenceUsesACorrectionMadeSinceTheLastTick) {
  timeline.setDisplaySettings(2, 2);
  tickAt(6000);
  // Forward takes half a second off each lyric timing, 5.0 to 4.5 and 8.5 to 8.0. No tick runs in
  // between, so marking must not rely on times copied into the window earlier.
  timeline.command(commands::kCmdLyricsForward);
  timeline.command(commands::kCmdMarkSentence);
  EXPECT_EQ(timeline.pointAMs(), 4500);
  EXPECT_EQ(timeline.pointBMs(), 8000);
}

struct LastLineCase {
  int32_t durationMs;
  int32_t pointA, pointB;
};

class MarkSentenceLastLine : public Timeline, public ::testing::WithParamInterface<LastLineCase> {};

// The last line runs to the track's end; without a usable end it is Mark A-B.
TEST_P(MarkSentenceLastLine, EndsAtTheDuration) {
  const LastLineCase& c = GetParam();
  timeline.setDisplaySettings(2, 2);
  player.duration_ = c.durationMs;
  tickAt(31000);
  ASSERT_EQ(current(), "eight");
  timeline.command(commands::kCmdMarkSentence);
  EXPECT_EQ(timeline.pointAMs(), c.pointA);
  EXPECT_EQ(timeline.pointBMs(), c.pointB);
  if (c.pointB != LyricsTimeline::kUnsetMs) {
    EXPECT_LT(timeline.pointAMs(), timeline.pointBMs());
    EXPECT_EQ(timeline.markerB(), c.durationMs > 0 ? 112 : 0);
  }
}

// With 200000 the range is 30000 to the end. A duration of 0, or one of 30000 that equals the
// line's start, leaves no room for a range, so the press only sets A at the current position,
// 31000.
INSTANTIATE_TEST_SUITE_P(Durations, MarkSentenceLastLine,
                         ::testing::Values(LastLineCase{200000, 30000, 200000},
                                           LastLineCase{0, 31000, LyricsTimeline::kUnsetMs},
                                           LastLineCase{30000, 31000, LyricsTimeline::kUnsetMs}));

TEST_F(Timeline, MarkSentenceWhilePausedOrStartingDoesNothing) {
  timeline.setDisplaySettings(2, 2);
  tickAt(6000);
  // A copy taken after the tick, so the comparisons below count only what the two presses redraw.
  const Redraws before = listener.count;
  for (int32_t state : {PLAY_PAUSED, PLAY_STARTING}) {
    player.state_ = state;
    timeline.command(commands::kCmdMarkSentence);
    EXPECT_EQ(timeline.pointAMs(), LyricsTimeline::kUnsetMs) << state;
  }
  EXPECT_EQ(listener.count.status, before.status);
  EXPECT_EQ(listener.count.lyrics, before.lyrics);
  EXPECT_EQ(listener.count.markers, before.markers);
}

TEST_F(Timeline, MarkSentenceWithoutACurrentLineIsMarkAB) {
  // With slot 0 empty the two presses act as Mark A-B would: the first sets A, the second, 3000 ms
  // later, sets B and seeks back to A.
  player.position_ = 6000;  // mode 0: nothing was looked up
  timeline.command(commands::kCmdMarkSentence);
  EXPECT_EQ(timeline.pointAMs(), 6000);
  EXPECT_EQ(timeline.pointBMs(), LyricsTimeline::kUnsetMs);
  player.position_ = 9000;
  timeline.command(commands::kCmdMarkSentence);
  EXPECT_EQ(timeline.pointBMs(), 9000);
  EXPECT_EQ(player.seeks, std::vector<int32_t>{6000});
}

TEST(MarkSentence, TimesOutsideTheTrackStayInRange) {
  FakePlayer player;
  RecordingListener listener;
  LyricsStore store;
  // The offset puts the first line before the track's start; the second line
  // lies beyond any 32-bit millisecond count.
  store.loadFromBytes("[offset:+5000]\n[00:02.00]early\n[99999999:00]never\n", 0);
  ASSERT_LT(store.timings()[0].time, 0.0);
  LyricsTimeline timeline(store, player, listener);
  timeline.setDisplaySettings(2, 2);
  player.position_ = 1000;
  timeline.tick();
  ASSERT_EQ(textOf(store.window().line[0]), "early");
  timeline.command(commands::kCmdMarkSentence);
  // The first line starts at 2.0 - 5.0 = -3.0 s and is clamped to 0. The second, at about 6 ×
  // 10^12 ms, is limited to INT32_MAX before it is stored as a 32-bit point, and its marker stops
  // at the bar's width.
  EXPECT_EQ(timeline.pointAMs(), 0);
  EXPECT_EQ(timeline.pointBMs(), INT32_MAX);
  EXPECT_EQ(timeline.markerB(), 112);
}

TEST_F(Timeline, PlayRequestClearsTheRange) {
  player.position_ = 10000;
  timeline.command(commands::kCmdMarkAB);
  player.position_ = 20000;
  timeline.command(commands::kCmdMarkAB);
  ASSERT_TRUE(timeline.repeatActive());
  player.seeks.clear();

  // Both points are unset and the marker areas redrawn once, but the pixel of B stays at 20000 ×
  // 112 / 200000 = 11. The tick at 30000, past the old B, then makes no seek.
  timeline.clearRepeat();
  EXPECT_EQ(timeline.pointAMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(timeline.pointBMs(), LyricsTimeline::kUnsetMs);
  EXPECT_EQ(listener.count.markers, 1);
  EXPECT_EQ(timeline.markerB(), 11) << "kept so the old area can be invalidated";
  tickAt(30000);
  EXPECT_TRUE(player.seeks.empty());
}

}  // namespace
}  // namespace cadenzo::lyrics
