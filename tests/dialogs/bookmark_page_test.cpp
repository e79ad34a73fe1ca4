/*
 * Drives the Bookmark page with key presses and menu choices and checks the list, the slots and
 * the last folder it leaves behind. The page works directly on the slots and folder it is given,
 * so the tests read their own variables afterwards. BrowserHost stands in for the phone window:
 * when the page opens a file browser, the host queues a script that operates it. Saving is a
 * separate step, tested through a registry store in a fresh folder.
 */
#include "dialogs/bookmark_page.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "dialogs/file_browser.h"
#include "dialogs/phone_menu.h"
#include "platform/registry.h"
#include "settings/registry_keys.h"
#include "tests/support/test_home.h"

namespace cadenzo::dialogs {
namespace {

namespace fs = std::filesystem;

// Holds no playlist extensions; "m3u" and "pls" show up in the browser because the page adds them
// to its filter.
const std::vector<std::string> kAudio = {"rmp", "mp3", "ogg", "wav"};

QStringList column(const QTreeWidget& list, int index) {
  QStringList texts;
  for (int i = 0; i < list.topLevelItemCount(); ++i) texts << list.topLevelItem(i)->text(index);
  return texts;
}

// Gives -1 when no row is current.
int selectedRow(const QTreeWidget& list) { return list.indexOfTopLevelItem(list.currentItem()); }

// Looks the item up by its text, so the tests do not depend on the menu's order. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void chooseMenuItem(const Page& page, const QString& text) {
  PhoneMenu* menu = page.rightSoftKey().menu;
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < menu->count(); ++i) {
    if (menu->item(i).text == text) {
      EXPECT_TRUE(menu->choose(i)) << text.toStdString();
      return;
    }
  }
  ADD_FAILURE() << "no item " << text.toStdString();
}

// Shows pages as the phone window does and runs the script on the browser
// the Bookmark page opens; a script that leaves it open fails the test.
class BrowserHost : public PageHost {
 public:
  std::function<void(FileBrowser&)> script;
  int browsersShown = 0;

  void showPage(Page* page) override {
    page->resize(176, 181);
    page->show();
    auto* browser = qobject_cast<FileBrowser*>(page);
    if (browser == nullptr) return;
    ++browsersShown;
    // Queued rather than called, so the script runs from the event loop once showPage has
    // returned. Tying it to the page drops the call if the page is gone by then.
    QTimer::singleShot(0, page, [this, browser] {
      if (script) script(*browser);
      if (!browser->isFinished()) {
        ADD_FAILURE() << "the script left the browser open";
        // Ends the browser after recording the failure; otherwise the page that opened it would go
        // on waiting and the test would hang.
        browser->finish(0);
      }
    });
  }
  void hidePage(Page* page) override { page->hide(); }
};

class BookmarkPageTest : public ::testing::Test {
 protected:
  // Empty slots lie between full ones, so a slot that moves or gets renumbered by mistake shows
  // up.
  settings::BookmarkSlots stored{"/music/one.mp3",  "", "/music/three.ogg", "/music/lists/four.m3u", "", "", "",
                                 "/music/eight.wav"};
  std::string lastDir = "/music/";
  BrowserHost host;
};

TEST_F(BookmarkPageTest, EightNumberedRowsWithTheDisplayNamesAndTheFirstSelected) {
  BookmarkPage page(stored, lastDir, kAudio, &host);
  QTreeWidget& list = *page.list();
  EXPECT_EQ(page.title(), "Bookmark");
  EXPECT_EQ(list.headerItem()->text(0), "No.");
  EXPECT_EQ(list.headerItem()->text(1), "File");
  EXPECT_EQ(column(list, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
  // The display name leaves out folder and extension: "/music/lists/four.m3u" becomes "four".
  EXPECT_EQ(column(list, 1), (QStringList{"one", "", "three", "four", "", "", "", "eight"}));
  EXPECT_EQ(selectedRow(list), 0);
  EXPECT_EQ(page.leftSoftKey().text, "Done");
  EXPECT_EQ(page.rightSoftKey().text, "Menu");
}

// Back empties the selected slot only; the save then writes no value for it
// and every other slot under its own number.
TEST_F(BookmarkPageTest, BackEmptiesTheSlotAndTheSaveKeepsTheOthersNumbers) {
  BookmarkPage page(stored, lastDir, kAudio, &host);
  page.resize(176, 181);
  page.show();
  QTreeWidget& list = *page.list();
  // Two steps down from row 0 select row 2, the slot with "three.ogg".
  for (int i = 0; i < 2; ++i) QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Backspace);
  EXPECT_FALSE(page.isFinished()) << "Back stays on the page";
  EXPECT_EQ(stored[2], "");
  EXPECT_EQ(column(list, 1)[2], "");

  platform::RegistryStore store(test::freshFolder("bookmark-store") + "/registry");
  settings::saveBookmarks(store, stored);
  const std::vector<std::string> names = store.valueNames(settings::kBookmarkKey);
  // Value names count from zero, so row 4 is "BookMark3". Slot 2 is missing because it was just
  // emptied, and the full slots after it do not move up.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"BookMark0", "BookMark3", "BookMark7"}));
  EXPECT_EQ(store.string(settings::kBookmarkKey, "BookMark3"), "/music/lists/four.m3u");
  EXPECT_EQ(store.string(settings::kBookmarkKey, "BookMark7"), "/music/eight.wav");
}

TEST_F(BookmarkPageTest, UpAndDownSwapWithTheNeighbourAndTheSelectionFollows) {
  const struct {
    const char* name;
    int row;
    const char* item;
    int selectedAfter;
    settings::BookmarkSlots after;
  } cases[] = {
      {"row 1 up does nothing", 0, "Up", 0, {}},
      {"row 8 down does nothing", 7, "Down", 7, {}},
      {"row 3 up",
       2,
       "Up",
       1,
       {"/music/one.mp3", "/music/three.ogg", "", "/music/lists/four.m3u", "", "", "", "/music/eight.wav"}},
      {"row 4 down into an empty slot",
       3,
       "Down",
       4,
       {"/music/one.mp3", "", "/music/three.ogg", "", "/music/lists/four.m3u", "", "", "/music/eight.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings::BookmarkSlots working = stored;
    // An empty first slot in the table means "unchanged". This works because each case that does
    // change something keeps "/music/one.mp3" in front; a case that empties slot 0 would need
    // another mark.
    const settings::BookmarkSlots expected = c.after[0].empty() ? stored : c.after;
    BookmarkPage page(working, lastDir, kAudio, &host);
    page.list()->setCurrentItem(page.list()->topLevelItem(c.row));
    chooseMenuItem(page, c.item);
    EXPECT_EQ(working, expected);
    EXPECT_EQ(selectedRow(*page.list()), c.selectedAfter);
    QStringList names;
    for (const std::string& path : expected) names << QString::fromStdString(settings::bookmarkDisplayName(path));
    EXPECT_EQ(column(*page.list(), 1), names);
  }
}

// The browser lists every playable file and the playlists; the picked file
// fills the slot and the browser's folder becomes "LastDir".
TEST_F(BookmarkPageTest, ActionPicksAnyPlayableFileOrPlaylistInTheBrowser) {
  const std::string folder = test::freshFolder("bookmark-browse") + "/";
  fs::create_directories(folder + "sub");
  for (const char* name : {"sub/a.ogg", "sub/b.wav", "sub/c.mp3", "sub/d.m3u", "sub/e.pls", "sub/f.txt", "sub/g.osk"})
    std::ofstream(folder + name) << "data";
  lastDir = folder;
  QStringList listed;
  host.script = [&](FileBrowser& browser) {
    auto* files = browser.findChild<QTreeWidget*>("files");
    ASSERT_NE(files, nullptr);
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);  // into "sub"
    // Taken before the selection moves on, because the loop below uses the displayed order to
    // count the steps to "d.m3u". The sort for the comparison comes later, outside the script.
    listed = column(*files, 0);
    for (int i = 0; i < listed.indexOf("d.m3u"); ++i) QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);  // d.m3u
  };
  BookmarkPage page(stored, lastDir, kAudio, &host);
  page.list()->setCurrentItem(page.list()->topLevelItem(1));
  // The checks below depend on this call returning only after the browser has finished, with the
  // script run in between.
  QTest::keyClick(page.list(), Qt::Key_Return);
  EXPECT_EQ(host.browsersShown, 1);
  listed.sort();
  // "f.txt" and "g.osk" are filtered out, while the way up to the parent folder stays listed.
  EXPECT_EQ(listed, (QStringList{"..", "a.ogg", "b.wav", "c.mp3", "d.m3u", "e.pls"}));
  EXPECT_EQ(stored[1], folder + "sub/d.m3u");
  EXPECT_EQ(column(*page.list(), 1)[1], "d");
  EXPECT_EQ(lastDir, folder + "sub/");
  EXPECT_FALSE(page.isFinished());
}

// The extensions keep the order they are given in, and the two playlist types come last.
TEST(BookmarkBrowserFilter, EveryPlayableExtensionThenThePlaylists) {
  EXPECT_EQ(BookmarkPage::browserFilter({"mp3", "ogg", "flac"}),
            "Audio and playlist files (*.mp3;*.ogg;*.flac;*.m3u;*.pls)");
}

}  // namespace
}  // namespace cadenzo::dialogs
