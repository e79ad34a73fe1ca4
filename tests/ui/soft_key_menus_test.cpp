#include "ui/soft_key_menus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <string>

#include "command_recorder.h"
#include "commands/command_table.h"
#include "lyrics/lyrics_timeline.h"
#include "ui/command_dispatch.h"
#include "ui/hot_keys.h"

namespace cadenzo::ui {
namespace {

class StoppedPlayer : public lyrics::PlayerControl {
 public:
  int32_t state() override { return 0; }
  int32_t positionMs() override { return 0; }
  int32_t durationMs() override { return 0; }
  bool seekMs(int32_t) override { return false; }
};

// The window's answers: settings fields and a real lyrics timeline.
class Queries : public MenuQueries {
 public:
  Queries() : timeline(store, player, listener) {}
  int32_t repeatMode() const override { return repeat; }
  bool shuffleOn() const override { return shuffle; }
  bool lyricsItemChecked(int commandId) const override { return timeline.isChecked(commandId); }

  int32_t repeat = 0;
  bool shuffle = false;
  lyrics::LyricsStore store;
  StoppedPlayer player;
  lyrics::TimelineListener listener;
  lyrics::LyricsTimeline timeline;
};

// "text=id" for each item, "[title: ...]" for a submenu.
std::string describe(const QMenu* menu) {
  std::string out;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      out += "-;";
    } else if (action->menu()) {
      out += "[" + action->text().toStdString() + ": " + describe(action->menu()) + "];";
    } else {
      out += action->text().toStdString() + ";";
    }
  }
  return out;
}

class SoftKeyMenusTest : public ::testing::Test {
 protected:
  SoftKeyMenusTest() : menus(queries, {[this](int id) { chosen.push_back(id); }, [this] { ++opened; }}, &window) {}

  // Opens and closes a popup as the soft key does.
  void openAndClose(QMenu* menu) {
    menu->popup(QPoint(0, 0));
    menu->hide();
    QCoreApplication::processEvents();
  }

  QWidget window;
  Queries queries;
  std::vector<int> chosen;
  int opened = 0;
  SoftKeyMenus menus;
};

TEST_F(SoftKeyMenusTest, ItemsInOrderWithTheirTexts) {
  EXPECT_EQ(menus.playlistMenu()->title(), "Playlist");
  EXPECT_EQ(describe(menus.playlistMenu()), "Open File;Add;Up;Down;Delete;Delete All;Save PlayList...;");
  EXPECT_EQ(menus.mainMenu()->title(), "Menu");
  EXPECT_EQ(describe(menus.mainMenu()),
            "Play/Pause;Stop;Previous;Next;Rew;FF;[Repeat: Repeat None;Repeat All;Repeat One;];Shuffle;"
            "[Display: Playlist;Playlist and Lyrics;Lyrics;Lyrics and Comparison;-;One Sentence;Multi-Sentence;];"
            "Forward 0.5s;Backward 0.5s;Mark A-B;Mark Sentence;-;Mapping...;About...;Quit;");
}

TEST_F(SoftKeyMenusTest, EachItemSendsItsCommandAndEveryCommandRuns) {
  const struct {
    const char* text;
    int id;
  } items[] = {{"Open File", 40018},
               {"Add", 40002},
               {"Up", 40053},
               {"Down", 40052},
               {"Delete", 40051},
               {"Delete All", 40063},
               {"Save PlayList...", 40001},
               {"Play/Pause", 40027},
               {"Stop", 40036},
               {"Previous", 40037},
               {"Next", 40038},
               {"Rew", 40074},
               {"FF", 40075},
               {"Repeat None", 40054},
               {"Repeat All", 40055},
               {"Repeat One", 40056},
               {"Shuffle", 40017},
               {"Playlist", 40077},
               {"Playlist and Lyrics", 40101},
               {"Lyrics", 40078},
               {"Lyrics and Comparison", 40097},
               {"One Sentence", 40196},
               {"Multi-Sentence", 40197},
               {"Forward 0.5s", 40223},
               {"Backward 0.5s", 40222},
               {"Mark A-B", 40203},
               {"Mark Sentence", 40253},
               {"Mapping...", 40198},
               {"About...", 40003},
               {"Quit", 40004}};
  for (const auto& item : items) {
    chosen.clear();
    QAction* action = menus.action(item.id);
    ASSERT_NE(action, nullptr) << item.text;
    EXPECT_EQ(action->text(), item.text);
    action->trigger();
    EXPECT_EQ(chosen, std::vector<int>{item.id}) << item.text;
    test::CommandRecorder recorder;
    EXPECT_TRUE(dispatchCommand(item.id, recorder)) << item.text << ": an item that does nothing";
  }
}

TEST_F(SoftKeyMenusTest, CheckMarksFollowTheStateWhenThePopupOpens) {
  const int repeatItems[] = {commands::kCmdRepeatNone, commands::kCmdRepeatAll, commands::kCmdRepeatOne};
  const int showItems[] = {commands::kCmdShowPlaylist, commands::kCmdShowPlaylistAndLyrics, commands::kCmdShowLyrics,
                           commands::kCmdShowLyricsAndComparison};
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (int showMode = 0; showMode < 4; ++showMode) {
      for (int sentenceMode : {0, 2}) {
        for (bool shuffle : {false, true}) {
          queries.repeat = repeat;
          queries.shuffle = shuffle;
          queries.timeline.setDisplaySettings(showMode, sentenceMode);
          openAndClose(menus.mainMenu());
          const std::string at = "repeat " + std::to_string(repeat) + " show " + std::to_string(showMode) +
                                 " sentence " + std::to_string(sentenceMode) + " shuffle " + std::to_string(shuffle);
          for (int i = 0; i < 3; ++i) EXPECT_EQ(menus.action(repeatItems[i])->isChecked(), i == repeat) << at;
          for (int i = 0; i < 4; ++i) EXPECT_EQ(menus.action(showItems[i])->isChecked(), i == showMode) << at;
          EXPECT_EQ(menus.action(commands::kCmdOneSentence)->isChecked(), sentenceMode == 0) << at;
          EXPECT_EQ(menus.action(commands::kCmdMultiSentence)->isChecked(), sentenceMode == 2) << at;
          EXPECT_EQ(menus.action(commands::kCmdShuffle)->isChecked(), shuffle) << at;
        }
      }
    }
  }
  // Plain commands carry no check mark.
  EXPECT_FALSE(menus.action(commands::kCmdPlayPause)->isCheckable());
  EXPECT_FALSE(menus.action(commands::kCmdMarkAB)->isCheckable());
}

TEST_F(SoftKeyMenusTest, EveryPopupOpeningTellsTheWindow) {
  openAndClose(menus.playlistMenu());
  EXPECT_EQ(opened, 1);
  openAndClose(menus.mainMenu());
  EXPECT_EQ(opened, 2);
  for (QAction* action : menus.mainMenu()->actions()) {
    if (action->menu()) openAndClose(action->menu());
  }
  EXPECT_EQ(opened, 4) << "the Repeat and Display submenus";
}

TEST(SoftKeyMenusWithHotKeys, APopupUnregistersTheMapUntilTheNextKey) {
  QWidget window;
  auto* list = new QWidget(&window);
  test::CommandRecorder recorder;
  HotKeys hotKeys(&window, {[&](int id) { dispatchCommand(id, recorder); }, nullptr, nullptr});
  Queries queries;
  SoftKeyMenus menus(queries, {[&](int id) { dispatchCommand(id, recorder); }, [&] { hotKeys.unregisterForMenu(); }},
                     &window);
  hotKeys.registerKeyMap(settings::defaultKeyMap());

  menus.playlistMenu()->popup(QPoint(0, 0));
  EXPECT_FALSE(hotKeys.isRegistered());
  EXPECT_TRUE(hotKeys.unregisteredForMenu());
  // Action moves through the open menu: no hot key.
  QTest::keyClick(menus.playlistMenu(), Qt::Key_Down);
  EXPECT_FALSE(hotKeys.isRegistered());
  menus.playlistMenu()->hide();
  QCoreApplication::processEvents();

  QTest::keyClick(list, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(hotKeys.isRegistered());
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"playPause"});
}

}  // namespace
}  // namespace cadenzo::ui
