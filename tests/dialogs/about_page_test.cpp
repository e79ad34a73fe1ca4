#include "dialogs/about_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

#include "dialogs/version.h"

namespace cadenzo::dialogs {
namespace {

TEST(AboutPage, ShowsTheProductAndItsBuildVersion) {
  AboutPage page;
  EXPECT_EQ(page.title(), "About...");
  const auto* product = page.findChild<QLabel*>("product");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->text(), QString("Cadenzo V") + kVersion);
  EXPECT_FALSE(QString(kVersion).isEmpty());
  EXPECT_EQ(page.leftSoftKey().text, "Done");
  EXPECT_EQ(page.rightSoftKey().text, "Cancel");
}

TEST(AboutPage, BackDoneAndCancelEachCloseIt) {
  const struct {
    const char* how;
    std::function<void(AboutPage&)> close;
    int result;
  } cases[] = {
      {"Back", [](AboutPage& p) { QTest::keyClick(&p, Qt::Key_Escape); }, 0},
      {"Backspace", [](AboutPage& p) { QTest::keyClick(&p, Qt::Key_Backspace); }, 0},
      {"Done", [](AboutPage& p) { Page::press(p.leftSoftKey()); }, 1},
      {"Cancel", [](AboutPage& p) { Page::press(p.rightSoftKey()); }, 0},
  };
  for (const auto& c : cases) {
    AboutPage page;
    QTimer::singleShot(0, &page, [&] { c.close(page); });
    // A second timer ends a page that ignored the key, so the test fails instead of hanging.
    QTimer::singleShot(2000, &page, [&] { page.finish(-1); });
    EXPECT_EQ(page.exec(nullptr), c.result) << c.how;
    EXPECT_FALSE(page.isVisible()) << c.how;
  }
}

}  // namespace
}  // namespace cadenzo::dialogs
