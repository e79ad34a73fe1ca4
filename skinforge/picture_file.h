// Reading the bitmaps a skin designer picks.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace cadenzo::skinforge {

// Larger pictures than a skin can use are refused rather than decoded.
inline constexpr int kMaxPictureSide = 4096;

// The picture in the file at path as Format_RGB32, so that it can be painted
// on; nullopt when the file is missing, not a picture Qt reads, or larger
// than kMaxPictureSide on a side.
std::optional<QImage> loadPicture(const QString& path);

}  // namespace cadenzo::skinforge
