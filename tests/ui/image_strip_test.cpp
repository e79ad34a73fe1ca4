/*
 * Cuts bitmaps into cells with ImageStrip and checks the result pixel by pixel. The bitmap is
 * divided into whole cells from the left, exact magenta becomes transparent, and a cell is then
 * either fetched as an image or drawn at a position. Test colours are opaque and distinct, so
 * copied, keyed and untouched pixels can be told apart.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "ui/image_strip.h"

namespace cadenzo::ui {
namespace {

const QColor kMagenta(255, 0, 255);

// Cells of cellWidth × height side by side, each filled with its colour.
QImage cellsImage(int cellWidth, int height, const std::vector<QColor>& colors, int extraWidth = 0) {
  QImage image(cellWidth * static_cast<int>(colors.size()) + extraWidth, height, QImage::Format_RGB32);
  // Spare columns stay gray, which none of the cells uses, so they would show if they leaked into
  // a cell.
  image.fill(Qt::gray);
  QPainter painter(&image);
  for (size_t i = 0; i < colors.size(); ++i)
    painter.fillRect(static_cast<int>(i) * cellWidth, 0, cellWidth, height, colors[i]);
  return image;
}

// An image without pixels passes, so the size has to be checked separately.
bool allPixels(const QImage& image, QRgb expected) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != expected) return false;
  return true;
}

TEST(ImageStrip, CellsComeFromTheirOwnColumns) {
  const std::vector<QColor> colors = {Qt::red, Qt::green, Qt::blue, QColor(10, 20, 30)};
  // Three spare columns at the right end make no cell.
  const ImageStrip strip(cellsImage(5, 3, colors, 3), 5, 3);
  // 4 cells of 5 columns plus 3 spare ones make 23 columns, and 23 / 5 leaves 4 whole cells.
  ASSERT_EQ(strip.cellCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const QImage cell = strip.cell(i);
    EXPECT_EQ(cell.size(), QSize(5, 3));
    EXPECT_EQ(cell.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(allPixels(cell, colors[static_cast<size_t>(i)].rgba())) << "cell " << i;
  }
  for (const int missing : {-1, 4, 100}) EXPECT_TRUE(strip.cell(missing).isNull()) << missing;
}

// Three of the kept colours miss magenta by one step in a single channel, so any tolerance in the
// match fails here.
TEST(ImageStrip, OnlyExactMagentaIsTransparent) {
  const std::vector<QColor> kept = {QColor(254, 0, 255), QColor(255, 1, 255), QColor(255, 0, 254), Qt::black,
                                    Qt::white};
  QImage bitmap(static_cast<int>(kept.size()) + 1, 1, QImage::Format_RGB32);
  bitmap.setPixelColor(0, 0, kMagenta);
  for (size_t i = 0; i < kept.size(); ++i) bitmap.setPixelColor(static_cast<int>(i) + 1, 0, kept[i]);
  const ImageStrip strip(bitmap, bitmap.width(), 1);
  const QImage cell = strip.cell(0);
  EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0);
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(cell.pixel(static_cast<int>(i) + 1, 0), kept[i].rgba()) << kept[i].name().toStdString();
}

TEST(ImageStrip, BitmapsThatDoNotFitTheCellSize) {
  const struct {
    QSize bitmap;
    int expectedCells;
    int opaqueRows;  // rows of each 4 × 3 cell that come from the bitmap
  } cases[] = {
      {{3, 3}, 0, 0},   // narrower than one cell
      {{0, 0}, 0, 0},   // null image
      {{8, 3}, 2, 3},   // exact
      {{11, 3}, 2, 3},  // partial cell dropped
      {{8, 2}, 2, 2},   // shorter: the last row is transparent
      {{8, 7}, 2, 3},   // taller: cut at the cell height
  };
  for (const auto& c : cases) {
    QImage bitmap;
    // An empty size leaves the default null QImage, which has to give no cells.
    if (!c.bitmap.isEmpty()) {
      bitmap = QImage(c.bitmap, QImage::Format_RGB32);
      bitmap.fill(Qt::red);
    }
    const ImageStrip strip(bitmap, 4, 3);
    ASSERT_EQ(strip.cellCount(), c.expectedCells) << c.bitmap.width() << "x" << c.bitmap.height();
    for (int i = 0; i < strip.cellCount(); ++i) {
      const QImage cell = strip.cell(i);
      ASSERT_EQ(cell.size(), QSize(4, 3));
      // Rows below a shorter bitmap must be 0, fully transparent, while the cell keeps its 3 rows:
      // for 8 x 2, rows 0 and 1 are red and row 2 is 0.
      for (int y = 0; y < 3; ++y)
        EXPECT_EQ(cell.pixel(0, y), y < c.opaqueRows ? QColor(Qt::red).rgba() : 0u)
            << c.bitmap.width() << "x" << c.bitmap.height() << " row " << y;
    }
  }
}

TEST(ImageStrip, DrawPaintsOneCellAndLeavesMagentaAndMissingCellsAlone) {
  QImage bitmap = cellsImage(4, 4, {Qt::red, Qt::blue});
  bitmap.setPixelColor(5, 1, kMagenta);  // inside cell 1
  const ImageStrip strip(bitmap, 4, 4);

  QImage canvas(12, 12, QImage::Format_RGB32);
  canvas.fill(Qt::green);
  const QImage untouched = canvas;
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    for (const int missing : {-1, 2, 5}) strip.draw(painter, 3, 3, missing);
  }
  EXPECT_EQ(canvas, untouched);

  {
    QPainter painter(&canvas);
    strip.draw(painter, 3, 5, 1);
  }
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inCell = x >= 3 && x < 7 && y >= 5 && y < 9;
      // Bitmap pixel (5, 1) is column 1, row 1 of cell 1, since 5 - 4 = 1; drawn at (3, 5) it
      // lands on (4, 6), where the green canvas has to show through.
      const bool keyed = x == 3 + 1 && y == 5 + 1;
      const QColor expected = inCell && !keyed ? QColor(Qt::blue) : QColor(Qt::green);
      ASSERT_EQ(canvas.pixelColor(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace cadenzo::ui
