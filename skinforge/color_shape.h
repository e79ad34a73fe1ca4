// A filled rectangle with a one-pixel black outline whose fill is a colour
// of the skin being built.
#pragma once

#include <QColor>
#include <QWidget>

namespace cadenzo::skinforge {

class ColorShape : public QWidget {
 public:
  explicit ColorShape(QWidget* parent = nullptr) : QWidget(parent) {}

  QColor brushColor() const { return brush_; }
  void setBrushColor(const QColor& color) {
    brush_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor brush_ = Qt::white;
};

}  // namespace cadenzo::skinforge
