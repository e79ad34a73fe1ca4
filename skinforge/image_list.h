// A row of equal cells cut from one bitmap, with one colour drawn as
// transparent: the skin builder's status, number and repeat symbols.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <vector>

class QPainter;

namespace cadenzo::skinforge {

class ImageList {
 public:
  explicit ImageList(QSize cellSize) : cellSize_(cellSize) {}

  QSize cellSize() const { return cellSize_; }
  int count() const { return static_cast<int>(cells_.size()); }

  void clear() { cells_.clear(); }

  // Appends the bitmap's cells, left to right, width / cell width of them
  // (a remainder narrower than a cell is left out; rows below the cell height
  // too). Every pixel of the colour transparent becomes transparent.
  void addMasked(const QImage& bitmap, QColor transparent);

  // Cell index as an ARGB32 image; a null image for an index out of range.
  QImage cell(int index) const;
  QPixmap pixmap(int index) const { return QPixmap::fromImage(cell(index)); }

  // Draws cell index with its top-left corner at (x, y); nothing for an index
  // out of range.
  void draw(QPainter& painter, int x, int y, int index) const;

 private:
  QSize cellSize_;
  std::vector<QImage> cells_;
};

}  // namespace cadenzo::skinforge
