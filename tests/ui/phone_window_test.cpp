// The phone-shaped frame: its geometry at a zoom, pixel placement in the
// zoomed main view, soft keys and pages.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "dialogs/page.h"
#include "dialogs/phone_menu.h"
#include "ui/phone_window.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {
namespace {

// Drives PhoneWindow through its public calls and through simulated keys and clicks. Sizes given
// to the window are phone pixels; widget geometry and mouse points are those times the zoom. Pages
// borrow the window: showPage or exec puts one over the main view and swaps in its soft keys, and
// hiding it brings back what lay below. The last test adds the menu, which opens above the page
// and takes the keys first.
TEST(PhoneWindow, LaysOutTheStripsAtTheZoom) {
  for (int zoom : {1, 2, 3}) {
    PhoneWindow window(QSize(176, 220), zoom);
    EXPECT_EQ(window.size(), QSize(176 * zoom, 220 * zoom));
    // mainViewRect stays in phone pixels at every zoom: 13 rows above the view and 26 below leave
    // 220 - 13 - 26 = 181.
    EXPECT_EQ(window.mainViewRect(), QRect(0, 13, 176, 181));
    EXPECT_EQ(window.mainView()->geometry(), QRect(0, 13 * zoom, 176 * zoom, 181 * zoom));
  }
  PhoneWindow tall(QSize(240, 320), 1);
  // The strips keep their heights on a taller screen: 320 - 39 = 281.
  EXPECT_EQ(tall.mainViewRect(), QRect(0, 13, 240, 281));
}

TEST(PhoneWindow, ZoomedViewKeepsPixelsSharpAndInPlace) {
  QImage bitmap(2, 1, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 0, 0));
  bitmap.setPixel(1, 0, qRgb(0, 0, 255));
  for (int zoom : {1, 3}) {
    PhoneWindow window(QSize(176, 220), zoom);
    // The paint function draws in phone pixels; the view does the scaling.
    window.mainView()->setPaintFunction([&](QPainter& painter, const QRect& dirty) {
      painter.fillRect(dirty, Qt::white);
      painter.drawImage(QPoint(5, 7), bitmap);
    });
    const QImage shot = window.mainView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(176 * zoom, 181 * zoom));
    // Runs from one phone pixel left of the bitmap to one right of it. At zoom 3 that is x 12 to
    // 23: three white, three red, three blue, three white, with no blended colour at the edges.
    for (int x = 4 * zoom; x < 8 * zoom; ++x) {
      const QRgb expected = x < 5 * zoom   ? qRgb(255, 255, 255)
                            : x < 6 * zoom ? qRgb(255, 0, 0)
                            : x < 7 * zoom ? qRgb(0, 0, 255)
                                           : qRgb(255, 255, 255);
      for (int y = 7 * zoom; y < 8 * zoom; ++y) EXPECT_EQ(shot.pixel(x, y), expected) << "zoom " << zoom << " x " << x;
      EXPECT_EQ(shot.pixel(x, 8 * zoom), qRgb(255, 255, 255)) << "below the bitmap, zoom " << zoom;
    }
  }
}

TEST(PhoneWindow, SoftKeysRunFromF1F2AndClicks) {
  PhoneWindow window(QSize(176, 220), 2);
  int left = 0;
  int right = 0;
  // The two keys get different counts below, so swapped keys would be noticed.
  window.setMainSoftKeys({"Playlist", nullptr, [&] { ++left; }}, {"Menu", nullptr, [&] { ++right; }});
  QTest::keyClick(&window, Qt::Key_F1);
  QTest::keyClick(&window, Qt::Key_F2);
  QTest::keyClick(&window, Qt::Key_F2);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
  // The bar is the last 26 rows; its left half is the left key.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10 * 2, 210 * 2));
  // Row 196 lies in the bar, which starts at 220 - 26 = 194; row 190 is still main view. Points
  // are doubled for zoom 2.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(170 * 2, 196 * 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(170 * 2, 190 * 2));  // in the main view: nothing
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 3);
}

TEST(PhoneWindow, PageCoversTheMainViewAndLendsItsSoftKeys) {
  PhoneWindow window(QSize(176, 220), 2);
  window.setMainSoftKeys({"Playlist", nullptr, {}}, {"Menu", nullptr, {}});
  int changes = 0;
  window.onPagesChanged = [&] { ++changes; };
  QWidget owner;
  // The owner widget deletes the page as its child, so the window must give the parent back after
  // borrowing it.
  auto* page = new dialogs::Page("Mapping", &owner);
  page->setSoftKeys({"Done", nullptr, [page] { page->finish(7); }}, {"Reset", nullptr, {}});

  bool checkedWhileUp = false;
  // exec() blocks until the page finishes, so the checks are queued beforehand and run inside its
  // event loop.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(window.topPage(), page);
    EXPECT_EQ(page->parentWidget(), &window);
    EXPECT_EQ(page->geometry(), window.mainView()->geometry());
    EXPECT_EQ(window.softKey(false).text, QStringLiteral("Done"));
    EXPECT_EQ(window.softKey(true).text, QStringLiteral("Reset"));
    // Shows that the timer really fired; without it the checks above could be skipped unnoticed.
    checkedWhileUp = true;
    QTest::keyClick(&window, Qt::Key_F1);  // "Done" finishes the page
  });
  // The value passed to finish() comes back as exec()'s result.
  EXPECT_EQ(page->exec(&window), 7);
  EXPECT_TRUE(checkedWhileUp);
  EXPECT_FALSE(window.pageUp());
  EXPECT_EQ(page->parentWidget(), &owner) << "the page goes back to its owner";
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(window.softKey(false).text, QStringLiteral("Playlist"));
  // One change when the page went up, one when it came down.
  EXPECT_EQ(changes, 2);
}

TEST(PhoneWindow, PagesStackAndTheTopOneLeadsTheKeys) {
  PhoneWindow window(QSize(176, 220), 1);
  dialogs::Page lower("Bookmark");
  dialogs::Page upper("Open");
  lower.setSoftKeys({"Done", nullptr, {}}, {});
  upper.setSoftKeys({"Select", nullptr, {}}, {});
  window.showPage(&lower);
  window.showPage(&upper);
  EXPECT_EQ(window.topPage(), &upper);
  EXPECT_EQ(window.softKey(false).text, QStringLiteral("Select"));
  window.hidePage(&upper);
  EXPECT_EQ(window.topPage(), &lower);
  EXPECT_EQ(window.softKey(false).text, QStringLiteral("Done"));
  window.hidePage(&lower);
  window.hidePage(&lower);  // a second hide is harmless
  EXPECT_FALSE(window.pageUp());
}

TEST(PhoneWindow, APageMenuOpensOverThePageAndBackClosesOnlyTheMenu) {
  for (int zoom : {1, 3}) {
    PhoneWindow window(QSize(176, 220), zoom);
    dialogs::Page page("Open");
    dialogs::PhoneMenu option("Option");
    int chosen = 0;
    option.addItem("Check All", [&] { ++chosen; });
    option.addItem("Cancel", [&] { page.finish(0); });
    page.setSoftKeys({"Done", nullptr, {}}, {"Option", &option, {}});
    window.showPage(&page);
    // The key is sent to the page, yet it opens the menu in the window.
    QTest::keyClick(&page, Qt::Key_F2);
    ASSERT_TRUE(window.menuView()->isOpen()) << zoom;
    const QRect menu = window.menuView()->levelRect(0);
    // The menu must stay above the soft key bar, so it has 220 - 26 = 194 rows.
    EXPECT_TRUE(QRect(0, 0, 176, 194).contains(menu)) << zoom;
    EXPECT_EQ(window.menuView()->geometry(), QRect(0, 0, 176 * zoom, 194 * zoom)) << "above the bar, over the page";
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_FALSE(window.menuView()->isOpen());
    EXPECT_FALSE(page.isFinished()) << "Back closed the menu, not the page";
    window.pressSoftKey(true);
    // Digits choose by position from 1: "Check All" is 1 and "Cancel" is 2.
    QTest::keyClick(&page, Qt::Key_1);
    EXPECT_EQ(chosen, 1);
    window.pressSoftKey(true);
    QTest::keyClick(&page, Qt::Key_2);
    EXPECT_TRUE(page.isFinished());
    // Page and menu are locals that die before the window, so the page is taken down first.
    window.hidePage(&page);
  }
}

}  // namespace
}  // namespace cadenzo::ui
