// Playing through the playlist: the end-of-track rule, Next and Previous,
// shuffle cycles, Repeat, Stop with Resume, and the play commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/playlist/model_harness.h"

namespace cadenzo::test {
namespace {

using Outcome = HeldDecoder::Outcome;

// Takes its vector by value, so the caller's record of the order played stays as it was. The
// shuffle tests compare through it because the order inside a cycle is not fixed: {0, 2, 1} and
// {0, 1, 2} both come out as {0, 1, 2}.
std::vector<int32_t> sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// One row of the end-of-track table. Each row runs on a fresh list of three entries, so index 2 is
// the last one and wrapping means going to index 0.
struct EndCase {
  const char* name;
  // As the rows use it: 0 stops at the end of the list, 1 wraps to the first entry, 2 stays on the
  // same entry.
  int32_t repeat;
  int32_t startAt;
  bool failing;  // the run ends by an error (else it runs to its end)
  int32_t expectedCurrent;
  bool expectPlaying;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

using EndOfTrackTest = CaseTest<EndCase>;

TEST_P(EndOfTrackTest, WhatFollows) {
  const EndCase& c = GetParam();
  // A failing row needs held entries, because its error is produced by held_->finish() below; the
  // other rows use tones that reach their end by themselves.
  for (const char* name : {"e0.wav", "e1.wav", "e2.wav"}) addAll({c.failing ? held(name) : tone(name)});
  settings_.repeat = c.repeat;
  ASSERT_TRUE(model_->playEntry(c.startAt));
  if (c.failing) held_->finish(Outcome::kError);
  // Taken after playEntry(), so the start made there is not counted and the difference below
  // belongs to the end of the track alone.
  const int starts = host_.startsPosted();
  ASSERT_TRUE(host_.deliverTrackEnd());

  EXPECT_EQ(model_->getCurrentIndex(), c.expectedCurrent);
  // Checked apart from the index because the two can differ: in FailedOpensNextWithoutPlaying the
  // current entry moves from 0 to 1 while the count of starts stays the same.
  EXPECT_EQ(host_.startsPosted(), starts + (c.expectPlaying ? 1 : 0));
  if (!c.expectPlaying) {
    EXPECT_EQ(state(), PLAY_STOPPED);
  }
}

// The repeat value picks the entry in both kinds of row, and the error only takes away the start.
// With repeat 1 the end of entry 2 leads to entry 0 either way, but it plays after a normal end
// and is merely opened after a failure.
INSTANTIATE_TEST_SUITE_P(Playlist, EndOfTrackTest,
                         ::testing::Values(EndCase{"MiddlePlaysNext", 0, 1, false, 2, true},
                                           EndCase{"LastWithRepeatNoneOpensFirst", 0, 2, false, 0, false},
                                           EndCase{"LastWithRepeatAllPlaysFirst", 1, 2, false, 0, true},
                                           EndCase{"RepeatOnePlaysAgain", 2, 1, false, 1, true},
                                           EndCase{"FailedOpensNextWithoutPlaying", 0, 0, true, 1, false},
                                           EndCase{"FailedLastWithRepeatAllOpensFirst", 1, 2, true, 0, false},
                                           EndCase{"FailedWithRepeatOneStaysCurrent", 2, 1, true, 1, false}),
                         CaseName());

// Looks closer at the LastWithRepeatNone row: the first entry must be really open, with a source
// in the player, and not just be marked as current.
TEST_F(PlaylistModelTest, LastEntryEndingWithRepeatNoneLeavesFirstOpen) {
  addAll({tone("a.wav"), tone("b.wav")});
  ASSERT_TRUE(model_->playEntry(1));
  ASSERT_TRUE(host_.deliverTrackEnd());
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  EXPECT_TRUE(model_->lastOpenSucceeded());
  EXPECT_EQ(sourceKind(), SOURCE_WAVE);
  EXPECT_EQ(view_.opened.back(), 0);
}

TEST_F(PlaylistModelTest, RepeatOneFailureClosesThePlayerAndPlayReopens) {
  addAll({held("a.held"), tone("b.wav")});
  settings_.repeat = 2;
  ASSERT_TRUE(model_->playEntry(0));
  held_->finish(Outcome::kError);
  ASSERT_TRUE(host_.deliverTrackEnd());
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  // A stopped player can still hold an open source, so state() alone would not tell a closed
  // player from a stopped one.
  EXPECT_EQ(sourceKind(), SOURCE_NONE) << "the player is closed";
  EXPECT_EQ(state(), PLAY_STOPPED);

  // Play on the entry that stayed current opens it again instead of failing twice.
  const int starts = host_.startsPosted();
  model_->playPause(0);
  EXPECT_EQ(sourceKind(), SOURCE_WAVE);
  EXPECT_EQ(host_.startsPosted(), starts + 1);
}

// If the end-of-track rule ran here, repeat 0 would move the current entry from 0 to 1. An
// unchanged index and an empty queue after stop() show that it neither ran nor is waiting to run.
TEST_F(PlaylistModelTest, UserStopNeverRunsTheEndOfTrackRule) {
  addAll({held("a.held"), tone("b.wav")});
  ASSERT_TRUE(model_->playEntry(0));
  // Makes sure playback is under way, so that stop() interrupts a real run.
  ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
  model_->stop();
  EXPECT_EQ(host_.queuedStates(), 0u);
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  EXPECT_EQ(state(), PLAY_STOPPED);
}

TEST_F(PlaylistModelTest, ShuffleWithRepeatNoneStopsAfterOneCycle) {
  addAll({tone("a.wav"), tone("b.wav"), tone("c.wav")});
  model_->toggleShuffle();
  EXPECT_TRUE(model_->getEntry(0)->played) << "switching shuffle on marks the current entry";
  // An index of -1 plays the current entry, which is entry 0 after addAll().
  ASSERT_TRUE(model_->playEntry(-1));
  std::vector<int32_t> played = {0};
  // Entry 0 is already playing, so two more track ends complete a cycle of three.
  for (int i = 0; i < 2; ++i) {
    const int starts = host_.startsPosted();
    ASSERT_TRUE(host_.deliverTrackEnd());
    EXPECT_EQ(host_.startsPosted(), starts + 1);
    played.push_back(model_->getCurrentIndex());
  }
  EXPECT_EQ(sorted(played), (std::vector<int32_t>{0, 1, 2})) << "each entry once";

  const int starts = host_.startsPosted();
  // Kept because the first pick of the new cycle may fall on this same entry, and the check of the
  // marks at the end depends on whether it did.
  const int32_t ended = model_->getCurrentIndex();
  ASSERT_TRUE(host_.deliverTrackEnd());
  EXPECT_EQ(host_.startsPosted(), starts) << "the cycle's end plays nothing";
  EXPECT_EQ(state(), PLAY_STOPPED);
  const int32_t current = model_->getCurrentIndex();
  ASSERT_GE(current, 0);
  EXPECT_TRUE(model_->lastOpenSucceeded());
  // A new cycle: only the entry just opened is marked (the entry that just
  // ended is not opened again when it is picked, so it stays unmarked).
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(model_->getEntry(i)->played, i == current && i != ended) << i;
}

// Five track ends after the first entry make six plays, which is two cycles of three. Each half of
// the record must hold every index once, while an entry may follow itself across the border
// between the halves.
TEST_F(PlaylistModelTest, ShuffleWithRepeatAllStartsTheNextCycleAtOnce) {
  addAll({tone("a.wav"), tone("b.wav"), tone("c.wav")});
  settings_.repeat = 1;
  model_->toggleShuffle();
  ASSERT_TRUE(model_->playEntry(-1));
  std::vector<int32_t> played = {0};
  for (int i = 0; i < 5; ++i) {
    const int starts = host_.startsPosted();
    ASSERT_TRUE(host_.deliverTrackEnd());
    EXPECT_EQ(host_.startsPosted(), starts + 1) << "track " << i + 1 << " plays";
    played.push_back(model_->getCurrentIndex());
  }
  EXPECT_EQ(sorted({played.begin(), played.begin() + 3}), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(sorted({played.begin() + 3, played.end()}), (std::vector<int32_t>{0, 1, 2}));
  model_->stop();
}

TEST_F(PlaylistModelTest, PlayingTheCurrentEntryAgainUnderShuffleMarksIt) {
  // What happens at a cycle's end when the pick falls on the entry that just
  // ended: it plays again without a reopen.
  addAll({tone("a.wav"), tone("b.wav")});
  model_->toggleShuffle();
  // toggleShuffle() has already marked entry 0. Without this reset the check below would pass even
  // if playEntry() marked nothing.
  model_->clearPlayedMarks();
  ASSERT_TRUE(model_->playEntry(-1));
  EXPECT_TRUE(model_->getEntry(0)->played);
  EXPECT_FALSE(model_->getEntry(1)->played);
  model_->stop();
}

struct NextCase {
  const char* name;
  bool playing;
  int32_t repeat;
};
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

using ManualNextTest = CaseTest<NextCase>;

// Next wraps from the last entry whatever the repeat value is. With repeat 0 it even goes on
// playing, whereas the same entry ending by itself opens the first one without a start.
TEST_P(ManualNextTest, WrapsFromTheLastEntry) {
  const NextCase& c = GetParam();
  addAll({tone("a.wav"), tone("b.wav"), held("c.held")});
  settings_.repeat = c.repeat;
  // openEntry() makes entry 2 current without playing it, which is all the stopped case needs.
  ASSERT_TRUE(model_->openEntry(2));
  if (c.playing) {
    ASSERT_TRUE(model_->playEntry(-1));
    ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
  }
  const int starts = host_.startsPosted();
  model_->next();
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  EXPECT_EQ(host_.startsPosted(), starts + (c.playing ? 1 : 0)) << "Next keeps playing only when the player was";
  if (!c.playing) {
    EXPECT_EQ(state(), PLAY_STOPPED);
  }
}

INSTANTIATE_TEST_SUITE_P(Playlist, ManualNextTest,
                         ::testing::Values(NextCase{"PlayingRepeatNone", true, 0},
                                           NextCase{"PlayingRepeatAll", true, 1},
                                           NextCase{"StoppedRepeatNone", false, 0}),
                         CaseName());

TEST_F(PlaylistModelTest, PreviousUnderShuffleRestartsTheEntry) {
  const struct {
    int32_t shuffle;
    int32_t expected;
  } cases[] = {{1, 0}, {0, 1}};  // without shuffle the first wraps to the last
  for (const auto& c : cases) {
    // Each pass builds its list anew, so entry 0 is current again after the pass before it has
    // moved on.
    model_->clearPlaylist();
    addAll({held("a.held"), tone("b.wav")});
    settings_.shuffle = c.shuffle;
    ASSERT_TRUE(model_->playEntry(-1));
    ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
    // Moves away from the beginning, since a restart could not be told from plain playing on at a
    // position near 0.
    ASSERT_TRUE(model_->seekTo(1000));
    const int starts = host_.startsPosted();
    model_->previous();
    EXPECT_EQ(model_->getCurrentIndex(), c.expected) << c.shuffle;
    EXPECT_EQ(host_.startsPosted(), starts + 1) << c.shuffle;
    if (c.shuffle != 0) {
      // Compares with "less than" because the restarted run may already have advanced a little
      // when the position is read.
      EXPECT_LT(mapGetPosition(engine_.get()), 1000) << "restarted from the beginning";
    }
  }
}

TEST_F(PlaylistModelTest, StopThenPlayContinuesAtTheStoppedPosition) {
  const struct {
    int32_t resume;
    int64_t expectedStartFrame;
  } cases[] = {{1, 1500 * HeldDecoder::kRate / 1000}, {0, 0}};
  addAll({held("a.held", 3000)});
  for (const auto& c : cases) {
    settings_.resume = c.resume;
    ASSERT_TRUE(model_->playEntry(-1));
    ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
    ASSERT_TRUE(model_->seekTo(1500));
    model_->stop();
    EXPECT_EQ(state(), PLAY_STOPPED);
    // The stopped position is held by the player and is not written to the resumeTime setting,
    // even when resume is on.
    EXPECT_EQ(settings_.resumeTime, 0);
    EXPECT_EQ(mapGetPosition(engine_.get()), c.resume != 0 ? 1500 : 0);

    model_->playPause(0);
    ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
    // Asks the decoder where its run began, which proves that the audio itself continues there and
    // not just the position shown.
    EXPECT_EQ(held_->runStartFrame(), c.expectedStartFrame) << "resume " << c.resume;
    model_->stop();
  }
}

// The toggle marks entry 0, and entries 1 and 2 are opened after it. Stop leaves the mark on the
// current entry 2 alone, and switching shuffle off then removes that one as well.
TEST_F(PlaylistModelTest, StopUnderShuffleStartsANewCycle) {
  addAll({tone("a.wav"), tone("b.wav"), tone("c.wav")});
  model_->toggleShuffle();
  ASSERT_TRUE(model_->openEntry(1));
  ASSERT_TRUE(model_->openEntry(2));
  model_->stop();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(model_->getEntry(i)->played, i == 2) << i;
  model_->toggleShuffle();
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(model_->getEntry(i)->played) << i;
}

// One row of the play command table. The list has two held entries, so target 0 is the current
// entry and target 1 is another one.
struct PlayCommandCase {
  const char* name;
  int32_t stateBefore;  // Stopped, Playing or Paused, on entry 0
  bool playStop;        // Play/Stop instead of Play/Pause
  // The selected row passed to the command; -1 stands for no selection.
  int32_t target;
  // Compared only in rows that expect no start; the other rows are judged by the count of starts.
  int32_t expectedState;
  int32_t expectedCurrent;
  bool expectStart;
};
void PrintTo(const PlayCommandCase& c, std::ostream* os) { *os << c.name; }

using PlayCommandTest = CaseTest<PlayCommandCase>;

TEST_P(PlayCommandTest, ActsOnTheSelectedRow) {
  const PlayCommandCase& c = GetParam();
  addAll({held("a.held"), held("b.held")});
  if (c.stateBefore != PLAY_STOPPED) {
    ASSERT_TRUE(model_->playEntry(0));
    ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
  }
  // Paused is reached by way of Playing, so a paused row goes through the start above first.
  if (c.stateBefore == PLAY_PAUSED) model_->togglePause();
  ASSERT_EQ(state(), c.stateBefore);
  const int starts = host_.startsPosted();
  c.playStop ? model_->playStop(c.target) : model_->playPause(c.target);
  if (c.expectStart) {
    EXPECT_EQ(host_.startsPosted(), starts + 1);
  } else {
    EXPECT_EQ(host_.startsPosted(), starts);
    EXPECT_EQ(state(), c.expectedState);
  }
  EXPECT_EQ(model_->getCurrentIndex(), c.expectedCurrent);
  model_->stop();
}

// Resuming from pause posts no start, and that is how the rows tell it from playing the entry
// again. Both commands treat a target other than the current entry alike: it is played, whatever
// the current one was doing.
INSTANTIATE_TEST_SUITE_P(
    Playlist, PlayCommandTest,
    ::testing::Values(PlayCommandCase{"StoppedPlaysCurrent", PLAY_STOPPED, false, 0, PLAY_PLAYING, 0, true},
                      PlayCommandCase{"StoppedPlaysTarget", PLAY_STOPPED, false, 1, PLAY_PLAYING, 1, true},
                      PlayCommandCase{"NoSelectionDoesNothing", PLAY_STOPPED, false, -1, PLAY_STOPPED, 0, false},
                      PlayCommandCase{"PlayingPausesCurrent", PLAY_PLAYING, false, 0, PLAY_PAUSED, 0, false},
                      PlayCommandCase{"PausedResumesCurrent", PLAY_PAUSED, false, 0, PLAY_PLAYING, 0, false},
                      PlayCommandCase{"PlayingPlaysOtherTarget", PLAY_PLAYING, false, 1, PLAY_PLAYING, 1, true},
                      PlayCommandCase{"PlayStopStopsCurrent", PLAY_PLAYING, true, 0, PLAY_STOPPED, 0, false},
                      PlayCommandCase{"PlayStopPausedStopsCurrent", PLAY_PAUSED, true, 0, PLAY_STOPPED, 0, false},
                      PlayCommandCase{"PlayStopPlaysOtherTarget", PLAY_PLAYING, true, 1, PLAY_PLAYING, 1, true}),
    CaseName());

// Seeking works here without playback. Each step is 5000 ms, and the last rewind shows the lower
// limit: 1000 - 5000 would be -4000 and becomes 0. The entry is 20000 ms long, so the forward
// steps never meet its end.
TEST_F(PlaylistModelTest, RewindAndFastForwardStepFiveSeconds) {
  addAll({held("a.held", 20000)});
  ASSERT_TRUE(model_->seekTo(1000));
  const struct {
    bool forward;
    int32_t expected;
  } steps[] = {{true, 6000}, {true, 11000}, {false, 6000}, {false, 1000}, {false, 0}};
  for (const auto& s : steps) {
    s.forward ? model_->fastForward() : model_->rewind();
    EXPECT_EQ(mapGetPosition(engine_.get()), s.expected);
  }
}

TEST_F(PlaylistModelTest, RepeatAndShuffleCommands) {
  addAll({tone("a.wav")});
  const int32_t cycle[] = {1, 2, 0, 1};
  for (int32_t expected : cycle) {
    model_->cycleRepeat();
    EXPECT_EQ(settings_.repeat, expected);
  }
  model_->setRepeat(0);
  // A value outside 0 to 2 is ignored: the setting stays 0 and, as the count at the end shows,
  // nothing is redrawn.
  model_->setRepeat(7);
  EXPECT_EQ(settings_.repeat, 0);
  model_->setRepeat(2);
  EXPECT_EQ(settings_.repeat, 2);
  model_->toggleShuffle();
  EXPECT_EQ(settings_.shuffle, 1);
  model_->toggleShuffle();
  EXPECT_EQ(settings_.shuffle, 0);
  // Four cycle steps, two accepted setRepeat() calls and two shuffle toggles make 8; the refused 7
  // adds none.
  EXPECT_EQ(host_.optionRedraws, 8);
}

TEST_F(PlaylistModelTest, PlayEntryClearsAbMarksAndLoadsMissingLyrics) {
  addAll({held("a.held"), tone("b.wav")});
  host_.lyrics = false;
  // Drops what was recorded while addAll() opened the first entry, so that only requests made by
  // playEntry() are seen.
  host_.lyricsFor.clear();
  ASSERT_TRUE(model_->playEntry(-1));
  EXPECT_EQ(host_.abClears, 1);
  EXPECT_EQ(host_.lyricsFor, (std::vector<std::string>{path("a.held")}));
  model_->stop();
  ASSERT_TRUE(model_->playEntry(-1));
  EXPECT_EQ(host_.lyricsFor.size(), 1u) << "lyrics already loaded are kept";
  model_->stop();
}

TEST_F(PlaylistModelTest, FailingOpenStillBecomesCurrent) {
  addAll({tone("a.wav"), writeCorrupt(path("broken.wav"))});
  EXPECT_FALSE(model_->playEntry(1));
  EXPECT_EQ(model_->getCurrentIndex(), 1);
  EXPECT_FALSE(model_->lastOpenSucceeded());
  EXPECT_EQ(state(), PLAY_STOPPED);
  // Opening it again really tries again.
  EXPECT_FALSE(model_->openEntry(1));
  // The 0 comes from addAll() opening the first entry, and each attempt on the broken file adds a
  // 1. A failed open is thus announced as a change of the current entry but never appears in
  // view_.opened.
  EXPECT_EQ(view_.currentChanges, (std::vector<int32_t>{0, 1, 1}));
  EXPECT_TRUE(view_.opened == std::vector<int32_t>{0});
}

}  // namespace
}  // namespace cadenzo::test
