/*
 * Drives the file browser page through key presses and soft keys, then checks what the Browse
 * calls return and which folder they leave in lastDir. Tests of a whole visit give the Browse call
 * a ScriptedHost. The call runs the page's event loop, the host's timer runs the script inside it,
 * and the result comes back once the script has finished the page. Tests of looks and start
 * folders build a FileBrowser directly and read its widgets or model without a host. Widgets are
 * found by object name, so those names are part of what the tests rely on.
 */
#include "dialogs/file_browser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "dialogs/phone_menu.h"
#include "tests/support/test_home.h"
#include "tests/support/text_fit.h"

namespace cadenzo::dialogs {
namespace {

namespace fs = std::filesystem;

// Builds a fresh folder tree and returns its path with a trailing slash, so tests can append names
// directly. An entry ending in a slash becomes an empty folder, and another becomes a small file
// whose parent folders are made first. Entries must not be empty, because back() is called on
// them.
std::string makeFolder(const std::vector<std::string>& entries) {
  const std::string folder = test::freshFolder("browser-page") + "/";
  for (const std::string& entry : entries) {
    // For "sub/song.mp3" the parent is "sub", and for "sub/" it is "sub" as well, so this one call
    // makes the folder in both cases.
    fs::create_directories(fs::path(folder + entry).parent_path());
    if (entry.back() != '/') std::ofstream(folder + entry) << "data";
  }
  return folder;
}

// Shows the page as the phone window would and runs the script once the page's
// event loop is up; a script that leaves the page open fails the test rather
// than hanging it.
class ScriptedHost : public PageHost {
 public:
  // The script usually captures the test's locals by reference, so the host has to be used while
  // those are alive, as it is within one Browse call.
  explicit ScriptedHost(std::function<void(FileBrowser&)> script) : script_(std::move(script)) {}
  void showPage(Page* page) override {
    page->resize(176, 181);
    page->show();
    // A zero timer fires when the event loop next runs, so the script starts after showPage has
    // returned. With the page as context object, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, page, [this, page] {
      // The cast is unchecked, so this host may be given to FileBrowser calls only.
      script_(*static_cast<FileBrowser*>(page));
      // An ASSERT that fails in a script leaves just the lambda, so control still arrives here and
      // the page is closed with 0, which lets the Browse call return.
      if (!page->isFinished()) {
        ADD_FAILURE() << "the script left the page open";
        page->finish(0);
      }
    });
  }
  void hidePage(Page* page) override { page->hide(); }

 private:
  std::function<void(FileBrowser&)> script_;
};

// Looks the list up anew on each call. Callers use the result unchecked, so the page must have a
// tree named "files".
QTreeWidget* list(FileBrowser& page) { return page.findChild<QTreeWidget*>("files"); }

// Gives the first column from top to bottom, which lets a test compare content and order in one
// step.
QStringList rowNames(FileBrowser& page) {
  QStringList names;
  for (int i = 0; i < list(page)->topLevelItemCount(); ++i) names << list(page)->topLevelItem(i)->text(0);
  return names;
}

// Chooses the soft-key menu's item as a key or click in the open menu does.
void chooseMenuItem(const Page& page, const QString& text) {
  PhoneMenu* menu = page.rightSoftKey().menu;
  for (int i = 0; i < menu->count(); ++i) {
    if (menu->item(i).text == text) {
      EXPECT_TRUE(menu->choose(i)) << text.toStdString();
      // Stops at the first match, since choosing an item may finish the page or change what it
      // shows.
      return;
    }
  }
  ADD_FAILURE() << "no item " << text.toStdString();
}

TEST(FileBrowserPage, OpenOneFileByKeys) {
  const std::string folder = makeFolder({"sub/song.mp3", "top.mp3"});
  // lastDir goes in as the start folder and comes out as the folder the page was left in, so it
  // has to be a variable that outlives the call.
  std::string lastDir = folder;
  ScriptedHost host([&](FileBrowser& page) {
    QTreeWidget* files = list(page);
    // This is an ASSERT because the key presses below count rows: with another order they would
    // act on the wrong entry.
    ASSERT_EQ(rowNames(page), (QStringList{"..", "sub", "top.mp3"}));
    EXPECT_EQ(files->currentIndex().row(), 0);
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);  // into "sub"
    ASSERT_EQ(rowNames(page), (QStringList{"..", "song.mp3"}));
    EXPECT_EQ(files->currentIndex().row(), 0) << "a refilled list selects row 0";
    Page::press(page.leftSoftKey());  // Done on the parent row does nothing
    EXPECT_FALSE(page.isFinished());
    QTest::keyClick(files, Qt::Key_Down);
    // The keypad's Enter must work like Return. With several files not allowed, it picks song.mp3
    // and ends the page without Done.
    QTest::keyClick(files, Qt::Key_Enter);
  });
  // The pattern is in capitals while the files end in .mp3, so this also checks that matching
  // ignores case.
  const auto chosen = FileBrowser::BrowseOpen(&host, "MP3 Files (*.MP3)", lastDir, false);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, std::vector<std::string>{folder + "sub/song.mp3"});
  EXPECT_EQ(lastDir, folder + "sub/");
}

TEST(FileBrowserPage, TickSeveralFilesByKeysAndCancelKeepsTheFolder) {
  const std::string folder = makeFolder({"a.mp3", "b.mp3", "c.mp3", "d/x.ogg"});
  std::string lastDir = folder;
  ScriptedHost host([&](FileBrowser& page) {
    QTreeWidget* files = list(page);
    // The folder comes before the files, and the files come in descending name order. The row
    // numbers below depend on this: c.mp3 is row 2 and a.mp3 is row 4.
    ASSERT_EQ(rowNames(page), (QStringList{"..", "d", "c.mp3", "b.mp3", "a.mp3"}));
    // Taken before any tick, so the same row's image can be compared with it afterwards.
    const QImage empty = files->topLevelItem(2)->icon(0).pixmap(16).toImage();
    EXPECT_TRUE(files->topLevelItem(0)->icon(0).isNull()) << "the parent row has no image";
    // From row 0, two steps reach row 2. Return must leave the current row where it is, because
    // the next two steps are counted from there to row 4.
    for (int i = 0; i < 2; ++i) QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);  // ticks c.mp3
    EXPECT_NE(files->topLevelItem(2)->icon(0).pixmap(16).toImage(), empty) << "the box shows the tick";
    for (int i = 0; i < 2; ++i) QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);  // ticks a.mp3
    Page::press(page.leftSoftKey());
  });
  const auto chosen = FileBrowser::BrowseOpen(&host, "MP3 Files (*.MP3)", lastDir, true);
  ASSERT_TRUE(chosen.has_value());
  // Only the ticked rows come back: b.mp3 was passed over between them and must be missing.
  EXPECT_EQ(*chosen, (std::vector<std::string>{folder + "c.mp3", folder + "a.mp3"}));

  ScriptedHost leaving([&](FileBrowser& page) {
    QTest::keyClick(list(page), Qt::Key_Down);
    QTest::keyClick(list(page), Qt::Key_Return);  // into "d"
    chooseMenuItem(page, "Check All");
    // In the list, Backspace leaves the page instead of going up to the parent folder, so the call
    // yields no files even after Check All.
    QTest::keyClick(list(page), Qt::Key_Backspace);
  });
  EXPECT_FALSE(FileBrowser::BrowseOpen(&leaving, "MP3 Files (*.MP3)", lastDir, true).has_value());
  EXPECT_EQ(lastDir, folder + "d/") << "Back still hands back the folder";
}

TEST(FileBrowserPage, SaveByKeys) {
  const std::string folder = makeFolder({"old.m3u", "notes.txt"});
  std::string lastDir = folder;
  ScriptedHost host([&](FileBrowser& page) {
    QTreeWidget* files = list(page);
    auto* name = page.findChild<QLineEdit*>("name");
    auto* type = page.findChild<QComboBox*>("type");
    ASSERT_TRUE(name && type);
    EXPECT_EQ(type->count(), 1);
    // Both patterns stay together as a single type, so the list has one entry and not one for each
    // extension.
    EXPECT_EQ(type->currentText(), "Playlist (*.m3u;*.pls)");
    EXPECT_EQ(page.findChild<QLabel*>("folder")->toolTip().toStdString(), folder);
    // notes.txt matches neither pattern and must not be listed.
    ASSERT_EQ(rowNames(page), (QStringList{"..", "old.m3u"}));
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(name->text(), "old.m3u") << "Action on a file suggests its name";
    // The first Up goes from row 1 to row 0. Only the second one, with no row left above, moves
    // the focus out of the list.
    QTest::keyClick(files, Qt::Key_Up);
    QTest::keyClick(files, Qt::Key_Up);  // on row 0: to the Type list
    EXPECT_EQ(page.focusWidget(), type);
    QTest::keyClick(type, Qt::Key_Up);
    EXPECT_EQ(page.focusWidget(), name);
    // The name still holds "old.m3u" from the row chosen earlier, and typed text would otherwise
    // be added to it.
    name->clear();
    QTest::keyClicks(name, "party");
    QTest::keyClick(name, Qt::Key_Backspace);  // edits the name, does not leave the page
    EXPECT_FALSE(page.isFinished());
    Page::press(page.leftSoftKey());
  });
  const auto path = FileBrowser::BrowseSave(&host, "Playlist (*.m3u;*.pls)", lastDir);
  ASSERT_TRUE(path.has_value());
  // "party" less one letter is "part". It has no extension, so the first one of the type, .m3u, is
  // added.
  EXPECT_EQ(*path, folder + "part.m3u");
  EXPECT_EQ(lastDir, folder);
}

TEST(FileBrowserPage, FolderModeReturnsTheFolderByKeys) {
  const std::string folder = makeFolder({"lyrics/", "song.mp3"});
  // The start folder is given without a trailing slash, yet the paths handed back end in one.
  std::string lastDir = folder + "lyrics";
  ScriptedHost host([&](FileBrowser& page) {
    ASSERT_EQ(rowNames(page), (QStringList{".."}));
    // The parent row is the only one here and is already current, so Return goes from "lyrics" to
    // the folder above.
    QTest::keyClick(list(page), Qt::Key_Return);  // up
    ASSERT_EQ(rowNames(page), (QStringList{"..", "lyrics"})) << "no files in folder mode";
    Page::press(page.leftSoftKey());
  });
  EXPECT_EQ(FileBrowser::BrowseFolder(&host, lastDir), folder);
  EXPECT_EQ(lastDir, folder);
}

TEST(FileBrowserPage, TitleSoftKeysAndColumnsFollowTheMode) {
  const struct {
    BrowseMode mode;
    const char* title;
    const char* right;
  } cases[] = {{BrowseMode::Open, "Open", "Option"},
               {BrowseMode::Save, "Save", "Cancel"},
               {BrowseMode::Folder, "Open", "Cancel"}};
  for (const auto& c : cases) {
    // Built without a host or event loop, which is enough to read titles, soft keys and column
    // widths.
    FileBrowser page(c.mode, "MP3 Files (*.MP3)", "/");
    page.resize(176, 181);
    // Needed before the checks below: a child widget does not count as visible until its page is
    // shown, and the layout gets its final sizes then.
    page.show();
    QTreeWidget* files = list(page);
    EXPECT_EQ(page.title(), c.title);
    EXPECT_EQ(page.leftSoftKey().text, "Done");
    EXPECT_EQ(page.rightSoftKey().text, c.right);
    EXPECT_EQ(files->headerItem()->text(0), "Filename");
    EXPECT_EQ(files->headerItem()->text(1), "Size");
    // The Size column is as wide as its texts need, at least 48; the names
    // take the rest beside the room of the scroll bar.
    const int scrollBar = files->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, files);
    // The scroll bar's room is left free even when no bar is needed. With a list 176 wide, a frame
    // of 1 and a bar of 10, the two columns would share 164.
    EXPECT_EQ(files->columnWidth(0) + files->columnWidth(1), files->width() - 2 * files->frameWidth() - scrollBar);
    EXPECT_GE(files->columnWidth(1), 48);
    // The name field must be absent in the other modes, not merely hidden, since findChild finds
    // hidden widgets too.
    EXPECT_EQ(page.findChild<QLineEdit*>("name") != nullptr, c.mode == BrowseMode::Save);
    EXPECT_TRUE(page.findChild<QLabel*>("folder")->isVisible()) << "every mode shows the folder";
  }
  FileBrowser open(BrowseMode::Open, "", "/");
  QStringList items;
  const PhoneMenu* option = open.rightSoftKey().menu;
  for (int i = 0; i < option->count(); ++i) items << option->item(i).text;
  EXPECT_EQ(items, (QStringList{"Select Directory", "Check All", "Uncheck All", "Cancel"}));
  chooseMenuItem(open, "Cancel");
  EXPECT_TRUE(open.isFinished());
  // The page has already finished with Cancel, so exec must return that result, 0, without a host
  // to show it.
  EXPECT_EQ(open.exec(nullptr), 0);
}

TEST(FileBrowserPage, SavePageTakesTypingInTheName) {
  const std::string folder = makeFolder({"old.m3u"});
  std::string lastDir = folder;
  ScriptedHost host([&](FileBrowser& page) {
    auto* name = page.findChild<QLineEdit*>("name");
    ASSERT_EQ(page.focusWidget(), name) << "the name field has the focus";
    // The keys go to whichever widget has the focus, so the test shows that a user can type at
    // once without moving to the field.
    QTest::keyClicks(page.focusWidget(), "mix");
    Page::press(page.leftSoftKey());
  });
  // "mix" has no extension and becomes "mix.m3u". The call returns a path.
  EXPECT_EQ(FileBrowser::BrowseSave(&host, "Playlist (*.m3u;*.pls)", lastDir), folder + "mix.m3u");
}

TEST(FileBrowserPage, DoneWithoutANameAsksForOneAndKeepsThePageOpen) {
  const std::string folder = makeFolder({"old.m3u", "sub/"});
  std::string lastDir = folder;
  ScriptedHost host([&](FileBrowser& page) {
    auto* name = page.findChild<QLineEdit*>("name");
    auto* message = page.findChild<QLabel*>("message");
    ASSERT_TRUE(name && message);
    EXPECT_FALSE(message->isVisible());
    // The rows are "..", "sub" and "old.m3u", so these two are the ones that offer no file name.
    for (int row : {0, 1}) {  // the parent row, a folder
      list(page)->setCurrentItem(list(page)->topLevelItem(row));
      Page::press(page.leftSoftKey());
      EXPECT_FALSE(page.isFinished()) << "row " << row;
      EXPECT_TRUE(message->isVisible()) << "row " << row;
      EXPECT_EQ(message->text(), FileBrowser::kNameMissingText);
      EXPECT_EQ(page.focusWidget(), name) << "back to the name field";
    }
    // Checked while the message is up, because that is when the page has the most text to fit.
    cadenzo::test::expectTextsFit(page);
    QTest::keyClicks(name, "x");
    EXPECT_FALSE(message->isVisible()) << "typing takes the message away";
    // Empties the field again, so Cancel is tried with no name and must still leave the page.
    name->clear();
    Page::press(page.rightSoftKey());
  });
  EXPECT_EQ(FileBrowser::BrowseSave(&host, "Playlist (*.m3u;*.pls)", lastDir), std::nullopt);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no fixed order, so they are sorted before comparing.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"old.m3u", "sub"})) << "nothing was saved";
}

TEST(FileBrowserPage, EveryModeShowsTheFolderItsEndFirst) {
  const std::string folder = makeFolder({"a rather long folder name/"});
  for (BrowseMode mode : {BrowseMode::Open, BrowseMode::Save, BrowseMode::Folder}) {
    FileBrowser page(mode, "MP3 Files (*.MP3)", folder);
    page.resize(176, 181);
    page.show();
    auto* label = page.findChild<QLabel*>("folder");
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->toolTip().toStdString(), folder);
    // Relies on the test folder's path being wider than the label on a page 176 wide. 0x2026 is
    // the single ellipsis character.
    EXPECT_TRUE(label->text().startsWith(QChar(0x2026))) << label->text().toStdString() << ": a long path is shortened";
    // mid(1) drops the ellipsis. What remains must be the exact end of the path, so the cut is
    // made at the front.
    EXPECT_TRUE(QString::fromStdString(folder).endsWith(label->text().mid(1))) << label->text().toStdString();
    // Row 1 is the subfolder. Entering it has to update the label, and its 25 letters and spaces
    // plus the slash must survive the shortening.
    QTest::keyClick(list(page), Qt::Key_Down);
    QTest::keyClick(list(page), Qt::Key_Return);
    EXPECT_TRUE(label->text().endsWith("a rather long folder name/")) << "the folder entered shows";
    cadenzo::test::expectTextsFit(page);
  }
  FileBrowser root(BrowseMode::Open, "", "/");
  root.resize(176, 181);
  root.show();
  // A path that fits is shown whole, without an ellipsis.
  EXPECT_EQ(root.findChild<QLabel*>("folder")->text(), "/");
}

TEST(FileBrowserPage, AFirstOpenStartsInTheMusicFolderElseAtHome) {
  // HOME belongs to the whole process, so it is kept here and put back at the end for the tests
  // that follow.
  const QByteArray savedHome = qgetenv("HOME");
  const std::string home = test::freshFolder("home");
  qputenv("HOME", QByteArray::fromStdString(home));
  // The order matters: the Music folder is made by the second case and stays, so the case without
  // it has to come first.
  const struct {
    bool musicFolder;
    std::string lastDir;
    std::string start;
  } cases[] = {
      {false, "", home + "/"},
      {true, "", home + "/Music/"},
      {true, home, home + "/"},     // a folder the user left in wins
      {true, home + "/gone", "/"},  // one that is gone starts at the root, as before
  };
  for (const auto& c : cases) {
    if (c.musicFolder) fs::create_directories(home + "/Music");
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the line that restores
    // HOME is still reached.
    EXPECT_EQ(FileBrowser(BrowseMode::Open, "", c.lastDir).model().folder(), c.start) << c.lastDir;
    EXPECT_EQ(FileBrowser(BrowseMode::Save, "", c.lastDir).model().folder(), c.start) << c.lastDir;
  }
  qputenv("HOME", savedHome);
}

TEST(FileBrowserPage, ImagesAndColumnsScaleWithTheZoom) {
  const std::string folder = makeFolder({"sub/", "a.mp3"});
  for (int zoom : {1, 3}) {
    FileBrowser page(BrowseMode::Open, "MP3 Files (*.MP3)", folder, true);
    // The zoom is set before the size, and both grow together: at zoom 3 the page is 528 by 543,
    // the font 36 pixels and the images 48 by 48.
    page.setZoom(zoom);
    page.resize(176 * zoom, 181 * zoom);
    page.show();
    QTreeWidget* files = list(page);
    EXPECT_EQ(page.font().pixelSize(), 12 * zoom);
    EXPECT_EQ(files->iconSize(), QSize(16, 16) * zoom);
    for (int row : {1, 2}) {  // a folder, a tick box
      // actualSize never reports more than the icon can supply, so a 16 pixel image that was not
      // redrawn for zoom 3 would give 16 here instead of 48.
      EXPECT_EQ(files->topLevelItem(row)->icon(0).actualSize(QSize(16, 16) * zoom), QSize(16, 16) * zoom)
          << "row " << row << " at zoom " << zoom;
    }
    EXPECT_GE(files->columnWidth(1), 48 * zoom);
    cadenzo::test::expectTextsFit(page);
  }
}

}  // namespace
}  // namespace cadenzo::dialogs
