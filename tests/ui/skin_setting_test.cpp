// "Skin..." on the player window: the page writes "SkinFile" on Done, and in
// either case the window loads the skin again and draws with it.
#include <QBackingStore>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "commands/command_table.h"
#include "tests/ui/view_test_skin.h"
#include "tests/ui/window_harness.h"

namespace cadenzo::test {
namespace {

class SkinSettingTest : public WindowTest {
 protected:
  // Pixels of the main view on the screen in the test skin's background colour.
  int backgroundPixels() {
    QCoreApplication::processEvents();
    QPaintDevice* device = window_->backingStore()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return -1;
    const QImage view = static_cast<QImage*>(device)->copy(window_->mainViewRect());
    int count = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) count += view.pixelColor(x, y) == ui::test::kBackColor;
    return count;
  }
  // Runs "Skin..." with script acting on the page while it is up.
  void runSkinPage(const std::function<void(dialogs::Page&)>& script) {
    bool ran = false;
    QTimer::singleShot(0, window_.get(), [&] {
      dialogs::Page* page = window_->topPage();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->title(), "Skin Setting");
      script(*page);
      ran = true;
      if (!page->isFinished()) page->finish(0);
    });
    window_->runCommand(commands::kCmdSkin);  // runs until the page is finished
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window_->pageUp());
  }
  static QLineEdit* pathEdit(dialogs::Page& page) { return page.findChild<QLineEdit*>("skinFile"); }
};

TEST_F(SkinSettingTest, BackThenDoneStoresNoSkinAndTheBuiltInOneIsUsedAgain) {
  const std::string skin = ui::test::writeTestSkin();
  platform::RegistryStore::user().setString(settings::kMainKey, "SkinFile", skin);
  ui::MainWindow& window = open({});
  ASSERT_GT(backgroundPixels(), 1000) << "the stored skin is drawn";
  runSkinPage([&](dialogs::Page& page) {
    ASSERT_NE(pathEdit(page), nullptr);
    EXPECT_EQ(pathEdit(page)->text().toStdString(), skin);
    QTest::keyClick(pathEdit(page), Qt::Key_Escape);  // Back while typing in the path
    EXPECT_TRUE(pathEdit(page)->text().isEmpty());
    EXPECT_FALSE(page.isFinished()) << "Back only empties the path";
    dialogs::Page::press(page.leftSoftKey());  // "Done"
  });
  EXPECT_EQ(window.settings().skinFile, "");
  EXPECT_EQ(window.skin().background(), ui::test::builtinSkin().background());
  EXPECT_EQ(backgroundPixels(), 0);
}

TEST_F(SkinSettingTest, CancelStoresNothingButTheSkinIsLoadedAgain) {
  ui::MainWindow& window = open({});
  const std::string skin = ui::test::writeTestSkin();
  window.settings().skinFile = skin;  // as if the file had been written meanwhile
  ASSERT_EQ(backgroundPixels(), 0);
  runSkinPage([&](dialogs::Page& page) {
    pathEdit(page)->setText("/somewhere/else.osk");
    dialogs::Page::press(page.rightSoftKey());  // "Cancel"
  });
  EXPECT_EQ(window.settings().skinFile, skin);
  EXPECT_GT(backgroundPixels(), 1000);
}

TEST_F(SkinSettingTest, ASkinChosenWithBrowseIsInUseAfterDone) {
  const std::string skin = ui::test::writeTestSkin();
  const std::string folder = skin.substr(0, skin.rfind('/') + 1);
  ui::MainWindow& window = open({});
  window.settings().lastDir = folder;
  ASSERT_EQ(backgroundPixels(), 0);
  QStringList listed;
  runSkinPage([&](dialogs::Page& page) {
    QTimer::singleShot(0, &window, [&] {
      dialogs::Page* browser = window.topPage();
      ASSERT_NE(browser, &page);
      auto* files = browser->findChild<QTreeWidget*>("files");
      ASSERT_NE(files, nullptr);
      for (int i = 0; i < files->topLevelItemCount(); ++i) listed << files->topLevelItem(i)->text(0);
      QTest::keyClick(files, Qt::Key_Down);
      QTest::keyClick(files, Qt::Key_Return);
      if (!browser->isFinished()) browser->finish(0);
    });
    page.findChild<QPushButton*>("browse")->click();  // runs until the browser is finished
    EXPECT_EQ(pathEdit(page)->text().toStdString(), skin);
    dialogs::Page::press(page.leftSoftKey());
  });
  EXPECT_EQ(listed, (QStringList{"..", "test.osk"})) << "only skin files besides the folders";
  EXPECT_EQ(window.settings().skinFile, skin);
  EXPECT_GT(backgroundPixels(), 1000);
}

}  // namespace
}  // namespace cadenzo::test
