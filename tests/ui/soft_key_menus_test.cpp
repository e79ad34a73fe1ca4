/*
 * Builds the Playlist and Menu soft-key menus over a small set of fake answers, then opens them
 * and reads back their texts, marks and sent commands. SoftKeyMenus pulls its state from Queries
 * when a menu opens, so a test changes the fields first and opens second. A chosen item reports
 * its command id through one callback, and an opening menu calls another. The later tests put the
 * same menus into a real PhoneWindow at two zooms, and next to HotKeys, whose key map has to be
 * off while a menu is open.
 */
#include "ui/soft_key_menus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <string>

#include "command_recorder.h"
#include "commands/command_table.h"
#include "dialogs/phone_menu_view.h"
#include "lyrics/lyrics_timeline.h"
#include "ui/command_dispatch.h"
#include "ui/hot_keys.h"
#include "ui/phone_window.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {
namespace {

// The timeline in Queries needs a player to be constructed. This one stands still at 0 and refuses
// every seek, so the marks depend on the display settings and not on playback.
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
  // Members are initialised in the order they are declared, so store, player and listener have to
  // stay above timeline, whose constructor receives them.
  Queries() : timeline(store, player, listener) {}
  int32_t repeatMode() const override { return repeat; }
  bool shuffleOn() const override { return shuffle; }
  bool lyricsItemChecked(int commandId) const override { return timeline.isChecked(commandId); }
  const settings::BookmarkSlots& bookmarks() const override { return bookmarkSlots; }

  // Tests write these fields directly. Nothing is signalled on a change, so the menus see a new
  // value when they ask for it next, at an opening.
  int32_t repeat = 0;
  bool shuffle = false;
  settings::BookmarkSlots bookmarkSlots;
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
      // A submenu is written inside its parent by recursion, so one string pins the whole tree:
      // BookMark with its one item becomes "[BookMark: Manage...;];".
      out += "[" + item.text.toStdString() + ": " + describe(item.submenu) + "];";
    } else {
      out += item.text.toStdString() + ";";
    }
  }
  return out;
}

// The window is declared first because view and menus receive its address, and it is destroyed
// after them. The vector and the counter used by the callbacks also stand before menus, which
// holds those callbacks.
class SoftKeyMenusTest : public ::testing::Test {
 protected:
  SoftKeyMenusTest()
      : view(1, QFont(), &window),
        menus(queries, {[this](int id) { chosen.push_back(id); }, [this] { ++opened; }}, &window) {
    view.setArea(QRect(0, 0, 176, 194));
  }

  // Opens and closes a menu as its soft key does.
  void openAndClose(dialogs::PhoneMenu* menu) {
    // The opening refreshes the marks. Closing leaves them as they are, so a test can read them
    // from the items afterwards.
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
  EXPECT_EQ(describe(menus.playlistMenu()),
            "Open File;Add;Up;Down;Delete;Delete All;Modify Playlist...;Save PlayList...;");
  EXPECT_EQ(menus.mainMenu()->title(), "Menu");
  EXPECT_EQ(
      describe(menus.mainMenu()),
      "Play/Pause;Stop;Previous;Next;Rew;FF;[Repeat: Repeat None;Repeat All;Repeat One;];Shuffle;"
      "[Display: Playlist;Playlist and Lyrics;Lyrics;Lyrics and Comparison;-;One Sentence;Multi-Sentence;];"
      "[Effects: Volume...;Equalizer...;Bass...;Reverb...;Surround...;];[BookMark: Manage...;];Forward 0.5s;"
      "Backward 0.5s;Mark A-B;Mark Sentence;-;Preferences...;Lyrics Setting...;Mapping...;Skin...;About...;Quit;");
}

TEST_F(SoftKeyMenusTest, EachItemSendsItsCommandAndEveryCommandRuns) {
  // The ids are written as plain numbers, not as the constants of the command table, so a changed
  // constant shows up here instead of changing both sides at once.
  const struct {
    const char* text;
    int id;
  } items[] = {{"Open File", 40018},
               {"Add", 40002},
               {"Up", 40053},
               {"Down", 40052},
               {"Delete", 40051},
               {"Delete All", 40063},
               {"Modify Playlist...", 40015},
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
               {"Volume...", 40147},
               {"Equalizer...", 40171},
               {"Bass...", 40138},
               {"Reverb...", 40146},
               {"Surround...", 40148},
               {"Forward 0.5s", 40223},
               {"Backward 0.5s", 40222},
               {"Mark A-B", 40203},
               {"Mark Sentence", 40253},
               {"Mapping...", 40198},
               {"Skin...", 40224},
               {"About...", 40003},
               {"Quit", 40004}};
  for (const auto& item : items) {
    chosen.clear();
    // The lookup goes by command id and reaches into the submenus, so "Repeat One" is found in the
    // same way as "Stop".
    const dialogs::PhoneMenuItem* entry = menus.item(item.id);
    ASSERT_NE(entry, nullptr) << item.text;
    EXPECT_EQ(entry->text, item.text);
    // Calling an empty std::function throws, so the test stops here with the item's name instead.
    ASSERT_TRUE(entry->action) << item.text;
    entry->action();
    EXPECT_EQ(chosen, std::vector<int>{item.id}) << item.text;
    // The action itself only reports the id. Sending that id to a separate recorder shows that the
    // dispatcher knows it, so a menu entry cannot lead nowhere.
    test::CommandRecorder recorder;
    EXPECT_TRUE(dispatchCommand(item.id, recorder)) << item.text << ": an item that does nothing";
  }
}

// The loops run 3 × 4 × 2 × 2 = 48 states on the same menu objects, so a mark left over from the
// state before would be caught as well.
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
          // Opening the main menu alone is enough to bring the marks inside its closed submenus up
          // to date too.
          openAndClose(menus.mainMenu());
          const std::string at = "repeat " + std::to_string(repeat) + " show " + std::to_string(showMode) +
                                 " sentence " + std::to_string(sentenceMode) + " shuffle " + std::to_string(shuffle);
          // The position in the array is the value of the setting: with repeat 1, Repeat All is
          // marked and the other two are not. This makes each group exclusive.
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

// The submenu is made from the slots each time it opens: a filled slot's
// item sends 20000 + slot.
TEST_F(SoftKeyMenusTest, BookmarkMenuListsTheFilledSlotsAsItOpens) {
  // The reference stays valid while the content is rebuilt: the same menu object is described
  // again after each change of the slots.
  dialogs::PhoneMenu& bookmarks = *menus.bookmarkMenu();
  EXPECT_EQ(describe(&bookmarks), "Manage...;") << "no slot filled: no separator";
  // The item text is the file name up to its first dot, without the folder: "first.song.mp3"
  // becomes "first", and "eighth", which has no dot, stays whole.
  queries.bookmarkSlots[0] = "/music/first.song.mp3";
  queries.bookmarkSlots[3] = "/music/lists/fourth.m3u";
  queries.bookmarkSlots[7] = "/eighth";
  // Stands in for a real opening, so the list can be checked without a view.
  bookmarks.notifyOpening();
  ASSERT_EQ(describe(&bookmarks), "first;fourth;eighth;-;Manage...;");
  std::vector<int> sent;
  // Positions in the menu, not slot numbers: 0 to 2 are the bookmarks, 3 is the separator, 4 is
  // "Manage...". Position 1 must send 20003, since it shows slot 3.
  for (int i : {0, 1, 2, 4}) {
    chosen.clear();
    EXPECT_TRUE(bookmarks.choose(i)) << i;
    sent.insert(sent.end(), chosen.begin(), chosen.end());
  }
  EXPECT_EQ(sent, (std::vector<int>{20000, 20003, 20007, commands::kCmdManageBookmarks}));
  EXPECT_EQ(menus.item(20003)->text, "fourth");

  // All slots are emptied before one is filled, so the old items must vanish and the lookup by id
  // must forget them too.
  queries.bookmarkSlots = {};
  queries.bookmarkSlots[5] = "/b.wav";
  bookmarks.notifyOpening();
  EXPECT_EQ(describe(&bookmarks), "b;-;Manage...;");
  EXPECT_EQ(menus.item(20000), nullptr) << "an emptied slot leaves no item behind";
  chosen.clear();
  EXPECT_TRUE(bookmarks.choose(0));
  // The one bookmark stands first in the menu but still sends the id of slot 5.
  EXPECT_EQ(chosen, std::vector<int>{20005});
}

TEST_F(SoftKeyMenusTest, EveryMenuOpeningTellsTheWindow) {
  openAndClose(menus.playlistMenu());
  EXPECT_EQ(opened, 1);
  view.open(menus.mainMenu(), true);
  EXPECT_EQ(opened, 2);
  // A digit picks the item at that place, counted from 1: Repeat is the seventh entry of Menu and
  // Display the ninth.
  QTest::keyClick(&window, Qt::Key_7);  // the Repeat submenu
  ASSERT_EQ(view.levelCount(), 2);
  EXPECT_EQ(view.menuAt(1)->title(), "Repeat");
  // Left goes back one level and keeps the main menu open, so the next digit counts in the main
  // menu again. Going back is not an opening: the counter rises to 4 and no further.
  QTest::keyClick(&window, Qt::Key_Left);
  QTest::keyClick(&window, Qt::Key_9);  // the Display submenu
  ASSERT_EQ(view.levelCount(), 2);
  EXPECT_EQ(view.menuAt(1)->title(), "Display");
  EXPECT_EQ(opened, 4) << "the Repeat and Display submenus";
  view.close();
}

TEST_F(SoftKeyMenusTest, ASubmenuReadsTheCheckMarksAsItOpens) {
  view.open(menus.mainMenu(), true);
  // Changed after the main menu has opened, so the marks read there are out of date. They come out
  // right because the submenu asks again at its own opening.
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

// The two menus in the phone window as a user meets them, at zoom 1 and 3.
class SoftKeyMenusInThePhone : public ::testing::TestWithParam<int> {
 protected:
  // Both callbacks are left empty, so the menus have to open without anyone listening. The pairs
  // passed to the window are the left soft key, then the right.
  SoftKeyMenusInThePhone() : window(QSize(176, 220), GetParam()), menus(queries, {}, &window) {
    window.setMainSoftKeys({kPlaylistSoftKeyText, menus.playlistMenu(), {}}, {kMenuSoftKeyText, menus.mainMenu(), {}});
  }
  dialogs::PhoneMenuView& view() { return *window.menuView(); }

  // Walks the top level with Down through every item (and round to the
  // first again): each one, when highlighted, is shown inside the window above
  // the bar with its text whole at zoom 1.
  void expectTopLevelFits(const std::string& where) {
    // The deepest open level is the one examined, so the same helper serves a top menu and a
    // submenu opened from it.
    const int level = view().levelCount() - 1;
    const QRect aboveBar(0, 0, 176, 220 - kSoftKeyBarHeight);
    EXPECT_TRUE(aboveBar.contains(view().levelRect(level))) << where;
    const dialogs::PhoneMenu& menu = *view().menuAt(level);
    const QFontMetricsF metrics(view().itemFont());
    for (int step = 0; step < menu.count(); ++step) {
      // The highlight is read before each Down, so an item is measured after the view has scrolled
      // it into sight.
      const int lit = view().highlighted(level);
      const QString text = menu.item(lit).text;
      const QRect item = view().itemRect(level, lit);
      const QRect textArea = view().textRect(level, lit);
      EXPECT_TRUE(view().levelRect(level).contains(item)) << where << ": " << text.toStdString();
      EXPECT_LE(metrics.horizontalAdvance(text), textArea.width()) << where << ": " << text.toStdString() << " is cut";
      EXPECT_LE(metrics.height(), textArea.height()) << where << ": " << text.toStdString();
      QTest::keyClick(&window, Qt::Key_Down);
      // A highlight that did not move forward has come round to the start. This also ends the walk
      // in a menu of one item, where Down leaves it at 0; the count in the loop header bounds the
      // walk in any case.
      if (view().highlighted(level) <= lit) break;  // wrapped round
    }
  }

  PhoneWindow window;
  Queries queries;
  SoftKeyMenus menus;
};

TEST_P(SoftKeyMenusInThePhone, EveryMenuAndSubmenuFitsAboveTheBarWithItsTextsWhole) {
  // F1 is the left soft key and F2 the right one. Both go to the window, which passes them to its
  // menu view.
  QTest::keyClick(&window, Qt::Key_F1);
  ASSERT_EQ(view().rootMenu(), menus.playlistMenu());
  EXPECT_EQ(view().levelRect(0).left(), 0) << "the left soft key's menu is on the left";
  expectTopLevelFits("Playlist");
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_FALSE(view().isOpen()) << "the soft key that opened the menu closes it";

  QTest::keyClick(&window, Qt::Key_F2);
  ASSERT_EQ(view().rootMenu(), menus.mainMenu());
  // QRect::right() is left + width - 1, so the last column of a window 176 wide is 175.
  EXPECT_EQ(view().levelRect(0).right(), 175) << "the right soft key's menu is on the right";
  EXPECT_TRUE(view().moreBelow(0)) << "the 19 items of Menu scroll above the bar";
  expectTopLevelFits("Menu");
  const dialogs::PhoneMenu& main = *menus.mainMenu();
  int submenus = 0;
  for (int i = 0; i < main.count(); ++i) {
    // Separators and plain items have no submenu and are passed over. For the others the highlight
    // is moved down to the item first, since Right opens the submenu of the highlighted item.
    if (main.item(i).submenu == nullptr) continue;
    ++submenus;
    while (view().highlighted(0) != i) QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Right);
    ASSERT_EQ(view().levelCount(), 2);
    expectTopLevelFits(main.item(i).text.toStdString());
    QTest::keyClick(&window, Qt::Key_Left);
  }
  EXPECT_EQ(submenus, 4);
  // Menu is still open at this point. The other soft key replaces it in one press, where its own
  // key would have closed it.
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_EQ(view().rootMenu(), menus.playlistMenu()) << "the other soft key opens its own menu";
}

TEST_P(SoftKeyMenusInThePhone, ClicksOnTheBarOpenAndCloseAndTheMenuIsOpaque) {
  const int zoom = GetParam();
  // The main view is filled with one loud colour that the menus do not use, so a pixel of it
  // inside a menu means that the menu lets the view show through.
  const QColor behind(255, 0, 255);
  window.mainView()->setPaintFunction([&](QPainter& painter, const QRect& dirty) { painter.fillRect(dirty, behind); });
  // Positions are given in phone pixels and scaled for the real window: (170, 210) is (510, 630)
  // at zoom 3, on the right half of the bar.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(170, 210) * zoom);
  ASSERT_TRUE(view().isOpen());
  QTest::keyClick(&window, Qt::Key_9);  // Display
  ASSERT_EQ(view().levelCount(), 2);
  // In RGB32 pixel() returns full alpha, as rgb() does, so the two values can be compared
  // directly.
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int level = 0; level < 2; ++level) {
    const QRect logical = view().levelRect(level);
    int seen = 0;
    // QRect::bottom() is the last row inside, so 1 is added before scaling. At zoom 3 a bottom of
    // 99 gives 300 as the end, and the third screen row of that last line is still checked.
    for (int y = logical.top() * zoom; y < (logical.bottom() + 1) * zoom; ++y) {
      for (int x = logical.left() * zoom; x < (logical.right() + 1) * zoom; ++x) {
        if (shot.pixel(x, y) == behind.rgb()) ++seen;
      }
    }
    EXPECT_EQ(seen, 0) << "the main view shows through level " << level;
  }
  // The counterpart to the loop: it shows that the view was really painted in this colour, without
  // which a count of zero would prove nothing.
  EXPECT_EQ(shot.pixel(2 * zoom, 100 * zoom), behind.rgb()) << "the main view beside the menus";
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(170, 210) * zoom);
  EXPECT_FALSE(view().isOpen());
}

// Each TEST_P above runs once per value. The menu rectangles stay in phone pixels at either zoom,
// so the expected numbers need no scaling.
INSTANTIATE_TEST_SUITE_P(Zoom, SoftKeyMenusInThePhone, ::testing::Values(1, 3));

TEST(SoftKeyMenusWithHotKeys, AnOpenMenuUnregistersTheMapUntilTheNextKey) {
  QWidget window;
  // The window owns this child and deletes it. Keys are sent to it to show what happens when the
  // focus is on a widget below the window.
  auto* list = new QWidget(&window);
  test::CommandRecorder recorder;
  HotKeys hotKeys(&window, {[&](int id) { dispatchCommand(id, recorder); }, nullptr, nullptr});
  Queries queries;
  // The second callback is what links the two: any menu that opens takes the hot keys away.
  // hotKeys therefore has to exist before menus does.
  SoftKeyMenus menus(queries, {[&](int id) { dispatchCommand(id, recorder); }, [&] { hotKeys.unregisterForMenu(); }},
                     &window);
  dialogs::PhoneMenuView view(1, QFont(), &window);
  view.setArea(QRect(0, 0, 176, 194));
  hotKeys.registerKeyMap(settings::defaultKeyMap());

  view.open(menus.playlistMenu(), false);
  EXPECT_FALSE(hotKeys.isRegistered());
  // The separate flag tells this state from a map that was never registered, and so lets the next
  // key bring the map back.
  EXPECT_TRUE(hotKeys.unregisteredForMenu());
  // Keys on the list move through the open menu: no hot key, and the list
  // never sees them.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(view.highlighted(0), 1);
  QTest::keyClick(list, Qt::Key_Return);  // "Add" (Return is also the Play/Pause key)
  // Pending events are handled before the check, so a registration that came back by itself after
  // the menu closed would be seen. Closing alone must not restore the map.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(view.isOpen());
  EXPECT_FALSE(hotKeys.isRegistered());
  // One call, not two: the Return that chose "Add" was used up by the menu and did not start
  // playback as well.
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"openFiles(add)"});

  // The first key after the menu both restores the map and acts as a hot key, so the user does not
  // have to press it twice. Its effect is read after the pending events have run.
  QTest::keyClick(list, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(hotKeys.isRegistered());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openFiles(add)", "playPause"}));
}

}  // namespace
}  // namespace cadenzo::ui
