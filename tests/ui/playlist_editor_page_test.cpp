// The "Playlist" page: editing the playlist through its list and menu.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dialogs/phone_menu.h"
#include "playlist/playlist_model.h"
#include "settings/settings.h"
#include "tests/support/audio_files.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"
#include "ui/playlist_editor_page.h"
#include "ui/playlist_list_view.h"

namespace cadenzo::ui {
namespace {

using Rows = std::vector<int>;
using Texts = std::vector<std::string>;

// Opens a PlaylistEditorPage on a real model and engine, works it by keys, mouse and menu, and
// compares the shown rows with the model. Tests fill model_ with generated audio files first, then
// call openPage, since the page reads the playlist and follows its notifications. Most checks look
// at three things that must move together: row order, selection and the mark on the current entry.
class PlaylistEditorPageTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::freshFolder("editor"); }

  // Tones named name.wav, added in order; the first becomes current.
  void addTones(std::initializer_list<const char*> names) {
    // ASSERT in a helper returns from the helper only; the test itself runs on with fewer entries.
    for (const char* name : names) ASSERT_TRUE(model_.addFile(test::writeTone(folder_ + "/" + name + ".wav")));
  }
  // With an artist the file becomes a tagged MP3 titled after its stem, so c/banana.mp3 by Zed
  // shows as "Zed - banana". Without one it is a plain tone shown by its stem.
  void addFile(const std::string& relative, const char* artist = nullptr) {
    const std::string path = folder_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (artist != nullptr) {
      test::writeTaggedMp3(path, std::filesystem::path(path).stem().string(), artist);
    } else {
      test::writeTone(path);
    }
    ASSERT_TRUE(model_.addFile(path)) << path;
  }
  std::unique_ptr<PlaylistEditorPage> openPage() {
    auto page = std::make_unique<PlaylistEditorPage>(model_, PlaylistEditorPage::WindowActions{});
    // The page needs a size and must be shown, so that rows have rectangles the mouse tests can
    // aim at.
    page->resize(240, 320);
    page->show();
    return page;
  }
  static void selectRows(PlaylistListView& list, const Rows& rows, int focused) {
    list.clearSelection();
    // NoUpdate moves the focus without touching the selection, so the focused row need not be a
    // selected one.
    list.setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    for (int row : rows) list.item(row)->setSelected(true);
  }
  // The menu item with this text, in the menu or its "Sort" submenu.
  static void choose(dialogs::PhoneMenu& menu, const QString& text) {
    for (int i = 0; i < menu.count(); ++i) {
      // An item with a submenu is only searched through, never matched by its own text.
      if (menu.item(i).submenu != nullptr) {
        dialogs::PhoneMenu& sub = *menu.item(i).submenu;
        for (int j = 0; j < sub.count(); ++j) {
          if (sub.item(j).text == text) {
            ASSERT_TRUE(sub.choose(j));
            return;
          }
        }
      } else if (menu.item(i).text == text) {
        ASSERT_TRUE(menu.choose(i));
        return;
      }
    }
    FAIL() << "no item " << text.toStdString();
  }
  static void sendMouse(QWidget* target, QEvent::Type type, QPoint at) {
    // A release reports no button still held; every other type reports the left one down, so a
    // move counts as part of a drag.
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  std::string folder_;
  test::EngineHandle engine_ = test::createEngine();
  settings::Settings settings_;
  // Uses engine_ and settings_, so it must be declared after them: it is built last and destroyed
  // first.
  playlist::PlaylistModel model_{engine_.get(), settings_};
};

TEST_F(PlaylistEditorPageTest, ShowsEveryEntryWithTheCurrentOneMarkedAndSelected) {
  addTones({"a", "b", "c"});
  ASSERT_TRUE(model_.openEntry(1));
  auto page = openPage();
  EXPECT_EQ(page->list()->rowTexts(), (Texts{"a", "b", "c"}));
  EXPECT_EQ(page->markedRow(), 1);
  EXPECT_EQ(page->list()->selectedRows(), Rows{1});
  EXPECT_EQ(page->leftSoftKey().text, "Done");
  EXPECT_EQ(page->rightSoftKey().text, "Menu");
  EXPECT_EQ(page->rightSoftKey().menu, page->menu());
}

TEST_F(PlaylistEditorPageTest, UpAndDownMoveTheSelectedRowsAndKeepThemSelected) {
  addTones({"a", "b", "c", "d"});
  // The cases share one page and build on each other. From a b c d, moving b and c down lets d
  // step over both: a d b c. Moving d and c up from there gives d a c b. In the first two cases
  // one selected row is already at the edge, and then none of them moves.
  const struct {
    const char* what;
    const char* item;
    Rows selected;
    Texts order;
    Rows selectedAfter;
  } cases[] = {
      {"up with the first row among them does nothing", "Up", {0, 2}, {"a", "b", "c", "d"}, {0, 2}},
      {"down with the last row among them does nothing", "Down", {1, 3}, {"a", "b", "c", "d"}, {1, 3}},
      {"down moves each one step", "Down", {1, 2}, {"a", "d", "b", "c"}, {2, 3}},
      {"up moves each one step", "Up", {1, 3}, {"d", "a", "c", "b"}, {0, 2}},
  };
  auto page = openPage();
  for (const auto& c : cases) {
    selectRows(*page->list(), c.selected, c.selected.front());
    choose(*page->menu(), c.item);
    EXPECT_EQ(page->list()->rowTexts(), c.order) << c.what;
    EXPECT_EQ(page->list()->selectedRows(), c.selectedAfter) << c.what;
    // The model moved with the rows.
    EXPECT_EQ(model_.getDisplayTitle(0), c.order.front()) << c.what;
  }
  // The current entry (a) keeps its mark wherever it went.
  EXPECT_EQ(page->markedRow(), 1);
}

TEST_F(PlaylistEditorPageTest, DeleteRemovesAllSelectedRowsAndSelectsTheFocusedOne) {
  addTones({"a", "b", "c", "d", "e"});
  auto page = openPage();
  PlaylistListView& list = *page->list();
  // Two rows that don't touch: removing row 1 shifts d from 3 to 2, so the deletion must allow for
  // moving indexes.
  selectRows(list, {1, 3}, 3);
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.rowTexts(), (Texts{"a", "c", "e"}));
  EXPECT_EQ(model_.getEntryCount(), 3);
  ASSERT_GE(list.currentRow(), 0);
  // Whichever row takes the focus, it must be the only one selected.
  EXPECT_EQ(list.selectedRows(), Rows{list.currentRow()});
  // The menu's Delete does the same.
  selectRows(list, {0}, 0);
  choose(*page->menu(), "Delete");
  EXPECT_EQ(list.rowTexts(), (Texts{"c", "e"}));
  EXPECT_EQ(list.selectedRows(), Rows{list.currentRow()});
}

TEST_F(PlaylistEditorPageTest, EachSortKeyOrdersThePlaylist) {
  // Files are b/Apple, a/cherry, c/banana and a/date. By name, banana sorts on its file name, not
  // on the shown "Zed - banana", and so comes before cherry. By path the folder counts first,
  // which puts a/cherry ahead of b/Apple. Reverse turns round the order of adding.
  const struct {
    const char* item;
    Texts order;
  } cases[] = {
      // The file name after the folder, letter case aside.
      {"By File Name", {"Apple", "Zed - banana", "cherry", "Abe - date"}},
      {"By File Path", {"cherry", "Abe - date", "Apple", "Zed - banana"}},
      // Entries without an artist first (their order among themselves is free).
      {"By Artist", {"?", "?", "Abe - date", "Zed - banana"}},
      {"Reverse", {"Abe - date", "Zed - banana", "cherry", "Apple"}},
  };
  for (const auto& c : cases) {
    // Refilling for each case gives the same starting order and makes Apple, added first, current
    // again.
    model_.clearPlaylist();
    addFile("b/Apple.wav");
    addFile("a/cherry.wav");
    addFile("c/banana.mp3", "Zed");
    addFile("a/date.mp3", "Abe");
    auto page = openPage();
    choose(*page->menu(), c.item);
    Texts shown = page->list()->rowTexts();
    // The two entries without an artist are compared as a set, then overwritten with "?" so that
    // the whole list can be compared at once.
    if (c.order.front() == "?") {
      EXPECT_EQ((std::set<std::string>{shown[0], shown[1]}), (std::set<std::string>{"Apple", "cherry"})) << c.item;
      shown[0] = shown[1] = "?";
    }
    EXPECT_EQ(shown, c.order) << c.item;
    // The current entry (Apple) is still current, marked and selected.
    const int apple = static_cast<int>(std::find(shown.begin(), shown.end(), "Apple") - shown.begin());
    // In the artist case Apple's text has become "?", so the search ends at 4 and these checks are
    // skipped.
    if (apple < 4) {
      EXPECT_EQ(model_.getCurrentIndex(), apple) << c.item;
      EXPECT_EQ(page->markedRow(), apple) << c.item;
      EXPECT_EQ(page->list()->selectedRows(), Rows{apple}) << c.item;
    }
  }
}

TEST_F(PlaylistEditorPageTest, ActionOrDoubleClickPlaysTheFirstSelectedRowAndCloses) {
  // In the first case rows 2 and 3 are selected with the focus on 3, and 2 must play: the first
  // selected row counts, not the focused one. In the second, the first press moves the selection
  // from row 3 to row 1 before the double click arrives.
  const struct {
    const char* what;
    bool doubleClick;
    Rows selected;  // before; a double click selects its row (1)
    int played;
  } cases[] = {{"Action", false, {2, 3}, 2}, {"double click", true, {3}, 1}};
  addTones({"a", "b", "c", "d"});
  for (const auto& c : cases) {
    // Stops what the previous case started, so the state checked at the end comes from this one.
    mapStop(engine_.get());
    auto page = openPage();
    PlaylistListView& list = *page->list();
    selectRows(list, c.selected, c.selected.back());
    if (c.doubleClick) {
      // visualItemRect gives viewport coordinates, which is why the clicks go to the viewport and
      // not the list.
      const QPoint row = list.visualItemRect(list.item(1)).center();
      // As a real double click arrives: press, release, double click, release.
      QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
      QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
      QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
      QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    } else {
      QTest::keyClick(&list, Qt::Key_Return);
    }
    EXPECT_TRUE(page->isFinished()) << c.what;
    EXPECT_EQ(model_.getCurrentIndex(), c.played) << c.what;
    EXPECT_NE(mapGetState(engine_.get()), PLAY_STOPPED) << c.what;
  }
}

TEST_F(PlaylistEditorPageTest, KeysCloseAndSelectAll) {
  addTones({"a", "b", "c"});
  auto page = openPage();
  QTest::keyClick(page->list(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(page->list()->selectedRows(), (Rows{0, 1, 2}));
  EXPECT_FALSE(page->isFinished());
  QTest::keyClick(page->list(), Qt::Key_Escape);
  EXPECT_TRUE(page->isFinished());
  EXPECT_EQ(model_.getEntryCount(), 3);
  // Neither adding entries nor closing with Escape starts playback.
  EXPECT_EQ(mapGetState(engine_.get()), PLAY_STOPPED);
}

TEST_F(PlaylistEditorPageTest, DraggingARowMovesItToTheRowUnderThePointer) {
  addTones({"a", "b", "c", "d", "e", "f"});
  auto page = openPage();
  PlaylistListView& list = *page->list();
  QWidget* viewport = list.viewport();
  // Looks the row up at each call, so it gives the row's place on screen whatever entry is in it.
  const auto centre = [&](int row) { return list.visualItemRect(list.item(row)).center(); };
  sendMouse(viewport, QEvent::MouseButtonPress, centre(1));
  // The press alone already selects the row, before any move.
  ASSERT_EQ(list.selectedRows(), Rows{1});
  sendMouse(viewport, QEvent::MouseMove, centre(4));
  sendMouse(viewport, QEvent::MouseButtonRelease, centre(4));
  // One move across three rows is enough: b goes from 1 to 4, and c, d and e each move up one.
  EXPECT_EQ(list.rowTexts(), (Texts{"a", "c", "d", "e", "b", "f"}));
  EXPECT_EQ(list.selectedRows(), Rows{4});
  EXPECT_EQ(model_.getDisplayTitle(4), "b");
  // Released, the pointer moves nothing.
  sendMouse(viewport, QEvent::MouseMove, centre(0));
  EXPECT_EQ(list.rowTexts(), (Texts{"a", "c", "d", "e", "b", "f"}));
}

TEST_F(PlaylistEditorPageTest, FollowsPlaylistChangesWhileOpen) {
  addTones({"a"});
  auto page = openPage();
  // This add comes while the page is up, so the new row can only reach it through the model's
  // notifications.
  addTones({"b"});
  ASSERT_TRUE(model_.openEntry(1));
  EXPECT_EQ(page->list()->rowTexts(), (Texts{"a", "b"}));
  EXPECT_EQ(page->markedRow(), 1);
  // The page is destroyed before the next add, which would reach a dead object if the model still
  // called it.
  page.reset();
  // Closed, it hears nothing more.
  addTones({"c"});
  EXPECT_EQ(model_.getEntryCount(), 3);
}

}  // namespace
}  // namespace cadenzo::ui
