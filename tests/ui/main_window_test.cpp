// The player window end to end on the real engine: start, the transport
// commands, track ends, the shutdown and the resume on the next start.
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>

#include "commands/command_table.h"
#include "platform/wave_device.h"
#include "platform/wave_volume.h"
#include "tests/support/scripted_http_server.h"
#include "tests/ui/window_harness.h"
#include "ui/hot_keys.h"
#include "ui/playlist_list_view.h"

namespace cadenzo::test {
namespace {

using commands::kCmdNext;
using commands::kCmdPrevious;
using commands::kCmdStop;

// Read in binary, so line ends stay as they are on disk. A file that cannot be opened gives an
// empty string, and a later find() in it then returns npos.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MainWindowTest : public WindowTest {
 protected:
  // Three 20-second tracks: on the real-time null output none ends during a test.
  std::string longTracks() {
    // The files are made in the order c, a, b, so a list that reads a, b, c was sorted and does
    // not merely repeat the order of creation.
    const std::string music = freshFolder("music");
    for (const char* name : {"c.wav", "a.wav", "b.wav"}) writeTone(music + "/" + name, 20000);
    return music;
  }
};

TEST_F(MainWindowTest, StartWithAFolderPlaysItThenTheTransportCommandsMoveThroughIt) {
  ui::MainWindow& window = open({longTracks()});
  EXPECT_EQ(window.listView()->rowTexts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(current(), 0);
  // The index is set as soon as open() returns, but the playing state may come later, so the state
  // is waited for while the index is checked at once.
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  EXPECT_EQ(window.listView()->selectedRow(), 0);

  window.runCommand(commands::kCmdNext);
  EXPECT_EQ(current(), 1);
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  EXPECT_EQ(window.viewState().title, QStringLiteral("b"));
  EXPECT_EQ(window.viewState().currentIndex, 1);
  EXPECT_EQ(window.listView()->selectedRow(), 1);

  window.runCommand(commands::kCmdPrevious);
  EXPECT_EQ(current(), 0);
  ASSERT_TRUE(waitForState(PLAY_PLAYING));

  window.runCommand(commands::kCmdStop);
  EXPECT_EQ(state(), PLAY_STOPPED);
  EXPECT_EQ(current(), 0);
  // A stop the user asked for never reaches the end-of-track rule.
  QCoreApplication::processEvents();
  // Checked again once the queued events have run: an end-of-track notice still in the queue would
  // move the index or restart playback only now.
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(state(), PLAY_STOPPED);
  EXPECT_EQ(window.viewState().playState, PLAY_STOPPED);
}

struct TrackEndCase {
  const char* name;
  int repeatCommand;
  int32_t current;  // after the last track ended
  int32_t state;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const TrackEndCase& c, std::ostream* os) { *os << c.name; }

// WindowTest already brings in ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class TrackEndTest : public MainWindowTest, public ::testing::WithParamInterface<TrackEndCase> {};

TEST_P(TrackEndTest, ATrackEndStartsTheNextAndTheLastEndFollowsRepeat) {
  const TrackEndCase& c = GetParam();
  const std::string music = freshFolder("ends");
  // The leading digits fix the playlist order: the 300 ms file is entry 0 and the 20-second one
  // entry 1, the last.
  writeTone(music + "/1 short.wav", 300);
  writeTone(music + "/2 long.wav", 20000);
  open({music});
  // The short one ends by itself; the long one follows.
  ASSERT_TRUE(waitFor([&] { return current() == 1 && state() == PLAY_PLAYING; })) << "current " << current();
  // The long one is the last: let it end soon.
  window_->runCommand(c.repeatCommand);
  // 19700 of 20000 ms leaves about 300 ms to play. The repeat mode was chosen only after the short
  // track had ended, because "repeat one" set earlier would apply to that track and entry 1 might
  // never be reached.
  ASSERT_TRUE(window_->playlist().seekTo(19700));
  ASSERT_TRUE(waitFor([&] {
    // For "repeat one" the index and the state are the same before and after the end: 1 and
    // playing. Only the position, which falls from at least 19700 to below 10000, shows that the
    // track really began again.
    return current() == c.current && state() == c.state && mapGetPosition(window_->engine()) < 10000;
  })) << "current "
      << current() << ", state " << state();
  EXPECT_EQ(window_->viewState().currentIndex, c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Window, TrackEndTest,
    ::testing::Values(TrackEndCase{"RepeatNoneOpensTheFirstStopped", commands::kCmdRepeatNone, 0, PLAY_STOPPED},
                      TrackEndCase{"RepeatAllPlaysTheFirst", commands::kCmdRepeatAll, 0, PLAY_PLAYING},
                      TrackEndCase{"RepeatOnePlaysItAgain", commands::kCmdRepeatOne, 1, PLAY_PLAYING}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, CloseSavesAndTheNextStartResumesTheSameEntryAndPosition) {
  // Stored before open(), since the window takes its settings from the store when it is created.
  setStored("Resume", 1);
  const std::string music = longTracks();
  ui::MainWindow& window = open({music});
  window.runCommand(commands::kCmdNext);
  window.runCommand(commands::kCmdNext);
  ASSERT_EQ(current(), 2);
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  ASSERT_TRUE(window.playlist().seekTo(5000));
  // Taken while the window is still open, to compare with the position the shutdown saves.
  const QPoint place = window.pos();
  closeWindow();
  EXPECT_EQ(shutDowns_, 1);
  EXPECT_FALSE(window.isVisible());

  // What reached the disk.
  EXPECT_EQ(savedDword("ResumeTrack"), 2u);
  const std::optional<uint32_t> resumeTime = savedDword("ResumeTime");
  ASSERT_TRUE(resumeTime.has_value());
  // The track goes on playing between the seek and the close, so the saved time is a range: not
  // before the 5000 ms sought, and not past the track's 20000 ms.
  EXPECT_GE(*resumeTime, 5000u);
  EXPECT_LT(*resumeTime, 20000u);
  EXPECT_EQ(savedDword("Window Left"), static_cast<uint32_t>(place.x()));
  EXPECT_EQ(savedDword("Window Top"), static_cast<uint32_t>(place.y()));
  // Written relative to the default playlist's folder, in playlist order.
  const std::string m3u = readText(playlist::PlaylistModel::getDefaultPlaylistPath());
  // The slash before and the line feed after the name make it match only as the last part of a
  // path that ends its line.
  const size_t a = m3u.find("/a.wav\n");
  const size_t b = m3u.find("/b.wav\n");
  const size_t c = m3u.find("/c.wav\n");
  ASSERT_NE(a, std::string::npos) << m3u;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // npos is the largest size_t, so b < c would also hold if c.wav were missing. A missing a.wav is
  // caught by the first check, and a missing b.wav by b < c.
  EXPECT_NE(c, std::string::npos);

  // The next start without arguments.
  open({});
  EXPECT_EQ(window_->playlist().getEntryCount(), 3);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(state(), PLAY_STOPPED) << "PlayOnStart is off";
  // An exact match is possible here because nothing plays after this start, so the position stays
  // where the resume put it.
  EXPECT_EQ(mapGetPosition(window_->engine()), static_cast<int32_t>(*resumeTime));
  // The resume time is used up by the start: the setting in memory is back to 0 once the position
  // has been applied.
  EXPECT_EQ(window_->settings().resumeTime, 0);
  EXPECT_EQ(window_->listView()->selectedRow(), 2);
}

TEST_F(MainWindowTest, StoredSettingsShapeTheWindowItCreates) {
  setStored("ShowMode", 2);
  ui::MainWindow& window = open({});
  EXPECT_FALSE(window.listView()->isVisible()) << "\"Lyrics\" shows no playlist";
  EXPECT_EQ(window.timeline().showMode(), 2);
  EXPECT_TRUE(window.hotKeys()->isRegistered());
  EXPECT_EQ(window.softKey(false).text, QStringLiteral("Playlist"));
  EXPECT_EQ(window.softKey(true).text, QStringLiteral("Menu"));
  EXPECT_EQ(window.listView()->palette().color(QPalette::Base), window.skin().listColor(0));
  EXPECT_FALSE(window.skin().background().isNull());

  // Leaves the stored mode 2, so the 0 found on disk after the close has to come from this
  // command.
  window.lyricsCommand(commands::kCmdShowPlaylist);
  EXPECT_TRUE(window.listView()->isVisible());
  closeWindow();
  EXPECT_EQ(savedDword("ShowMode"), 0u) << "the display mode is saved at exit";
}

TEST_F(MainWindowTest, ForwardedPathsReplaceThePlaylistAndPlay) {
  ui::MainWindow& window = open({longTracks()});
  ASSERT_EQ(window.playlist().getEntryCount(), 3);
  const std::string single = writeTone(path("my song.wav"), 20000);
  window.hide();
  window.runCommand(commands::kCmdShowWindow);
  EXPECT_TRUE(window.isVisible());
  window.openForwardedPaths({single});
  // One row, not four: the forwarded path takes the place of the three tracks and is not added
  // after them.
  EXPECT_EQ(window.listView()->rowTexts(), std::vector<std::string>{"my song"});
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(waitForState(PLAY_PLAYING));
}

TEST_F(MainWindowTest, QuitWhileAPageIsUpEndsThePageThenShutsDownOnce) {
  ui::MainWindow& window = open({});
  bool pageWasUp = false;
  // Has to be queued before the page opens, because runCommand() below does not return while the
  // page is up. The timer fires in the event loop that runs the page.
  QTimer::singleShot(0, &window, [&] {
    pageWasUp = window.pageUp();
    window.runCommand(commands::kCmdQuit);
  });
  window.runCommand(commands::kCmdAbout);  // runs until the page is finished
  EXPECT_TRUE(pageWasUp);
  // Ending the page lets runCommand() return, but the shutdown may still be on its way, so it is
  // waited for. The close() after it is a second request and must leave the count at 1.
  ASSERT_TRUE(waitFor([&] { return window.isShutDown(); }));
  window.close();
  QCoreApplication::processEvents();
  EXPECT_EQ(shutDowns_, 1);
}

// Each effect command of "Menu" opens its page over the window.
TEST_F(MainWindowTest, EffectCommandsOpenTheirPages) {
  const struct {
    int command;
    const char* title;
  } cases[] = {
      {commands::kCmdVolume, "Volume"},     {commands::kCmdBass, "BassBoost"},      {commands::kCmdReverb, "Reverb"},
      {commands::kCmdSurround, "Surround"}, {commands::kCmdEqualizer, "Equalizer"},
  };
  ui::MainWindow& window = open({});
  for (const auto& c : cases) {
    QString shown;
    // Fires inside the page's own event loop, while runCommand() below is still waiting, so
    // capturing the loop's local by reference is fine. If no page is on top, shown stays empty and
    // the title check fails.
    QTimer::singleShot(0, &window, [&] {
      if (dialogs::Page* page = window.topPage()) {
        shown = page->title();
        page->finish(0);
      }
    });
    window.runCommand(c.command);  // runs until the page is finished
    EXPECT_EQ(shown, c.title);
    EXPECT_FALSE(window.pageUp()) << c.title;
  }
}

// The level set on the Bass boost page is saved at exit and in force at the
// next start.
TEST_F(MainWindowTest, ALevelSetOnItsPageSurvivesARestart) {
  setStored("BassBoost", 4);
  ui::MainWindow& first = open({});
  ASSERT_EQ(mapGetBassBoost(first.engine()), 4);
  QTimer::singleShot(0, &first, [&] {
    dialogs::Page* page = first.topPage();
    ASSERT_NE(page, nullptr);
    // Each press of the right key raises the level by one, so three presses take the stored 4 to
    // 7. The keys go to the widget with the focus, as they would from a user.
    for (int i = 0; i < 3; ++i) QTest::keyClick(page->focusWidget(), Qt::Key_Right);
    dialogs::Page::press(page->leftSoftKey());  // "Done"
  });
  first.runCommand(commands::kCmdBass);
  EXPECT_EQ(mapGetBassBoost(first.engine()), 7) << "set at once";
  closeWindow();
  EXPECT_EQ(savedDword("BassBoost"), 7u);
  ui::MainWindow& second = open({});
  EXPECT_EQ(mapGetBassBoost(second.engine()), 7);
}

TEST_F(MainWindowTest, VolumeCommandsStepBothChannelsAndShowTheVolume) {
  const uint32_t before = platform::WaveDevice::volume();
  // The low 16 bits hold one channel and the high 16 the other; the shift binds before the "or".
  // The levels differ, so a step that copied one channel to the other would show.
  platform::WaveDevice::setVolume(0x8000 | 0x4000u << 16);
  ui::MainWindow& window = open({});
  window.runCommand(commands::kCmdVolumeUp);
  const uint32_t after = platform::WaveDevice::volume();
  // The earlier volume is put back before the checks, so a failed one does not leave the device
  // changed for later tests.
  platform::WaveDevice::setVolume(before);
  EXPECT_EQ(after & 0xFFFF, static_cast<uint32_t>(ui::steppedVolume(0x8000, true)));
  EXPECT_EQ(after >> 16, static_cast<uint32_t>(ui::steppedVolume(0x4000, true)));
  EXPECT_TRUE(window.viewState().volumeShown);
  EXPECT_EQ(window.viewState().volumePercent, platform::waveVolumePercent(after));
}

// The title line shows why an entry did not play for three seconds, the way
// the volume display is shown, and then the title comes back.
TEST_F(MainWindowTest, FailureReasonTakesTheTitleLineForAWhile) {
  ClosedPort closedPort;
  struct Case {
    const char* name;
    // The paths to start with; made in the test's folder.
    std::function<std::string()> startWith;
    // What happens after the start; may be nothing.
    std::function<void(ui::MainWindow&)> then;
    std::string reason;
  };
  const Case cases[] = {
      {"file deleted after it was added",
       [&] {
         const std::string music = freshFolder("music");
         writeTone(music + "/a.wav", 20000);
         writeTone(music + "/b.wav", 20000);
         return music;
       },
       [&](ui::MainWindow& window) {
         // Entry 1 is b.wav, deleted only after the playlist has taken it in. Entry 0 plays
         // normally, and the failure comes when Next reaches the missing file.
         std::remove(window.playlist().getEntry(1)->path.c_str());
         window.runCommand(commands::kCmdNext);
       },
       "no such file"},
      {"file no decoder takes",
       [&] {
         std::ofstream(path("notes.mp3")) << "just some words\n";
         return path("notes.mp3");
       },
       nullptr, "no decoder accepts it"},
      {"radio whose port is closed",
       [&] {
         std::ofstream(path("radio.m3u")) << closedPort.url("/live") << "\n";
         return path("radio.m3u");
       },
       nullptr, "connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MainWindow& window = open({c.startWith()});
    // A case given nullptr holds an empty std::function, which tests false; calling it would throw
    // std::bad_function_call.
    if (c.then) c.then(window);
    ASSERT_TRUE(waitFor([&] { return window.viewState().failureShown; }));
    EXPECT_EQ(window.viewState().failureText, QString::fromStdString(c.reason));
    // Read while the reason is on display: the state keeps the title beside the failure text, so
    // it can be compared once the reason has gone.
    const QString title = window.viewState().title;
    EXPECT_FALSE(title.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !window.viewState().failureShown; }));
    EXPECT_EQ(window.viewState().title, title) << "the title is back";
    closeWindow();
  }
}

// A step adds 1 to the channel in both directions, then adds or takes away 1310.7, which is 2% of
// 65535. The result is cut to a whole number and kept within 0 to 65535. Up and down are therefore
// not exact opposites: 0 goes up to 1311, and 1311 comes down to 1.
TEST(VolumeStep, TwoPercentPlusOneTruncatedAndBounded) {
  struct Case {
    int32_t channel;
    bool up;
    int32_t expected;
  };
  const Case cases[] = {
      {0, true, 1311},                          // 0 + 1 + 1310.7
      {1311, true, 2622},                       // 2622.7
      {65535, true, 65535},                     // bounded above
      {65000, true, 65535},  {1311, false, 1},  // 1312 - 1310.7 = 1.3
      {0, false, 0},                            // -1309.7 bounded below
      {32768, false, 31458},                    // 31458.3
  };
  for (const Case& c : cases) EXPECT_EQ(ui::steppedVolume(c.channel, c.up), c.expected) << c.channel;
  EXPECT_EQ(platform::waveVolumePercent(0xFFFFFFFF), 100);
  // 32767 of 65535 is 49.99%, and the fraction is dropped, not rounded.
  EXPECT_EQ(platform::waveVolumePercent(0x00007FFF), 49);  // max of the two channels
  EXPECT_EQ(platform::waveVolumePercent(0x7FFF0000), 49);
  EXPECT_EQ(platform::waveVolumePercent(0), 0);
}

}  // namespace
}  // namespace cadenzo::test
