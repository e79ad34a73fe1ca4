/*
 * Checks how ImageList cuts a horizontal strip into equal cells and turns one mask colour
 * transparent. stripOf builds its strips in a format without alpha, so transparency seen in a cell
 * comes from the list. The tests read cells back by index, then draw one onto a canvas to see
 * which pixels the painter leaves alone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "skinforge/image_list.h"

namespace cadenzo::skinforge {
namespace {

QImage stripOf(const std::vector<QColor>& cells, QSize cell) {
  QImage image(cell.width() * static_cast<int>(cells.size()), cell.height(), QImage::Format_RGB32);
  for (size_t i = 0; i < cells.size(); ++i) {
    QPainter p(&image);
    p.fillRect(static_cast<int>(i) * cell.width(), 0, cell.width(), cell.height(), cells[i]);
  }
  return image;
}

TEST(ImageList, CutsWholeCellsLeftToRight) {
  const QSize cell(10, 7);
  QImage strip = stripOf({Qt::red, Qt::green, Qt::blue}, cell);
  // A remainder narrower than a cell is no cell.
  strip = strip.copy(0, 0, 34, 7);
  // The copy widened the 30-pixel strip to 34, so three 10-pixel cells fit and 4 columns are left
  // over.
  ImageList list(cell);
  list.addMasked(strip, Qt::magenta);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.cell(0).pixelColor(9, 6), QColor(Qt::red));
  EXPECT_EQ(list.cell(1).pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(list.cell(2).pixelColor(5, 3), QColor(Qt::blue));
  EXPECT_TRUE(list.cell(3).isNull());
  EXPECT_TRUE(list.cell(-1).isNull());

  ImageList narrow(cell);
  narrow.addMasked(strip.copy(0, 0, 9, 7), Qt::magenta);
  EXPECT_EQ(narrow.count(), 0);
}

TEST(ImageList, TheMaskColourIsTransparentInEveryCell) {
  const QSize cell(4, 4);
  QImage strip = stripOf({Qt::black, Qt::white}, cell);
  strip.setPixelColor(5, 2, Qt::black);
  ImageList list(cell);
  list.addMasked(strip, Qt::black);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.cell(0).pixelColor(2, 2).alpha(), 0);
  EXPECT_EQ(list.cell(1).pixelColor(1, 2).alpha(), 0);
  EXPECT_EQ(list.cell(1).pixelColor(0, 0), QColor(Qt::white));

  QImage canvas(8, 8, QImage::Format_RGB32);
  canvas.fill(Qt::yellow);
  QPainter p(&canvas);
  // Cell 1 lands at (2, 2), so its masked pixel (1, 2), which is column 5 of the strip, falls on
  // canvas (3, 4).
  list.draw(p, 2, 2, 1);
  list.draw(p, 0, 0, 7);  // out of range: nothing
  p.end();
  EXPECT_EQ(canvas.pixelColor(3, 4), QColor(Qt::yellow));  // the masked pixel
  EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::yellow));
}

}  // namespace
}  // namespace cadenzo::skinforge
