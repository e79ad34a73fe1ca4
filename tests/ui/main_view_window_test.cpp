// The main view of the real window as the user sees it: what the lyrics panes
// show after state changes and on a radio stream, and pointer input on the
// top zone and the playlist.
#include <QBackingStore>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <fstream>

#include "commands/command_table.h"
#include "dialogs/lyrics_setting_page.h"
#include "dialogs/preferences_page.h"
#include "lyrics/lyrics_store.h"
#include "platform/wave_device.h"
#include "platform/wave_volume.h"
#include "tests/support/legacy_text.h"
#include "tests/support/scripted_http_server.h"
#include "tests/ui/window_harness.h"
#include "ui/device_volume.h"
#include "ui/lyrics_pane_painter.h"
#include "ui/main_view_elements.h"
#include "ui/main_view_geometry.h"
#include "ui/playlist_list_view.h"
#include "ui/view_fonts.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::test {
namespace {

constexpr int32_t kShowLyrics = 2;  // one pane, 165 × 97 at (6, 65) of the view
const QRect kPaneInView(6, 65, 165, 97);

// A radio on 127.0.0.1 that answers and then sends nothing: the player waits
// for its first audio, with the stream open.
class SilentRadio {
 public:
  SilentRadio() {
    server_.setScript(
        ServerScript().send(ScriptedHttpServer::head("ICY 200 OK", {{"icy-name", "Loopback FM"}})).stall());
  }
  std::string url() const { return server_.url("/live"); }

 private:
  ScriptedHttpServer server_;
};

class MainViewWindowTest : public WindowTest {
 protected:
  // What the window shows on the screen now (the offscreen platform's
  // backing store), after pending paints; the window's logical pixels.
  QImage onScreen() {
    QCoreApplication::processEvents();
    QPaintDevice* device = window_->backingStore()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return {};
    return static_cast<QImage*>(device)->copy(QRect(QPoint(0, 0), window_->size()));
  }
  QImage paneOnScreen() { return onScreen().copy(kPaneInView.translated(window_->mainViewRect().topLeft())); }

  // The lyrics pane as it must look with no lyrics loaded.
  QImage messagePane(bool playing) {
    ui::LyricsPaneParams params;
    params.size = kPaneInView.size();
    params.sentenceMode = window_->timeline().sentenceMode();
    params.lyricsAlign = window_->settings().lyricsAlign;
    params.playing = playing;
    QImage image(params.size, QImage::Format_RGB32);
    QPainter painter(&image);
    ui::paintLyricsPane(painter, lyrics::LyricsStore(), window_->skin(), ui::lyricsFont(), params);
    return image.convertToFormat(paneOnScreen().format());
  }
  bool showsNoLyricsMessage() {
    return waitFor([&] { return paneOnScreen() == messagePane(true); });
  }

  // Three 20-second tracks without lyrics.
  std::string quietTracks() {
    const std::string music = freshFolder("music");
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) writeTone(music + "/" + name, 20000);
    return music;
  }
  // A press of the left button at a point of the view (view pixels).
  void press(QPoint viewPoint, QEvent::Type type = QEvent::MouseButtonPress) {
    const QPointF at = viewPoint * window_->zoom() + QPointF(0.5, 0.5);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, window_->mainView()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window_->mainView(), &event);
  }
  void wheel(int angle) {
    const QPointF at(40, 40);
    QWheelEvent event(at, window_->mainView()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_->mainView(), &event);
  }
};

// A song without lyrics shows "Can't find the correspondent lyric" while it
// plays, however it was started.
TEST_F(MainViewWindowTest, NoLyricsMessageFollowsEveryStartOfPlay) {
  struct Case {
    const char* name;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"auto-advance",
       [this] {
         const std::string music = freshFolder("advance");
         writeTone(music + "/1 short.wav", 300);
         writeTone(music + "/2 long.wav", 20000);
         open({music});
         ASSERT_TRUE(waitFor([&] { return current() == 1 && state() == PLAY_PLAYING; }));
       }},
      {"Action on a row",
       [this] {
         open({quietTracks()});
         window_->runCommand(commands::kCmdStop);
         ASSERT_TRUE(waitForState(PLAY_STOPPED));
         waitFor([&] { return paneOnScreen() == messagePane(false); });
         window_->listView()->selectRow(2);
         window_->runCommand(commands::kCmdPlayPause);
         ASSERT_TRUE(waitFor([&] { return current() == 2 && state() == PLAY_PLAYING; }));
       }},
      {"resume",
       [this] {
         setStored("Resume", 1);
         setStored("PlayOnStart", 1);
         open({quietTracks()});
         window_->runCommand(commands::kCmdNext);
         ASSERT_TRUE(waitForState(PLAY_PLAYING));
         closeWindow();
         open({});
         ASSERT_TRUE(waitFor([&] { return current() == 1 && state() == PLAY_PLAYING; }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RegistryStore::user().deleteTree("Software");
    setStored("ShowMode", kShowLyrics);
    c.start();
    ASSERT_FALSE(window_->lyrics().loaded());
    EXPECT_TRUE(showsNoLyricsMessage());
    closeWindow();
  }
}

// A radio opened after a song with lyrics: the song's lyrics go, and the
// panes show the message of a player without lyrics, not the song's lines.
TEST_F(MainViewWindowTest, StreamAfterASongDropsItsLyrics) {
  const std::string song = writeTone(path("song.wav"), 20000);
  std::ofstream(path("song.lrc")) << "[00:00.00]First line\n[00:01.00]Second line\n[00:30.00]Late line\n";
  SilentRadio radio;
  std::ofstream(path("list.m3u")) << song << "\n" << radio.url() << "\n";
  setStored("ShowMode", kShowLyrics);
  ui::MainWindow& window = open({path("list.m3u")});
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  ASSERT_TRUE(window.lyrics().loaded());
  ASSERT_TRUE(waitFor([&] { return paneOnScreen() != messagePane(true) && paneOnScreen() != messagePane(false); }))
      << "the song's lines show";

  window.runCommand(commands::kCmdNext);
  ASSERT_EQ(current(), 1);
  EXPECT_FALSE(window.lyrics().loaded()) << "a stream has no lyrics";
  EXPECT_TRUE(waitFor([&] { return paneOnScreen() == messagePane(state() == PLAY_PLAYING); }));
  EXPECT_EQ(current(), 1);
}

TEST_F(MainViewWindowTest, ClicksOnTheTimeAndThePeakMeterToggleTheirSettings) {
  struct Case {
    const char* name;
    QPoint at;
    const char* setting;
    std::function<int32_t(ui::MainWindow&)> value;
  };
  const Case cases[] = {
      {"time", ui::kTimeRect.center(), "TimeReverse", [](ui::MainWindow& w) { return w.settings().timeReverse; }},
      {"peak meter", QPoint(ui::kPeakX + 20, 11), "DrawPeek", [](ui::MainWindow& w) { return w.settings().drawPeek; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RegistryStore::user().deleteTree("Software");
    ui::MainWindow& window = open({quietTracks()});
    const int32_t before = c.value(window);
    press(c.at);
    EXPECT_EQ(c.value(window), before != 0 ? 0 : 1);
    press(c.at, QEvent::MouseButtonRelease);
    EXPECT_EQ(c.value(window), before != 0 ? 0 : 1) << "a release does not toggle again";
    closeWindow();
    EXPECT_EQ(savedDword(c.setting), static_cast<uint32_t>(before != 0 ? 0 : 1)) << "kept for the next start";
  }
  // What the view shows follows.
  ui::MainWindow& window = open({quietTracks()});
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  const bool reversed = window.viewState().timeReverse;
  press(ui::kTimeRect.center());
  EXPECT_NE(window.viewState().timeReverse, reversed);
  const bool peaks = window.viewState().drawPeek;
  press(QPoint(ui::kPeakX + 20, 11));
  EXPECT_NE(window.viewState().drawPeek, peaks);
}

TEST_F(MainViewWindowTest, ClickOrDragOnTheSeekBarSeeks) {
  ui::MainWindow& window = open({quietTracks()});
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  const QRect bar = ui::kSeekBarRect;
  const auto position = [&] { return mapGetPosition(window.engine()); };
  // A click three quarters along: 15 of the 20 seconds.
  press(QPoint(bar.x() + 84, bar.y() + 1));
  press(QPoint(bar.x() + 84, bar.y() + 1), QEvent::MouseButtonRelease);
  EXPECT_GE(position(), 15000);
  EXPECT_LT(position(), 16000);
  EXPECT_EQ(window.viewState().positionMs / 1000, position() / 1000) << "the view follows at once";

  // A drag from the start to a quarter, a row below the bar.
  press(QPoint(bar.x() + 1, bar.y()));
  EXPECT_LT(position(), 1000);
  press(QPoint(bar.x() + 28, bar.y() + 3), QEvent::MouseMove);
  EXPECT_GE(position(), 5000);
  EXPECT_LT(position(), 6000);
  // Past the bar's end the drag holds at the end of the track.
  press(QPoint(bar.right() + 30, bar.y()), QEvent::MouseMove);
  EXPECT_GE(position(), 19000);
  press(QPoint(bar.right() + 30, bar.y()), QEvent::MouseButtonRelease);
  // Once released, moving no longer seeks.
  window.playlist().seekTo(2000);
  press(QPoint(bar.x() + 84, bar.y()), QEvent::MouseMove);
  EXPECT_LT(position(), 5000);
}

TEST(SeekBarPointer, PositionForEachPixelAndTheTargets) {
  EXPECT_EQ(ui::seekBarPositionMs(31, 112000), 0);
  EXPECT_EQ(ui::seekBarPositionMs(31 + 56, 112000), 56000);
  EXPECT_EQ(ui::seekBarPositionMs(143, 112000), 112000);
  EXPECT_EQ(ui::seekBarPositionMs(500, 112000), 112000);
  EXPECT_EQ(ui::seekBarPositionMs(0, 112000), 0);
  EXPECT_EQ(ui::seekBarPositionMs(90, 0), 0);
  EXPECT_EQ(ui::seekBarPositionMs(143, 2'000'000'000), 2'000'000'000) << "no overflow";
  // Each pixel's position draws the marker at that pixel again.
  for (int px = 1; px <= ui::kSeekBarWidthPx; ++px) {
    ui::MainViewState state;
    state.durationMs = 200'000;
    state.positionMs = ui::seekBarPositionMs(ui::kSeekBarRect.x() + px, state.durationMs);
    EXPECT_EQ(ui::seekBarSpans(state).playedEnd, px);
  }
  struct Case {
    QPoint at;
    ui::PointerTarget target;
  };
  const Case cases[] = {
      {{60, 8}, ui::PointerTarget::Time},       {{104, 22}, ui::PointerTarget::Time},
      {{118, 8}, ui::PointerTarget::PeakMeter}, {{167, 16}, ui::PointerTarget::PeakMeter},
      {{31, 37}, ui::PointerTarget::SeekBar},   {{142, 43}, ui::PointerTarget::SeekBar},
      {{30, 40}, ui::PointerTarget::None},      {{143, 40}, ui::PointerTarget::None},
      {{90, 30}, ui::PointerTarget::None},      {{10, 100}, ui::PointerTarget::None},
      {{110, 12}, ui::PointerTarget::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::pointerTargetAt(c.at), c.target) << c.at.x() << "," << c.at.y();
}

TEST_F(MainViewWindowTest, WheelOverTheViewStepsTheVolumeAsTheKeysDo) {
  const uint32_t saved = platform::WaveDevice::volume();
  platform::WaveDevice::setVolume(0x8000 | 0x8000u << 16);
  ui::MainWindow& window = open({});
  wheel(120);
  const uint32_t up = platform::WaveDevice::volume();
  EXPECT_EQ(up & 0xFFFF, static_cast<uint32_t>(ui::steppedVolume(0x8000, true)));
  EXPECT_TRUE(window.viewState().volumeShown);
  // Fine wheels: nothing until a whole notch has added up.
  wheel(-60);
  EXPECT_EQ(platform::WaveDevice::volume(), up);
  wheel(-60);
  const uint32_t down = platform::WaveDevice::volume();
  platform::WaveDevice::setVolume(saved);
  EXPECT_EQ(down & 0xFFFF, static_cast<uint32_t>(ui::steppedVolume(up & 0xFFFF, false)));
  EXPECT_EQ(window.viewState().volumePercent, platform::waveVolumePercent(down));
}

TEST_F(MainViewWindowTest, DoubleClickOnAPlaylistRowPlaysIt) {
  ui::MainWindow& window = open({quietTracks()});
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  ui::PlaylistListView* list = window.listView();
  ASSERT_TRUE(list->isVisible());
  const QPoint row = list->visualItemRect(list->item(2)).center();
  // As a real double click arrives: press, release, double click, release.
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
  EXPECT_EQ(current(), 2);
  EXPECT_TRUE(waitFor([&] { return state() == PLAY_PLAYING && current() == 2; }));
}

}  // namespace
}  // namespace cadenzo::test

namespace cadenzo::test {
namespace {

class SettingsPagesWindowTest : public MainViewWindowTest {
 protected:
  // The lyrics pane as it must look for the window's lyrics, stopped, in align.
  QImage stoppedPane(int32_t align) {
    ui::LyricsPaneParams params;
    params.size = kPaneInView.size();
    params.sentenceMode = window_->timeline().sentenceMode();
    params.lyricsAlign = align;
    params.positionMs = mapGetPosition(window_->engine());
    QImage image(params.size, QImage::Format_RGB32);
    QPainter painter(&image);
    ui::paintLyricsPane(painter, window_->lyrics(), window_->skin(), ui::lyricsFont(), params);
    return image.convertToFormat(paneOnScreen().format());
  }
  // Runs command with script acting on the page it opens.
  template <typename PageType>
  void onPage(int command, const std::function<void(PageType&)>& script) {
    bool seen = false;
    QTimer::singleShot(0, window_.get(), [&] {
      auto* page = qobject_cast<PageType*>(window_->topPage());
      ASSERT_NE(page, nullptr);
      seen = true;
      script(*page);
      if (!page->isFinished()) page->finish(0);
    });
    window_->runCommand(command);
    EXPECT_TRUE(seen);
  }
};

// A Big5 lyrics file read as Arabic (1256), then as Big5 (950) once "Done"
// is pressed: the current track's lines read right at once, and the
// pane follows each new alignment.
TEST_F(SettingsPagesWindowTest, LyricsSettingReloadsTheCurrentLyricsAndAlignsThePanes) {
  const std::string lines[] = {"月光照在窗前", "春風吹過山谷"};
  const std::string song = writeTone(path("song.wav"), 20000);
  std::ofstream(path("song.lrc"), std::ios::binary)
      << "[00:00.00]" << encodeText(lines[0], "BIG5") << "\n[00:10.00]" << encodeText(lines[1], "BIG5") << "\n";
  setStored("ShowMode", kShowLyrics);
  setStored("LyricsEncode", 1256);
  ui::MainWindow& window = open({song});
  ASSERT_TRUE(waitForState(PLAY_PLAYING));
  window.runCommand(commands::kCmdStop);
  ASSERT_TRUE(waitForState(PLAY_STOPPED));
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const lyrics::LyricLine& line : window.lyrics().lines()) {
      if (line.text != " ") out.push_back(line.text);
    }
    return out;
  };
  ASSERT_TRUE(window.lyrics().loaded());
  ASSERT_NE(texts(), (std::vector<std::string>{lines[0], lines[1]})) << "Big5 read as Arabic";

  for (int32_t align : {0, 2}) {
    SCOPED_TRACE(align);
    onPage<dialogs::LyricsSettingPage>(commands::kCmdLyricsSetting, [&](dialogs::LyricsSettingPage& page) {
      page.encodingList()->clearSelection();
      page.encodingList()->item(2)->setSelected(true);  // Traditional Chinese
      page.alignmentList()->clearSelection();
      page.alignmentList()->item(align)->setSelected(true);
      page.done();
    });
    EXPECT_EQ(window.settings().lyricsEncode, 950);
    EXPECT_EQ(window.settings().lyricsAlign, align);
    EXPECT_EQ(texts(), (std::vector<std::string>{lines[0], lines[1]}));
    EXPECT_TRUE(waitFor([&] { return paneOnScreen() == stoppedPane(align); }));
    EXPECT_NE(stoppedPane(0), stoppedPane(2)) << "the alignments look alike";
  }
}

// "Done" on Preferences changes the window's settings, which are saved with
// the others at exit; "Cancel" changes none.
TEST_F(SettingsPagesWindowTest, PreferencesDoneIsSavedAndCancelIsNot) {
  setStored("ScrollTitle", 0);
  ui::MainWindow& window = open({});
  onPage<dialogs::PreferencesPage>(commands::kCmdPreferences, [](dialogs::PreferencesPage& page) {
    page.box("scrollTitle")->toggle();
    page.box("resume")->toggle();
    dialogs::Page::press(page.rightSoftKey());
  });
  EXPECT_EQ(window.settings().scrollTitle, 0);
  EXPECT_EQ(window.settings().resume, 0);
  onPage<dialogs::PreferencesPage>(commands::kCmdPreferences, [](dialogs::PreferencesPage& page) {
    page.box("scrollTitle")->toggle();
    page.done();
  });
  EXPECT_EQ(window.settings().scrollTitle, 1);
  closeWindow();
  EXPECT_EQ(savedDword("ScrollTitle"), 1u);
  EXPECT_EQ(savedDword("Resume"), 0u);
}

}  // namespace
}  // namespace cadenzo::test
