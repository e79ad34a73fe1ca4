// A bitmap cut into cells of one size that stand side by side, cell 0
// leftmost; magenta (255,0,255) is transparent. User-interface thread only.
#pragma once

#include <QImage>

class QPainter;

namespace cadenzo::ui {

class ImageStrip {
 public:
  ImageStrip() = default;
  // cellCount() is bitmap's width / cellWidth, so a bitmap narrower than one
  // cell has no cells and a partial cell at the right end is dropped. Every
  // cell is cellWidth × cellHeight: a taller bitmap is cut at the cell
  // height, and where a shorter one ends the cell is transparent.
  ImageStrip(const QImage& bitmap, int cellWidth, int cellHeight);

  int cellCount() const { return cellCount_; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  bool hasCell(int index) const { return index >= 0 && index < cellCount_; }

  // The cell as Format_ARGB32, magenta pixels with alpha 0 and every other
  // pixel opaque; a null image for a cell the strip lacks.
  QImage cell(int index) const;

  // Draws the cell with its top-left corner at (x, y); draws nothing for a
  // cell the strip lacks.
  void draw(QPainter& painter, int x, int y, int index) const;

 private:
  QImage cells_;  // Format_ARGB32, cellCount_ × cellWidth_ wide, cellHeight_ high
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int cellCount_ = 0;
};

}  // namespace cadenzo::ui
