/*
 * Fills the widget with the window colour and draws the picture over it; a null picture leaves
 * just the fill.
 */
#include "skinforge/preview_image.h"

#include <QPainter>

namespace cadenzo::skinforge {

void PreviewImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.drawImage(0, 0, picture_);
}

}  // namespace cadenzo::skinforge
