#include "ui/soft_key_menus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <string>

#include "command_recorder.h"
#include "commands/command_table.h"
#include "dialogs/phone_menu_view.h"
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
std::string describe(const dialogs::PhoneMenu* menu) {
  std::string out;
  for (int i = 0; i < menu->count(); ++i) {
    const dialogs::PhoneMenuItem& item = menu->item(i);
    if (item.separator) {
      out += "-;";
    } else if (item.submenu) {
      out += "[" + item.text.toStdString() + ": " + describe(item.submenu) + "];";
    } else {
      out += item.text.toStdString() + ";";
    }
  }
  return out;
}

class SoftKeyMenusTest : public ::testing::Test {
 protected:
  SoftKeyMenusTest()
      : view(1, QFont(), &window),
        menus(queries, {[this](int id) { chosen.push_back(id); }, [this] { ++opened; }}, &window) {
    view.setArea(QRect(0, 0, 176, 194));
  }

  // Opens and closes a menu as its soft key does.
  void openAndClose(dialogs::PhoneMenu* menu) {
    view.open(menu, true);
    view.close();
  }

  QWidget window;
  dialogs::PhoneMenuView view;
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
    const dialogs::PhoneMenuItem* entry = menus.item(item.id);
    ASSERT_NE(entry, nullptr) << item.text;
    EXPECT_EQ(entry->text, item.text);
    ASSERT_TRUE(entry->action) << item.text;
    entry->action();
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
          for (int i = 0; i < 3; ++i) EXPECT_EQ(menus.item(repeatItems[i])->checked, i == repeat) << at;
          for (int i = 0; i < 4; ++i) EXPECT_EQ(menus.item(showItems[i])->checked, i == showMode) << at;
          EXPECT_EQ(menus.item(commands::kCmdOneSentence)->checked, sentenceMode == 0) << at;
          EXPECT_EQ(menus.item(commands::kCmdMultiSentence)->checked, sentenceMode == 2) << at;
          EXPECT_EQ(menus.item(commands::kCmdShuffle)->checked, shuffle) << at;
        }
      }
    }
  }
  // Plain commands carry no check mark.
  EXPECT_FALSE(menus.item(commands::kCmdPlayPause)->checkable);
  EXPECT_FALSE(menus.item(commands::kCmdMarkAB)->checkable);
}

TEST_F(SoftKeyMenusTest, EveryMenuOpeningTellsTheWindow) {
  openAndClose(menus.playlistMenu());
  EXPECT_EQ(opened, 1);
  view.open(menus.mainMenu(), true);
  EXPECT_EQ(opened, 2);
  QTest::keyClick(&window, Qt::Key_7);  // the Repeat submenu
  ASSERT_EQ(view.levelCount(), 2);
  EXPECT_EQ(view.menuAt(1)->title(), "Repeat");
  QTest::keyClick(&window, Qt::Key_Left);
  QTest::keyClick(&window, Qt::Key_9);  // the Display submenu
  ASSERT_EQ(view.levelCount(), 2);
  EXPECT_EQ(view.menuAt(1)->title(), "Display");
  EXPECT_EQ(opened, 4) << "the Repeat and Display submenus";
  view.close();
}

TEST_F(SoftKeyMenusTest, ASubmenuReadsTheCheckMarksAsItOpens) {
  view.open(menus.mainMenu(), true);
  queries.repeat = 2;
  QTest::keyClick(&window, Qt::Key_7);
  EXPECT_TRUE(menus.item(commands::kCmdRepeatOne)->checked);
  EXPECT_FALSE(menus.item(commands::kCmdRepeatNone)->checked);
  // Down twice to "Repeat One", then Action sends it and closes every level.
  QTest::keyClick(&window, Qt::Key_Down);
  QTest::keyClick(&window, Qt::Key_Down);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<int>{commands::kCmdRepeatOne});
  EXPECT_FALSE(view.isOpen());
}

TEST(SoftKeyMenusWithHotKeys, AnOpenMenuUnregistersTheMapUntilTheNextKey) {
  QWidget window;
  auto* list = new QWidget(&window);
  test::CommandRecorder recorder;
  HotKeys hotKeys(&window, {[&](int id) { dispatchCommand(id, recorder); }, nullptr, nullptr});
  Queries queries;
  SoftKeyMenus menus(queries, {[&](int id) { dispatchCommand(id, recorder); }, [&] { hotKeys.unregisterForMenu(); }},
                     &window);
  dialogs::PhoneMenuView view(1, QFont(), &window);
  view.setArea(QRect(0, 0, 176, 194));
  hotKeys.registerKeyMap(settings::defaultKeyMap());

  view.open(menus.playlistMenu(), false);
  EXPECT_FALSE(hotKeys.isRegistered());
  EXPECT_TRUE(hotKeys.unregisteredForMenu());
  // Keys on the list move through the open menu: no hot key, and the list
  // never sees them.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(view.highlighted(0), 1);
  QTest::keyClick(list, Qt::Key_Return);  // "Add" (Return is also the Play/Pause key)
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(view.isOpen());
  EXPECT_FALSE(hotKeys.isRegistered());
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"openFiles(add)"});

  QTest::keyClick(list, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(hotKeys.isRegistered());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openFiles(add)", "playPause"}));
}

}  // namespace
}  // namespace cadenzo::ui
