// The browser's 16-pixel row images, drawn in code so that no bitmap ships
// for them.
#pragma once

#include <QIcon>

#include "dialogs/file_browser_model.h"

namespace cadenzo::dialogs {

// A null icon for RowImage::None (the parent row). Needs a QGuiApplication.
QIcon rowIcon(RowImage image);

}  // namespace cadenzo::dialogs
