// The preview canvas: a picture drawn at its top-left corner, unscaled; the
// rest of the widget shows the window colour.
#pragma once

#include <QImage>
#include <QWidget>

namespace cadenzo::skinforge {

class PreviewImage : public QWidget {
 public:
  explicit PreviewImage(QWidget* parent = nullptr) : QWidget(parent) {}

  QImage& picture() { return picture_; }
  const QImage& picture() const { return picture_; }
  void setPicture(const QImage& picture) {
    picture_ = picture;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace cadenzo::skinforge
