#include "ui/image_strip.h"

#include <QPainter>

#include <algorithm>

namespace cadenzo::ui {

namespace {

constexpr QRgb kMagenta = 0xffff00ff;

}  // namespace

ImageStrip::ImageStrip(const QImage& bitmap, int cellWidth, int cellHeight)
    : cellWidth_(cellWidth > 0 ? cellWidth : 0), cellHeight_(cellHeight > 0 ? cellHeight : 0) {
  if (cellWidth_ == 0 || cellHeight_ == 0 || bitmap.isNull()) return;
  cellCount_ = bitmap.width() / cellWidth_;
  if (cellCount_ == 0) return;
  // Opaque first, so that an alpha channel in the file counts for nothing;
  // copy() fills what lies below a short bitmap with 0, which is transparent.
  cells_ = bitmap.convertToFormat(QImage::Format_RGB32)
               .convertToFormat(QImage::Format_ARGB32)
               .copy(0, 0, cellCount_ * cellWidth_, cellHeight_);
  const int height = std::min(bitmap.height(), cellHeight_);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(cells_.scanLine(y));
    for (int x = 0; x < cells_.width(); ++x) {
      if (line[x] == kMagenta) line[x] = 0;
    }
  }
}

QImage ImageStrip::cell(int index) const {
  if (!hasCell(index)) return {};
  return cells_.copy(index * cellWidth_, 0, cellWidth_, cellHeight_);
}

void ImageStrip::draw(QPainter& painter, int x, int y, int index) const {
  if (!hasCell(index)) return;
  painter.drawImage(x, y, cells_, index * cellWidth_, 0, cellWidth_, cellHeight_);
}

}  // namespace cadenzo::ui
