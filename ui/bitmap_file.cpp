#include "ui/bitmap_file.h"

#include <QFileInfo>
#include <QImageReader>

namespace cadenzo::ui {

QImage loadBitmapFile(const QString& path, QSize maxSize) {
  // A FIFO or a device would block the reader or feed it without end.
  if (!QFileInfo(path).isFile()) return {};
  QImageReader reader(path, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (size.isEmpty() || size.width() > maxSize.width() || size.height() > maxSize.height()) return {};
  // Qt leaves the rows that a truncated file lacks uninitialised; reading into
  // a cleared image of the header's size and format keeps them black.
  QImage image(size, reader.imageFormat());
  if (image.isNull()) return {};
  image.fill(0);
  if (!reader.read(&image)) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace cadenzo::ui
