/*
 * Checks how the lyrics page moves values between a Settings object and its widgets. The
 * constructor fills the widgets from the settings, edits stay in the widgets, and Done writes them
 * back while Cancel drops them. Most tests pass no host because they never open another page. The
 * Browse test supplies a FolderPickingHost, which answers the folder browser from inside its event
 * loop, so the chosen folder is in the edit when the click returns.
 */
#include "dialogs/lyrics_setting_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "dialogs/file_browser.h"
#include "tests/support/test_home.h"

namespace cadenzo::dialogs {
namespace {

QStringList texts(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// Gives an empty string when nothing is selected, which lets a test state "no selection" as an
// expected text of "".
QString selectedText(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

TEST(LyricsSettingPage, ListsInOrderShowingTheStoredValues) {
  // The alignment value equals its row number, but the encoding value does not: 950 stands in row
  // 2 of its list. The page therefore has to look encodings up by value.
  const struct {
    int32_t encode, align;
    const char* encodeText;
    const char* alignText;
  } cases[] = {{0, 1, "Default", "Align Center"},
               {950, 0, "Traditional Chinese", "Align Left"},
               {874, 2, "Thai", "Align Right"},
               {1234, 7, "", ""}};  // values no entry has select nothing
  for (const auto& c : cases) {
    settings::Settings settings;
    settings.lyricsEncode = c.encode;
    settings.lyricsAlign = c.align;
    LyricsSettingPage page(settings, nullptr);
    EXPECT_EQ(texts(*page.encodingList()), (QStringList{"Default", "Simplified Chinese", "Traditional Chinese",
                                                        "Arabic", "Japanese", "Korean", "Thai"}));
    EXPECT_EQ(texts(*page.alignmentList()), (QStringList{"Align Left", "Align Center", "Align Right"}));
    EXPECT_EQ(selectedText(*page.encodingList()), c.encodeText);
    EXPECT_EQ(selectedText(*page.alignmentList()), c.alignText);
  }
}

TEST(LyricsSettingPage, TheEditAndBrowseFollowTheCheckBox) {
  for (int32_t useFolder : {0, 1}) {
    settings::Settings settings;
    settings.useFolder = useFolder;
    settings.lyricsFolder = "/music/lyrics/";
    LyricsSettingPage page(settings, nullptr);
    EXPECT_EQ(page.useFolderBox()->isChecked(), useFolder == 1);
    EXPECT_EQ(page.folderEdit()->text(), "/music/lyrics/");
    // Each pass checks the state first and toggles after it. Starting with 0, the states seen are
    // off, on, off, so both directions are covered. The last toggle is not checked.
    for (bool on : {useFolder == 1, useFolder != 1, useFolder == 1}) {
      EXPECT_EQ(page.folderEdit()->isEnabled(), on);
      EXPECT_EQ(page.browseButton()->isEnabled(), on);
      QTest::keyClick(page.useFolderBox(), Qt::Key_Return);  // Action toggles the box
    }
  }
}

TEST(LyricsSettingPage, DoneStoresEverySettingAndNothingSelectedStoresTheDefaults) {
  // Rows 2, 5 and 3 of the encoding list are Traditional Chinese, Korean and Arabic, stored as
  // 950, 949 and 1256. A list without a selection stores 0 for the encoding or 1, centered, for
  // the alignment.
  const struct {
    int encodeRow, alignRow;  // -1: nothing selected
    int32_t encode, align;
  } cases[] = {{2, 2, 950, 2}, {5, 0, 949, 0}, {-1, -1, 0, 1}, {3, -1, 1256, 1}};
  for (const auto& c : cases) {
    // Folds both rows into one number that names the failing case: 5 and 0 give 50, and 3 and -1
    // give 29.
    SCOPED_TRACE(c.encodeRow * 10 + c.alignRow);
    settings::Settings settings;
    // No case expects 936, so an encoding that Done failed to write would show up.
    settings.lyricsEncode = 936;
    settings.lyricsAlign = 0;
    LyricsSettingPage page(settings, nullptr);
    page.useFolderBox()->setChecked(true);
    page.folderEdit()->setText("/new/place/");
    for (auto [list, row] : {std::pair{page.encodingList(), c.encodeRow}, {page.alignmentList(), c.alignRow}}) {
      // The page starts with the rows for 936 and 0 selected. They must be cleared first, or the
      // -1 cases would store those instead of the defaults.
      list->clearSelection();
      if (row >= 0) list->item(row)->setSelected(true);
    }
    page.done();
    EXPECT_TRUE(page.isFinished());
    EXPECT_EQ(settings.useFolder, 1);
    EXPECT_EQ(settings.lyricsFolder, "/new/place/");
    EXPECT_EQ(settings.lyricsEncode, c.encode);
    EXPECT_EQ(settings.lyricsAlign, c.align);
  }
}

TEST(LyricsSettingPage, CancelStoresNothing) {
  settings::Settings settings;
  settings.lyricsFolder = "/kept/";
  LyricsSettingPage page(settings, nullptr);
  page.useFolderBox()->setChecked(true);
  page.folderEdit()->setText("/changed/");
  // Row 6 is Thai, so a stray write would turn the stored encoding from 0 into 874.
  page.encodingList()->item(6)->setSelected(true);
  page.alignmentList()->clearSelection();
  Page::press(page.rightSoftKey());
  EXPECT_TRUE(page.isFinished());
  EXPECT_EQ(settings.useFolder, 0);
  EXPECT_EQ(settings.lyricsFolder, "/kept/");
  // These are the values a new Settings object starts with: encoding 0 and centered alignment.
  EXPECT_EQ(settings.lyricsEncode, 0);
  EXPECT_EQ(settings.lyricsAlign, 1);
}

TEST(LyricsSettingPage, TheFolderIsCutToItsLongestStoredLength) {
  settings::Settings settings;
  LyricsSettingPage page(settings, nullptr);
  page.useFolderBox()->setChecked(true);
  // The 400 characters must stay above kMaxFolderLength, or nothing would be cut and the
  // comparison below would fail.
  page.folderEdit()->setText(QString(400, 'a'));
  page.done();
  EXPECT_EQ(settings.lyricsFolder, std::string(LyricsSettingPage::kMaxFolderLength, 'a'));
}

// The browser the page opens: noted, then closed with "Done" on the folder it shows.
class FolderPickingHost : public PageHost {
 public:
  void showPage(Page* page) override {
    page->resize(176, 181);
    page->show();
    // Waits for the browser's event loop, because pressing Done ends the page and that has to
    // happen while the loop is running.
    QTimer::singleShot(0, page, [this, page] {
      auto* browser = qobject_cast<FileBrowser*>(page);
      ASSERT_NE(browser, nullptr);
      mode = browser->model().mode();
      startFolder = browser->model().folder();
      Page::press(browser->leftSoftKey());
      // Closes the browser if Done did not, so that a failure cannot leave the test waiting.
      if (!page->isFinished()) page->finish(0);
    });
  }
  void hidePage(Page* page) override { page->hide(); }

  // Empty until a browser has been shown, so it also tells a test whether Browse opened anything.
  std::optional<BrowseMode> mode;
  std::string startFolder;
};

TEST(LyricsSettingPage, BrowsePicksAFolderStartingAtLastDir) {
  const std::string folder = test::freshFolder("lyrics-browse") + "/";
  std::filesystem::create_directories(folder + "songs");
  settings::Settings settings;
  // Browse works only with the folder box on, so the setting has to be on before the page is
  // built.
  settings.useFolder = 1;
  settings.lyricsFolder = "/old/";
  // Differs from lyricsFolder on purpose for the check: the browser must start here and not in the
  // folder now in the edit.
  settings.lastDir = folder;
  FolderPickingHost host;
  LyricsSettingPage page(settings, &host);
  // The browser opens and closes within this click, so its results can be checked on the next
  // line.
  QTest::mouseClick(page.browseButton(), Qt::LeftButton);
  EXPECT_EQ(host.mode, BrowseMode::Folder);
  EXPECT_EQ(host.startFolder, folder);
  EXPECT_EQ(page.folderEdit()->text().toStdString(), folder);
  EXPECT_EQ(settings.lyricsFolder, "/old/") << "stored only by Done";

  // While the box is off, Browse opens nothing.
  page.useFolderBox()->setChecked(false);
  // Forgets the first visit, otherwise the check below would see the mode it left behind.
  host.mode.reset();
  // Called directly, since the button is disabled while the box is off and a click would not reach
  // browse().
  page.browse();
  EXPECT_FALSE(host.mode.has_value());
}

}  // namespace
}  // namespace cadenzo::dialogs
