// The lyrics timeline's one-shot timers in the real window: armed while a
// song with lyrics plays, re-armed or dropped as the window seeks, pauses,
// resumes and changes mode, and the window's hooks at each line switch and
// before and after each return to A. Waits are bounds against hanging, never
// timing checks.
#include <fstream>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "tests/ui/window_harness.h"

namespace cadenzo::test {
namespace {

constexpr uint32_t kShowLyrics = 2;

class LyricsTimingWindowTest : public WindowTest {
 protected:
  // A 12-second song with lines every half second up to 3.0 s.
  ui::MainWindow& openSong() {
    const std::string song = writeTone(path("song.wav"), 12000);
    std::ofstream(path("song.lrc")) << "[00:00.50]one\n[00:01.00]two\n[00:01.50]three\n[00:02.00]four\n"
                                       "[00:02.50]five\n[00:03.00]six\n";
    setStored("ShowMode", kShowLyrics);
    ui::MainWindow& window = open({song});
    window.onLineSwitched = [this, &window](int timing, int32_t lineMs) {
      switches.push_back({timing, lineMs, mapGetPosition(window.engine())});
    };
    window.onReturningToA = [this, &window](int32_t) { returningFrom.push_back(mapGetPosition(window.engine())); };
    window.onRepeatReturn = [this](int32_t pointAMs) { returns.push_back(pointAMs); };
    return window;
  }
  struct Switch {
    int timing;
    int32_t lineMs;
    int32_t positionMs;  // the position the hook saw
  };
  std::vector<Switch> switches;
  std::vector<int32_t> returns;
  std::vector<int32_t> returningFrom;  // the position just before each return
};

TEST_F(LyricsTimingWindowTest, LinesSwitchNeverBeforeTheirTimeAndTheTimerFollowsTheWindow) {
  ui::MainWindow& song = openSong();
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  ASSERT_TRUE(song.lyrics().loaded());
  ASSERT_TRUE(waitFor([&] { return switches.size() >= 2; }));
  for (const Switch& s : switches) {
    EXPECT_GE(s.positionMs, s.lineMs) << "timing " << s.timing << " switched early";
  }
  EXPECT_EQ(switches[0].timing, 0);
  EXPECT_EQ(switches[0].lineMs, 500);
  EXPECT_EQ(switches[1].timing, 1);
  EXPECT_TRUE(song.lineSwitchTimer().armed()) << "for the next line";
  EXPECT_FALSE(song.repeatEndTimer().armed()) << "no range";

  song.runCommand(commands::kCmdPlayPause);
  ASSERT_TRUE(waitForState(PLAY_PAUSED));
  EXPECT_TRUE(waitFor([&] { return !song.lineSwitchTimer().armed(); })) << "paused";
  song.runCommand(commands::kCmdPlayPause);
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  EXPECT_TRUE(waitFor([&] { return song.lineSwitchTimer().armed(); })) << "resumed";

  // Mark Sentence on the current line, then the playlist mode: only the
  // range's timer stays.
  song.runCommand(commands::kCmdMarkSentence);
  ASSERT_TRUE(song.timeline().repeatActive());
  EXPECT_TRUE(song.repeatEndTimer().armed());
  song.runCommand(commands::kCmdShowPlaylist);
  EXPECT_FALSE(song.lineSwitchTimer().armed()) << "no lyrics shown";
  EXPECT_TRUE(song.repeatEndTimer().armed()) << "the range runs in every mode";
  ASSERT_TRUE(waitFor([&] { return !returns.empty(); }));
  EXPECT_EQ(returns[0], song.timeline().pointAMs());
  ASSERT_EQ(returningFrom.size(), returns.size()) << "told before each return";
  EXPECT_GT(returningFrom[0], song.timeline().pointBMs()) << "still where the range was left";

  song.runCommand(commands::kCmdMarkSentence);  // ends the range
  EXPECT_FALSE(song.repeatEndTimer().armed());
  song.runCommand(commands::kCmdShowLyrics);
  EXPECT_TRUE(song.lineSwitchTimer().armed());
  // Five seconds on is past the last line: the seek makes the last line due
  // at once, and after it nothing more.
  song.fastForward();
  ASSERT_GT(mapGetPosition(song.engine()), 3000);
  EXPECT_EQ(song.lineSwitchTimer().remainingMs(), 0);
  ASSERT_TRUE(waitFor([&] { return !switches.empty() && switches.back().timing == 5; }));
  EXPECT_FALSE(song.lineSwitchTimer().armed());

  song.runCommand(commands::kCmdStop);
  EXPECT_FALSE(song.lineSwitchTimer().armed()) << "stopped";
}

}  // namespace
}  // namespace cadenzo::test
