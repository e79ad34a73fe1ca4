/*
 * Paints the file browser's row pictures at run time. rowIcon clears a square pixmap to
 * transparent, scales a painter by the zoom and passes it to one drawing helper. The helpers work
 * in unscaled 16 by 16 coordinates and set their own pens and brushes, so they depend on no
 * earlier painter state.
 */
#include "dialogs/file_browser_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace cadenzo::dialogs {
namespace {

void drawFolder(QPainter& painter) {
  painter.setPen(QColor(0x80, 0x60, 0x00));
  painter.setBrush(QColor(0xf0, 0xc8, 0x40));
  painter.drawRect(1, 3, 6, 2);  // tab
  painter.drawRect(1, 5, 13, 9);
}

void drawFile(QPainter& painter) {
  QPainterPath page;
  page.moveTo(3, 1);
  page.lineTo(10, 1);
  page.lineTo(13, 4);
  page.lineTo(13, 14);
  page.lineTo(3, 14);
  page.closeSubpath();
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.drawLine(10, 1, 10, 4);  // folded corner
  painter.drawLine(10, 4, 13, 4);
}

void drawBox(QPainter& painter, bool ticked) {
  painter.setPen(QColor(0x30, 0x30, 0x30));
  painter.setBrush(Qt::white);
  painter.drawRect(2, 2, 11, 11);
  if (!ticked) return;
  painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
  painter.drawLine(4, 8, 7, 11);
  painter.drawLine(7, 11, 12, 4);
}

}  // namespace

QIcon rowIcon(RowImage image, int zoom) {
  if (image == RowImage::None) return {};
  QPixmap pixmap(kRowImageSide * zoom, kRowImageSide * zoom);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // At zoom 2 the pixmap is 32 pixels wide, x = 13 lands at 26, and the pens widen too.
  painter.scale(zoom, zoom);
  switch (image) {
    case RowImage::Folder: drawFolder(painter); break;
    case RowImage::File: drawFile(painter); break;
    case RowImage::EmptyBox:
    case RowImage::TickedBox: drawBox(painter, image == RowImage::TickedBox); break;
    case RowImage::None: break;
  }
  // Painting ends before the icon takes the pixmap.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace cadenzo::dialogs
