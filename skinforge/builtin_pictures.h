// The pictures the skin builder starts with: the player's built-in skin, so
// that the preview works before any file is chosen.
#pragma once

#include <QIcon>
#include <QImage>

namespace cadenzo::skinforge {

QImage builtinBackground();
QImage builtinStatusStrip();
QImage builtinNumberStrip();
QImage builtinRepeatStrip();

// The status symbol "playing", as the program's icon.
QIcon programIcon();

}  // namespace cadenzo::skinforge
