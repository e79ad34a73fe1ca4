/*
 * Checks the About page's texts, how it is drawn and how it closes. The drawing tests grab the
 * page or its label into an image and compare single pixels with the palette's colours. The
 * closing test runs the page's own event loop and ends it from a timer.
 */
#include "dialogs/about_page.h"

#include <gtest/gtest.h>

#include <QImage>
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
  // Without this check, an empty version would still pass the comparison above as a bare "Cadenzo
  // V".
  EXPECT_FALSE(QString(kVersion).isEmpty());
  EXPECT_EQ(page.leftSoftKey().text, "Done");
  EXPECT_EQ(page.rightSoftKey().text, "Cancel");
}

// The product line is the page's title line: highlight colour, no background.
TEST(AboutPage, TheProductIsTheTitleLine) {
  AboutPage page;
  page.resize(176, 181);
  const auto* product = page.findChild<QLabel*>("product");
  ASSERT_NE(product, nullptr);
  const QRgb highlight = page.palette().color(QPalette::Highlight).rgb();
  const QImage picture = const_cast<QLabel*>(product)->grab().toImage();
  int inHighlight = 0;
  for (int y = 0; y < picture.height(); ++y) {
    // Only exact matches count, so pixels blended with the background at the edges of letters add
    // nothing.
    for (int x = 0; x < picture.width(); ++x) inHighlight += picture.pixel(x, y) == highlight ? 1 : 0;
  }
  EXPECT_GT(inHighlight, 20) << "its text is drawn in the highlight colour";
}

// Only a 240 × 320 screen has the line 24 pixels below the page's top.
TEST(AboutPage, ALineUnderTheTitleOnlyOnA240By320Screen) {
  for (int zoom : {1, 3}) {
    // 240 × 400 shares its width with the screen that has the line, so width alone cannot decide.
    for (QSize screen : {QSize(240, 320), QSize(176, 220), QSize(240, 400)}) {
      SCOPED_TRACE(zoom);
      AboutPage page;
      page.setZoom(zoom);
      page.setScreenSize(screen);
      page.resize(screen.width() * zoom, (screen.height() - 39) * zoom);
      const QImage picture = page.grab().toImage();
      const QRgb ink = page.palette().color(QPalette::WindowText).rgb();
      // Both ends must be ink and the row above must not, which tells a line from a filled area.
      // At zoom 3 the rows are 72 and 71.
      const bool drawn = picture.pixel(1, 24 * zoom) == ink && picture.pixel(picture.width() - 2, 24 * zoom) == ink &&
                         picture.pixel(1, 24 * zoom - 1) != ink;
      EXPECT_EQ(drawn, screen == QSize(240, 320)) << screen.width() << "x" << screen.height();
    }
  }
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
    // exec blocks until the page finishes, so the closing action has to be queued before it.
    QTimer::singleShot(0, &page, [&] { c.close(page); });
    // A second timer ends a page that ignored the key, so the test fails instead of hanging.
    QTimer::singleShot(2000, &page, [&] { page.finish(-1); });
    EXPECT_EQ(page.exec(nullptr), c.result) << c.how;
    EXPECT_FALSE(page.isVisible()) << c.how;
  }
}

}  // namespace
}  // namespace cadenzo::dialogs
