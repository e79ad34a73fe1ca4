// The one-shot timers of the lyrics timeline on a fake clock: the line switch
// armed for the next timing's moment, the end of the A-B range armed for B,
// both re-armed whenever the position or the mode changes under them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "commands/command_table.h"
#include "lyrics/lyrics_lookup.h"
#include "lyrics/lyrics_timeline.h"
#include "tests/lyrics/timeline_fakes.h"

namespace cadenzo::lyrics {
namespace {

constexpr int kTickMs = 333;

class PreciseSwitching : public ::testing::Test {
 protected:
  void SetUp() override {
    listener.positionMs = &player.position_;
    store.loadFromBytes(kSong, 0);
    ASSERT_TRUE(store.loaded());
    timeline.setDisplaySettings(commands::kShowLyrics, commands::kMultiSentence);
  }
  // Puts the player at positionMs and runs a tick there.
  void tickAt(int32_t positionMs) {
    player.position_ = positionMs;
    timeline.tick();
  }
  // Plays on for ms of the clock: the position follows while playing, the
  // tick runs every 333 ms and the timers fire at their moments, in order.
  void playFor(int64_t ms) {
    const int64_t end = clockMs + ms;
    for (;;) {
      int64_t next = nextTickAt;
      for (const FakeTimer* timer : {&lineSwitch, &repeatEnd}) {
        if (timer->dueAt && *timer->dueAt < next) next = *timer->dueAt;
      }
      if (next > end) break;
      if (player.state_ == PLAY_PLAYING) player.position_ += static_cast<int32_t>(next - clockMs);
      clockMs = next;
      if (lineSwitch.dueAt == next) {
        lineSwitch.cancel();
        timeline.lineSwitchDue();
      } else if (repeatEnd.dueAt == next) {
        repeatEnd.cancel();
        timeline.repeatEndDue();
      } else {
        nextTickAt += kTickMs;
        timeline.tick();
      }
    }
    if (player.state_ == PLAY_PLAYING) player.position_ += static_cast<int32_t>(end - clockMs);
    clockMs = end;
  }
  std::string current() const {
    const LyricLine* line = store.window().line[0];
    return line != nullptr ? line->text : "<none>";
  }

  int64_t clockMs = 0;
  int64_t nextTickAt = kTickMs;
  FakePlayer player;
  RecordingListener listener;
  LyricsStore store;
  FakeTimer lineSwitch{clockMs};
  FakeTimer repeatEnd{clockMs};
  LyricsTimeline timeline{store, player, listener, {&lineSwitch, &repeatEnd}};
};

// --- the line switch ---------------------------------------------------------------

struct ArmCase {
  int32_t positionMs;
  std::optional<int32_t> delayMs;  // none: not armed
};

class ArmedAfterATick : public PreciseSwitching, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmedAfterATick, ForTheNextTimingFromThePosition) {
  tickAt(GetParam().positionMs);
  EXPECT_EQ(lineSwitch.delay, GetParam().delayMs);
}

INSTANTIATE_TEST_SUITE_P(Positions, ArmedAfterATick,
                         ::testing::Values(ArmCase{0, 2000},     // the first line becomes current at its own time
                                           ArmCase{1999, 1},     // one millisecond before it
                                           ArmCase{2000, 3000},  // exactly on a timing: the one after it
                                           ArmCase{6000, 2500},  // inside "two", "three" at 8.5 s
                                           ArmCase{29999, 1},    // "eight" is the last line...
                                           ArmCase{30000, std::nullopt},    // ...and past it nothing comes
                                           ArmCase{90000, std::nullopt}));  // long past the last line

// A line with word times changes colour word by word in Multi-Sentence: the
// timer also wakes for each word; One Sentence draws no words and waits for the line.
struct WordArmCase {
  int32_t sentenceMode;
  int32_t positionMs;
  int32_t delayMs;
};

TEST(WordSwitch, MultiSentenceArmsForTheNextWordOfTheCurrentLine) {
  const WordArmCase cases[] = {
      {commands::kMultiSentence, 2100, 300},   // "line" at 2.4 s
      {commands::kMultiSentence, 2400, 500},   // "you" at 2.9 s
      {commands::kMultiSentence, 2950, 2050},  // every word sung: the next line at 5 s
      {commands::kMultiSentence, 5500, 3500},  // a line without words
      {commands::kOneSentence, 2100, 2900},
  };
  for (const WordArmCase& c : cases) {
    FakePlayer player;
    RecordingListener listener;
    LyricsStore store;
    store.loadFromBytes("[00:02.00]<00:02.00>Every <00:02.40>line <00:02.90>you\n[00:05.00]next\n[00:09.00]end\n", 0);
    int64_t clock = 0;
    FakeTimer timer{clock};
    LyricsTimeline timeline{store, player, listener, {&timer, nullptr}};
    timeline.setDisplaySettings(commands::kShowLyrics, c.sentenceMode);
    player.state_ = PLAY_PLAYING;
    player.position_ = c.positionMs;
    timeline.tick();
    EXPECT_EQ(timer.delay, std::optional<int32_t>(c.delayMs)) << "mode " << c.sentenceMode << " at " << c.positionMs;
  }
}

// Whatever the times' binary rounding, the moment armed is the first
// millisecond at which the lookup sees the new timing, never one before.
TEST(NextSwitch, IsTheFirstMillisecondThatReachesTheTiming) {
  std::string lrc;
  for (int cs = 1; cs < 6000; cs += 7) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]l\n", cs / 6000, cs / 100 % 60, cs % 100);
    lrc += tag;
  }
  FakePlayer player;
  RecordingListener listener;
  LyricsStore store;
  store.loadFromBytes(lrc, 0);
  int64_t clock = 0;
  FakeTimer timer{clock};
  LyricsTimeline timeline{store, player, listener, {&timer, nullptr}};
  timeline.setDisplaySettings(commands::kShowLyrics, commands::kOneSentence);
  const auto& timings = store.timings();
  ASSERT_GT(timings.size(), 800u);
  for (size_t k = 1; k + 1 < timings.size(); ++k) {
    player.position_ = static_cast<int32_t>(timings[k].time * 1000.0) - 3;
    timeline.tick();
    ASSERT_TRUE(timer.delay) << k;
    const int32_t due = player.position_ + *timer.delay;
    EXPECT_EQ(findCurrentTiming(store, due * 0.001), static_cast<int>(k)) << "at " << due;
    EXPECT_EQ(findCurrentTiming(store, (due - 1) * 0.001), static_cast<int>(k) - 1) << "at " << due - 1;
  }
}

TEST_F(PreciseSwitching, EachLineSwitchesAtItsOwnMillisecond) {
  tickAt(0);
  playFor(32000);
  const std::vector<std::pair<int, int32_t>> expected = {{0, 2000},  {1, 5000},  {2, 8500},  {3, 12000},
                                                         {4, 15000}, {5, 20000}, {6, 25000}, {7, 30000}};
  EXPECT_EQ(listener.switches, expected);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(listener.switchedAt[i], expected[i].second) << i;
  EXPECT_EQ(current(), "eight");
  EXPECT_FALSE(lineSwitch.delay) << "nothing after the last line";
}

TEST_F(PreciseSwitching, SwitchesAtTheMomentNotAtTheNextTick) {
  tickAt(8000);  // the clock's ticks fall at 8333, 8666 from here
  playFor(600);
  ASSERT_EQ(listener.switches.size(), 2u);  // "two" reached at the first lookup, then "three"
  EXPECT_EQ(listener.switches[1], std::make_pair(2, 8500));
  EXPECT_EQ(current(), "three");
  EXPECT_EQ(player.position_, 8600);
  // Tick only: the same line waits for the tick after its time.
  timeline.setPreciseSwitching(false);
  EXPECT_FALSE(lineSwitch.delay);
  playFor(4000);  // "four" at 12.0 s
  ASSERT_EQ(listener.switches.size(), 3u);
  EXPECT_FALSE(lineSwitch.delay);
  EXPECT_EQ(current(), "four");
  EXPECT_EQ(listener.switchedAt.back(), 12329) << "the first tick after 12.0 s";
}

// A timer that fires a little before the device has played up to the moment
// tries again for the rest, also while the position stands still for a step;
// a position that stays still leaves it to the tick instead of waking up
// again and again.
TEST_F(PreciseSwitching, AnEarlyTimerWaitsForTheRestButNotForAStalledDevice) {
  tickAt(6000);
  ASSERT_EQ(lineSwitch.delay, 2500);
  player.position_ = 8490;
  timeline.lineSwitchDue();
  EXPECT_EQ(current(), "two");
  EXPECT_EQ(lineSwitch.delay, 10);
  int retries = 0;
  for (; retries < 10 && lineSwitch.delay; ++retries) {
    lineSwitch.cancel();
    timeline.lineSwitchDue();  // still 8490
  }
  EXPECT_FALSE(lineSwitch.delay);
  EXPECT_EQ(retries, LyricsTimeline::kStillRetries + 1) << "the last fire gives up";
  tickAt(8495);  // moving again: the tick arms it
  EXPECT_EQ(lineSwitch.delay, 5);
  player.position_ = 8500;
  timeline.lineSwitchDue();
  EXPECT_EQ(current(), "three");
  EXPECT_EQ(lineSwitch.delay, 3500);
}

// What changes the moment of the next line re-arms the timer at once.
struct RearmCase {
  const char* what;
  std::function<void(LyricsTimeline&, FakePlayer&)> change;
  std::optional<int32_t> delayMs;
};

class Rearmed : public PreciseSwitching, public ::testing::WithParamInterface<RearmCase> {};

TEST_P(Rearmed, AfterTheChange) {
  tickAt(6000);
  ASSERT_EQ(lineSwitch.delay, 2500);
  GetParam().change(timeline, player);
  EXPECT_EQ(lineSwitch.delay, GetParam().delayMs) << GetParam().what;
}

const RearmCase kRearmCases[] = {
    {"seek inside the line",
     [](LyricsTimeline& t, FakePlayer& p) {
       p.position_ = 7000;
       t.reschedule();
     },
     1500},
    {"pause",
     [](LyricsTimeline& t, FakePlayer& p) {
       p.state_ = PLAY_PAUSED;
       t.reschedule();
     },
     std::nullopt},
    {"pause and resume later on",
     [](LyricsTimeline& t, FakePlayer& p) {
       p.state_ = PLAY_PAUSED;
       t.reschedule();
       p.position_ = 6400;
       p.state_ = PLAY_PLAYING;
       t.reschedule();
     },
     2100},
    {"stop",
     [](LyricsTimeline& t, FakePlayer& p) {
       p.state_ = PLAY_STOPPED;
       t.reschedule();
     },
     std::nullopt},
    {"forward 0.5 s", [](LyricsTimeline& t, FakePlayer&) { t.command(commands::kCmdLyricsForward); }, 2000},
    {"backward 0.5 s", [](LyricsTimeline& t, FakePlayer&) { t.command(commands::kCmdLyricsBackward); }, 3000},
    {"playlist mode", [](LyricsTimeline& t, FakePlayer&) { t.command(commands::kCmdShowPlaylist); }, std::nullopt},
    {"playlist mode and back",
     [](LyricsTimeline& t, FakePlayer& p) {
       t.command(commands::kCmdShowPlaylist);
       p.position_ = 6100;
       t.command(commands::kCmdShowLyricsAndComparison);
     },
     2400},
    {"precise switching off", [](LyricsTimeline& t, FakePlayer&) { t.setPreciseSwitching(false); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Changes, Rearmed, ::testing::ValuesIn(kRearmCases));

// A seek into another line, a correction that makes the next line due, or
// new lyrics leave the panes behind: they switch at once, then the timer
// waits for the line after.
TEST_F(PreciseSwitching, PanesBehindThePositionSwitchAtOnce) {
  tickAt(6000);
  player.position_ = 13000;
  timeline.reschedule();
  EXPECT_EQ(lineSwitch.delay, 0);
  timeline.lineSwitchDue();
  EXPECT_EQ(current(), "four");
  EXPECT_EQ(lineSwitch.delay, 2000);

  player.position_ = 14800;
  timeline.command(commands::kCmdLyricsForward);  // "five" now at 14.5 s
  EXPECT_EQ(lineSwitch.delay, 0);
  timeline.lineSwitchDue();
  EXPECT_EQ(current(), "five");

  store.loadFromBytes("[00:01.00]new\n[00:20.00]song\n", 0);
  player.position_ = 300;
  timeline.lyricsReloaded();
  EXPECT_EQ(lineSwitch.delay, 700) << "a new track's first line";
}

struct QuietCase {
  const char* what;
  int32_t state;
  int32_t showMode;
  int32_t positionMs;
  const char* lyrics;
};

class NoLineSwitchTimer : public PreciseSwitching, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(NoLineSwitchTimer, Armed) {
  const QuietCase& c = GetParam();
  store.loadFromBytes(c.lyrics, 0);
  timeline.lyricsReloaded();
  timeline.setDisplaySettings(c.showMode, commands::kMultiSentence);
  player.state_ = c.state;
  tickAt(c.positionMs);
  EXPECT_FALSE(lineSwitch.delay) << c.what;
  timeline.reschedule();
  EXPECT_FALSE(lineSwitch.delay) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    States, NoLineSwitchTimer,
    ::testing::Values(QuietCase{"stopped", PLAY_STOPPED, commands::kShowLyrics, 6000, kSong},
                      QuietCase{"paused", PLAY_PAUSED, commands::kShowLyrics, 6000, kSong},
                      QuietCase{"starting", PLAY_STARTING, commands::kShowLyrics, 6000, kSong},
                      QuietCase{"playlist mode", PLAY_PLAYING, commands::kShowPlaylist, 6000, kSong},
                      QuietCase{"past the last line", PLAY_PLAYING, commands::kShowLyrics, 31000, kSong},
                      QuietCase{"no timed lines", PLAY_PLAYING, commands::kShowLyrics, 1000, "plain text\n"},
                      QuietCase{"no lyrics", PLAY_PLAYING, commands::kShowPlaylistAndLyrics, 1000, ""}));

// --- the A-B range -----------------------------------------------------------------

struct RangeCase {
  int32_t pointA, pointB;
  bool precise;
  int32_t landing;  // ms the player lands before A
};

void PrintTo(const RangeCase& c, std::ostream* out) {
  *out << c.pointA << "-" << c.pointB << (c.precise ? " precise" : " tick only") << ", landing " << c.landing;
}

// An LRC time tag for a whole number of centiseconds.
std::string timeTag(int32_t ms) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
  return tag;
}

class RepeatRange : public PreciseSwitching, public ::testing::WithParamInterface<RangeCase> {
 protected:
  // Mark Sentence on a line from A to B, then long enough for two returns.
  void playRange(const RangeCase& c) {
    store.loadFromBytes("[00:00.00]before\n" + timeTag(c.pointA) + "sentence\n" + timeTag(c.pointB) + "after\n", 0);
    timeline.lyricsReloaded();
    timeline.setPreciseSwitching(c.precise);
    player.landing_ = c.landing;
    tickAt(c.pointA);
    timeline.command(commands::kCmdMarkSentence);
    ASSERT_EQ(timeline.pointAMs(), c.pointA);
    ASSERT_EQ(timeline.pointBMs(), c.pointB);
    nextTickAt = clockMs + (c.pointB - c.pointA) / 2;  // the first tick falls inside the range
    playFor(2 * (c.pointB - c.pointA) + 1000);
  }
};

TEST_P(RepeatRange, PlaysUpToBItselfThenReturnsToA) {
  const RangeCase& c = GetParam();
  playRange(c);
  ASSERT_GE(player.seeks.size(), 2u) << "the range repeats";
  for (size_t i = 0; i < player.seeks.size(); ++i) {
    EXPECT_EQ(player.seeks[i], c.pointA);
    EXPECT_GT(player.seekedFrom[i], c.pointB) << "not before B, return " << i;
    // The tick may be up to one period late; the timer is on time.
    EXPECT_LE(player.seekedFrom[i], c.pointB + (c.precise ? 1 : kTickMs)) << "return " << i;
  }
  EXPECT_EQ(listener.returns, std::vector<int32_t>(player.seeks.size(), c.pointA));
  EXPECT_EQ(listener.returningFrom, player.seekedFrom) << "told before each seek, at the position left";
  if (c.precise) {
    // The line after B never shows, not even for the millisecond before the return.
    for (const auto& [timing, lineMs] : listener.switches) EXPECT_NE(timing, 2) << "switched at " << lineMs;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RepeatRange,
                         ::testing::Values(RangeCase{12700, 12900, true, 0},  // a sentence inside one second
                                           RangeCase{12700, 12900, false, 0},
                                           RangeCase{10000, 13500, true, 0},  // not cut to 13 000
                                           RangeCase{10000, 13500, false, 0},
                                           RangeCase{12700, 12900, true, 1},  // the seek lands just before A
                                           RangeCase{10000, 13500, false, 30}));

// A return that lands a little before A is inside the range: a tick right
// after it does not seek again.
TEST_F(PreciseSwitching, ALandingJustBeforeAIsNoReasonToSeekAgain) {
  player.landing_ = 20;
  player.position_ = 10000;
  timeline.command(commands::kCmdMarkAB);
  player.position_ = 13000;
  timeline.command(commands::kCmdMarkAB);
  ASSERT_EQ(player.position_, 9980);
  timeline.tick();
  EXPECT_EQ(player.seeks.size(), 1u);
  player.position_ = 8900;  // a rewind before it is sent back
  timeline.tick();
  EXPECT_EQ(player.seeks.size(), 2u);
  EXPECT_EQ(listener.returns, std::vector<int32_t>{10000});
}

struct RepeatTimerCase {
  const char* what;
  int32_t state;
  int32_t showMode;
  bool precise;
  std::optional<int32_t> delayMs;
};

class RepeatEndTimer : public PreciseSwitching, public ::testing::WithParamInterface<RepeatTimerCase> {};

TEST_P(RepeatEndTimer, ArmedForTheMomentThePositionPassesB) {
  const RepeatTimerCase& c = GetParam();
  timeline.setDisplaySettings(c.showMode, commands::kMultiSentence);
  timeline.setPreciseSwitching(c.precise);
  player.position_ = 10000;
  timeline.command(commands::kCmdMarkAB);
  player.position_ = 13500;
  timeline.command(commands::kCmdMarkAB);  // back at 10 s
  player.state_ = c.state;
  tickAt(12000);
  EXPECT_EQ(repeatEnd.delay, c.delayMs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    States, RepeatEndTimer,
    ::testing::Values(RepeatTimerCase{"playlist mode", PLAY_PLAYING, commands::kShowPlaylist, true, 1501},
                      RepeatTimerCase{"lyrics", PLAY_PLAYING, commands::kShowLyrics, true, 1501},
                      RepeatTimerCase{"paused", PLAY_PAUSED, commands::kShowPlaylist, true, std::nullopt},
                      RepeatTimerCase{"stopped", PLAY_STOPPED, commands::kShowLyrics, true, std::nullopt},
                      RepeatTimerCase{"tick only", PLAY_PLAYING, commands::kShowPlaylist, false, std::nullopt}));

TEST_F(PreciseSwitching, RepeatEndTimerFollowsTheRange) {
  timeline.setDisplaySettings(commands::kShowPlaylist, commands::kMultiSentence);
  player.position_ = 10000;
  timeline.command(commands::kCmdMarkAB);
  EXPECT_FALSE(repeatEnd.delay) << "A alone is no range";
  player.position_ = 13500;
  timeline.command(commands::kCmdMarkAB);
  EXPECT_EQ(repeatEnd.delay, 3501) << "armed as the range is made";
  player.position_ = 15000;  // a seek past B
  timeline.reschedule();
  EXPECT_EQ(repeatEnd.delay, 0);
  timeline.repeatEndDue();
  EXPECT_EQ(player.position_, 10000);
  EXPECT_EQ(repeatEnd.delay, 3501);
  timeline.command(commands::kCmdMarkAB);  // the range ends
  EXPECT_FALSE(repeatEnd.delay);
}

// A player that refuses the seek (a stream) is asked again by the tick, not
// by a timer that fires at once, over and over.
TEST_F(PreciseSwitching, ARefusedReturnIsNotRetriedAtOnce) {
  player.position_ = 10000;
  timeline.command(commands::kCmdMarkAB);
  player.position_ = 13500;
  timeline.command(commands::kCmdMarkAB);
  player.seekable_ = false;
  player.position_ = 14000;
  timeline.reschedule();
  ASSERT_EQ(repeatEnd.delay, 0);
  repeatEnd.cancel();
  timeline.repeatEndDue();
  EXPECT_FALSE(repeatEnd.delay);
  EXPECT_TRUE(listener.returns.empty());
}

}  // namespace
}  // namespace cadenzo::lyrics
