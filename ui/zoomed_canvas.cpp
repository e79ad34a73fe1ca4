/*
 * Converts between logical and device pixels around a stored paint function. Geometry and
 * invalidated areas are multiplied by the zoom on the way to Qt; paint events are divided back
 * before the function runs.
 */
#include "ui/zoomed_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace cadenzo::ui {

// A zoom of at least 1 keeps the divisions in toLogical() valid.
ZoomedCanvas::ZoomedCanvas(int zoom, QWidget* parent) : QWidget(parent), zoom_(std::max(1, zoom)) {
  // Every paint covers its whole dirty area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZoomedCanvas::setLogicalGeometry(const QRect& rect) {
  logical_ = rect;
  setGeometry(toDevice(rect));
}

void ZoomedCanvas::invalidate(const QRect& rect) { update(toDevice(rect)); }

QRect ZoomedCanvas::toDevice(const QRect& logical) const {
  return {logical.x() * zoom_, logical.y() * zoom_, logical.width() * zoom_, logical.height() * zoom_};
}

// Rounds outwards for non-negative coordinates: at zoom 3, device x 4 with width 4 gives left 1
// and right 3, covering device pixels 3 to 8.
QRect ZoomedCanvas::toLogical(const QRect& device) const {
  const int left = device.x() / zoom_;
  const int top = device.y() / zoom_;
  const int right = (device.x() + device.width() + zoom_ - 1) / zoom_;
  const int bottom = (device.y() + device.height() + zoom_ - 1) / zoom_;
  return {left, top, right - left, bottom - top};
}

void ZoomedCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!paint_) {
    painter.fillRect(event->rect(), Qt::lightGray);
    return;
  }
  painter.scale(zoom_, zoom_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect dirty = toLogical(event->rect()).intersected(logicalRect());
  // Set after scale(), so the clip is in logical pixels.
  painter.setClipRect(dirty);
  paint_(painter, dirty);
}

}  // namespace cadenzo::ui
