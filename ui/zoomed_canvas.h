// A widget painted in logical pixels: the paint function draws at zoom 1 and
// the painter's scale transform brings it to device pixels, so text stays
// sharp and bitmaps are scaled without smoothing. Child widgets are placed in
// logical pixels too. User-interface thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

class QPainter;

namespace cadenzo::ui {

class ZoomedCanvas : public QWidget {
 public:
  // painter is scaled by the zoom and clipped to dirty; dirty is in logical
  // pixels of this widget, rounded outwards.
  using PaintFunction = std::function<void(QPainter& painter, const QRect& dirty)>;

  ZoomedCanvas(int zoom, QWidget* parent);

  int zoom() const { return zoom_; }
  void setPaintFunction(PaintFunction paint) { paint_ = std::move(paint); }
  // In the logical pixels of the parent (a canvas of the same zoom, or the
  // phone window).
  void setLogicalGeometry(const QRect& rect);
  QRect logicalGeometry() const { return logical_; }
  QRect logicalRect() const { return {QPoint(0, 0), logical_.size()}; }
  // Schedules a repaint of the logical rectangle.
  void invalidate(const QRect& rect);
  void invalidateAll() { update(); }

  QRect toDevice(const QRect& logical) const;
  QRect toLogical(const QRect& device) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int zoom_;
  QRect logical_;
  PaintFunction paint_;
};

}  // namespace cadenzo::ui
