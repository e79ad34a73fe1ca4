// Every page as the player shows it, hosted in the phone window at zoom 1 and
// 3: no text is cut and the main view never shows through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "tests/support/test_home.h"
#include "tests/support/text_fit.h"
#include "tests/ui/page_gallery.h"
#include "ui/phone_window.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {
namespace {

// Puts each page of the gallery through three checks, once per zoom. forEachPage gives every page
// a fresh window, shows it, hands both to the check and takes the page down again. The main view
// is flooded with one loud colour, so a grabbed pixel of exactly that colour counts as the view
// showing through.
const QColor kLoud(255, 0, 255);

// Each page up in its own phone window, the main view painted kLoud.
class HostedPages : public ::testing::TestWithParam<int> {
 protected:
  template <typename Check>
  void forEachPage(Check check) {
    const test::PageGallery gallery(cadenzo::test::freshFolder("pages") + "/Music");
    for (const test::GalleryPage& entry : gallery.pages()) {
      // The checks don't name the page, so the trace adds it to their failure messages.
      SCOPED_TRACE(entry.name + " at zoom " + std::to_string(GetParam()));
      PhoneWindow window(QSize(176, 220), GetParam());
      window.mainView()->setPaintFunction(
          [](QPainter& painter, const QRect& dirty) { painter.fillRect(dirty, kLoud); });
      window.show();
      const std::unique_ptr<dialogs::Page> page = entry.make();
      window.showPage(page.get());
      // Lets pending layout and paint events run before anything is measured.
      QApplication::processEvents();
      check(window, *page);
      // The window only borrows the page, so it gives it up before the unique_ptr deletes it.
      window.hidePage(page.get());
    }
  }
};

TEST_P(HostedPages, EveryTextFits) {
  forEachPage([](PhoneWindow&, dialogs::Page& page) { cadenzo::test::expectTextsFit(page); });
}

TEST_P(HostedPages, TextsGrowWithTheZoom) {
  forEachPage([](PhoneWindow& window, dialogs::Page& page) {
    for (const QWidget* child : page.findChildren<QWidget*>()) {
      // Skips children the page itself keeps hidden.
      if (!child->isVisibleTo(&page)) continue;
      EXPECT_GE(child->font().pixelSize(), dialogs::kPageFontPx * window.zoom())
          << child->metaObject()->className() << " " << child->objectName().toStdString();
    }
  });
}

TEST_P(HostedPages, CoverTheMainViewWhole) {
  forEachPage([](PhoneWindow& window, dialogs::Page& page) {
    EXPECT_EQ(page.geometry(), window.mainView()->geometry());
    // RGB32 pixels read as opaque, so they compare directly with kLoud.rgb().
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect view = window.mainView()->geometry();
    int through = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=.
    for (int y = view.top(); y <= view.bottom(); ++y) {
      for (int x = view.left(); x <= view.right(); ++x) through += shot.pixel(x, y) == kLoud.rgb();
    }
    EXPECT_EQ(through, 0) << "pixels of the main view show through the page";
  });
}

INSTANTIATE_TEST_SUITE_P(Zooms, HostedPages, ::testing::Values(1, 3),
                         [](const auto& info) { return "Zoom" + std::to_string(info.param); });

}  // namespace
}  // namespace cadenzo::ui
