/*
 * Loads the built-in skin's bitmaps from the program's resources and cuts the program icon out of
 * the status strip.
 */
#include "skinforge/builtin_pictures.h"

#include <QPixmap>

namespace cadenzo::skinforge {
namespace {

// A path that can't be loaded gives a null image, which the conversion passes on as null.
QImage resource(const char* path) { return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32); }

}  // namespace

QImage builtinBackground() { return resource(":/skinforge/builtin-skin/background.bmp"); }
QImage builtinStatusStrip() { return resource(":/skinforge/builtin-skin/status.bmp"); }
QImage builtinNumberStrip() { return resource(":/skinforge/builtin-skin/number.bmp"); }
QImage builtinRepeatStrip() { return resource(":/skinforge/builtin-skin/playoption.bmp"); }

QIcon programIcon() {
  // Cell 1 of the status strip, magenta made transparent as the player does.
  QImage cell = builtinStatusStrip().copy(23, 0, 23, 23).convertToFormat(QImage::Format_ARGB32);
  // The mask drops the alpha byte before the comparison; writing 0 clears alpha too, which needs
  // the ARGB32 format.
  for (int y = 0; y < cell.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
    for (int x = 0; x < cell.width(); ++x)
      if ((row[x] & 0xffffff) == 0xff00ff) row[x] = 0;
  }
  // Fast scaling from 23 to 32 pixels blends no neighbours, so the symbol's edges stay hard.
  return QIcon(QPixmap::fromImage(cell.scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

}  // namespace cadenzo::skinforge
