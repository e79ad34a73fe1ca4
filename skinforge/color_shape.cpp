/*
 * Paints the stored colour over the whole widget and then the outline on top.
 */
#include "skinforge/color_shape.h"

#include <QPainter>

namespace cadenzo::skinforge {

void ColorShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), brush_);
  painter.setPen(Qt::black);
  // A one-pixel pen draws one pixel beyond the width, so 114 becomes 113 to keep the right edge
  // visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace cadenzo::skinforge
