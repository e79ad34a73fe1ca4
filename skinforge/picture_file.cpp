#include "skinforge/picture_file.h"

#include <QFileInfo>
#include <QImageReader>

namespace cadenzo::skinforge {

std::optional<QImage> loadPicture(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  QImageReader reader(path);
  const QSize size = reader.size();
  // The size is read from the header first, so a huge bitmap is never decoded.
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return std::nullopt;
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace cadenzo::skinforge
