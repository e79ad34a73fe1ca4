/*
 * Cuts a strip into separate images once, when it is added, so that drawing a symbol later is a
 * plain copy by index.
 */
#include "skinforge/image_list.h"

#include <QPainter>
#include <algorithm>

namespace cadenzo::skinforge {

// Cells are appended, so a caller replacing a strip calls clear() first. A strip 140 wide with
// 23-pixel cells gives 6 cells.
void ImageList::addMasked(const QImage& bitmap, QColor transparent) {
  if (cellSize_.isEmpty() || bitmap.isNull()) return;
  // Alpha is forced to opaque on both sides of the comparison, so only red, green and blue decide.
  const QRgb key = transparent.rgb() | 0xff000000u;
  const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
  const int cells = source.width() / cellSize_.width();
  for (int i = 0; i < cells; ++i) {
    QImage cell(cellSize_, QImage::Format_ARGB32);
    // Rows that a shorter bitmap doesn't supply stay transparent.
    cell.fill(Qt::transparent);
    const int rows = std::min(cellSize_.height(), source.height());
    for (int y = 0; y < rows; ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + i * cellSize_.width();
      auto* to = reinterpret_cast<QRgb*>(cell.scanLine(y));
      for (int x = 0; x < cellSize_.width(); ++x) to[x] = (from[x] | 0xff000000u) == key ? 0u : from[x] | 0xff000000u;
    }
    cells_.push_back(std::move(cell));
  }
}

QImage ImageList::cell(int index) const {
  if (index < 0 || index >= count()) return {};
  return cells_[static_cast<size_t>(index)];
}

void ImageList::draw(QPainter& painter, int x, int y, int index) const {
  if (index < 0 || index >= count()) return;
  painter.drawImage(x, y, cells_[static_cast<size_t>(index)]);
}

}  // namespace cadenzo::skinforge
