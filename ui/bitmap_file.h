// Skin bitmaps come from files a user was handed, so they are read with care:
// Windows BMP only, and the size in the header is checked before any pixel
// memory is allocated.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cadenzo::ui {

// The BMP file at path (a file name or a ":/" resource) as an opaque
// Format_RGB32 image; an alpha channel in the file is ignored, as on the
// phone. A null image when path is no regular file, is not a BMP, has a
// damaged header, or is wider or taller than maxSize. Rows that a truncated
// file lacks are black.
QImage loadBitmapFile(const QString& path, QSize maxSize);

}  // namespace cadenzo::ui
