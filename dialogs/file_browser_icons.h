// The browser's 16-pixel row images, drawn in code so that no bitmap ships
// for them, at the page's zoom.
#pragma once

#include <QIcon>

#include "dialogs/file_browser_model.h"

namespace cadenzo::dialogs {

inline constexpr int kRowImageSide = 16;

// kRowImageSide × zoom pixels square; a null icon for RowImage::None (the
// parent row). Needs a QGuiApplication.
QIcon rowIcon(RowImage image, int zoom);

}  // namespace cadenzo::dialogs
