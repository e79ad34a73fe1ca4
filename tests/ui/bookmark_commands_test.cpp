// The "BookMark" items on the player window: a bookmark replaces the playlist
// and opens its first entry without playing; one whose file is gone leaves
// the playlist alone and says why.
#include <QTimer>
#include <fstream>

#include "commands/command_table.h"
#include "dialogs/page.h"
#include "tests/ui/window_harness.h"

namespace cadenzo::test {
namespace {

class BookmarkCommandTest : public WindowTest {
 protected:
  // Three long tracks, the middle one playing.
  ui::MainWindow& playingThree() {
    const std::string music = freshFolder("music");
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) writeTone(music + "/" + name, 20000);
    ui::MainWindow& window = open({music});
    EXPECT_TRUE(window.playlist().playEntry(1));
    EXPECT_TRUE(waitForState(PLAY_PLAYING));
    return window;
  }
  std::vector<std::string> entryPaths() const {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < window_->playlist().getEntryCount(); ++i)
      paths.push_back(window_->playlist().getEntry(i)->path);
    return paths;
  }
};

TEST_F(BookmarkCommandTest, APlaylistOrAFileReplacesThePlaylistOpenedAndStopped) {
  const std::string other = freshFolder("other");
  const std::string x = writeTone(other + "/x.wav", 20000);
  const std::string y = writeTone(other + "/y.wav", 20000, 2);
  std::ofstream(other + "/list.m3u") << "y.wav\nx.wav\n";
  const struct {
    const char* name;
    int slot;
    std::string path;
    std::vector<std::string> entries;
  } cases[] = {
      {"playlist", 3, other + "/list.m3u", {y, x}},
      {"audio file", 7, x, {x}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MainWindow& window = playingThree();
    window.settings().bookmarks[static_cast<size_t>(c.slot)] = c.path;
    window.runCommand(commands::kCmdBookmarkFirst + c.slot);
    EXPECT_EQ(entryPaths(), c.entries);
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(window.playlist().lastOpenSucceeded()) << "the first entry is open";
    EXPECT_EQ(state(), PLAY_STOPPED);
    EXPECT_FALSE(window.viewState().failureShown);
    closeWindow();
  }
}

TEST_F(BookmarkCommandTest, AMissingFileLeavesThePlaylistAndSaysSoInTheTitleLine) {
  ui::MainWindow& window = playingThree();
  const std::vector<std::string> before = entryPaths();
  window.settings().bookmarks[2] = path("gone.mp3");
  window.settings().bookmarks[4] = path("gone.m3u");
  for (int slot : {2, 4}) {
    window.runCommand(commands::kCmdBookmarkFirst + slot);
    EXPECT_EQ(entryPaths(), before) << slot;
    EXPECT_EQ(current(), 1) << slot;
    EXPECT_EQ(state(), PLAY_PLAYING) << slot << ": what plays goes on";
    ASSERT_TRUE(window.viewState().failureShown) << slot;
    EXPECT_EQ(window.viewState().failureText, "gone: no such file") << slot;
  }
  // An empty slot does nothing at all.
  window.runCommand(commands::kCmdBookmarkFirst + 0);
  EXPECT_EQ(entryPaths(), before);
}

// "Manage..." opens the Bookmark page on the window's slots; what it changes
// is saved with the settings at exit, emptied slots leaving no value.
TEST_F(BookmarkCommandTest, ManageEditsTheSlotsThatTheExitSaves) {
  platform::RegistryStore::user().setString(settings::kBookmarkKey, "BookMark1", "/music/two.mp3");
  platform::RegistryStore::user().setString(settings::kBookmarkKey, "BookMark5", "/music/six.m3u");
  ui::MainWindow& window = open({});
  QString title;
  QTimer::singleShot(0, &window, [&] {
    dialogs::Page* page = window.topPage();
    ASSERT_NE(page, nullptr);
    title = page->title();
    QWidget* list = page->focusWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);  // empties slot 1
    dialogs::Page::press(page->leftSoftKey());
  });
  window.runCommand(commands::kCmdManageBookmarks);  // runs until the page is finished
  EXPECT_EQ(title, "Bookmark");
  EXPECT_FALSE(window.pageUp());
  EXPECT_EQ(window.settings().bookmarks[1], "");
  closeWindow();
  platform::RegistryStore saved(platform::RegistryStore::user().filePath());
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.valueNames(settings::kBookmarkKey), std::vector<std::string>{"BookMark5"});
  EXPECT_EQ(saved.string(settings::kBookmarkKey, "BookMark5"), "/music/six.m3u");
}

}  // namespace
}  // namespace cadenzo::test
