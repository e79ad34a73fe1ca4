#include "dialogs/step_slider.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/page.h"

namespace cadenzo::dialogs {
namespace {

// Logical pixels; the Part gives the bar and tick offsets from the centre line.
constexpr double kHorizontalBarThickness = 2;
constexpr double kVerticalBarLeft = 2;  // left of the centre line
constexpr double kVerticalBarWidth = 4;
constexpr double kTickTop = 4;
constexpr double kTickBottom = 7;  // exclusive
constexpr int kDashOn = 4;         // focus frame dashes along its path
constexpr int kDashOff = 2;
constexpr int kWheelNotch = 120;  // eighths of a degree

QImage& sharedBackground() {
  static QImage image;
  return image;
}

// Every pixel value is truncated at the end; far-off values are held to a
// range an int can take, so truncation is defined for any input.
int toPixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e7, 1e7));
}

int32_t truncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(
      std::clamp<double>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Where a slider draws, in logical pixels, as floating point (truncated when drawn).
struct Track {
  double left = 0, top = 0, width = 0, height = 0;
  double centre = 0;  // across the slider: y of horizontal ones, x of vertical ones
};

Track trackOf(QSize size, bool horizontal, int32_t margin) {
  Track t;
  t.left = 0;
  t.top = 0;
  t.width = size.width();
  t.height = size.height();
  if (horizontal) {
    t.left = margin;
    t.width = size.width() - 2.0 * margin;
    t.centre = size.height() / 2.0 + 0.5;
  } else {
    t.top = margin;
    t.height = size.height() - 2.0 * margin;
    t.centre = size.width() / 2.0 + 0.5;
  }
  return t;
}

void fillSpan(QPainter& painter, double x0, double y0, double x1, double y1, const QColor& color) {
  const int left = toPixel(x0), top = toPixel(y0), right = toPixel(x1), bottom = toPixel(y1);
  if (right > left && bottom > top) painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

// The frame's path runs down the left edge, along the bottom, up the right
// edge and back along the top; each corner starts the next side, and the
// dash pattern carries on round the corners.
void paintFocusFrame(QPainter& painter, QSize size) {
  const int w = size.width(), h = size.height();
  if (w < 2 || h < 2) return;
  int along = 0;
  const auto dot = [&](int x, int y) {
    if (along++ % (kDashOn + kDashOff) < kDashOn) painter.fillRect(QRect(x, y, 1, 1), Qt::black);
  };
  for (int y = 0; y < h - 1; ++y) dot(0, y);
  for (int x = 0; x < w - 1; ++x) dot(x, h - 1);
  for (int y = h - 1; y > 0; --y) dot(w - 1, y);
  for (int x = w - 1; x > 0; --x) dot(x, 0);
}

}  // namespace

StepSlider::StepSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent covers every pixel with white or the background picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  decideOrientation();
}

int32_t StepSlider::value() const {
  if (stepCount_ == 0) return 0;
  const double span = static_cast<double>(rangeMax_) - rangeMin_;
  return truncateToInt32(stepPos_ * (span / (stepCount_ * 100.0)) * 100);
}

void StepSlider::setValue(int32_t value, bool redraw) {
  const double span = static_cast<double>(rangeMax_) - rangeMin_;
  const double perStep = stepCount_ == 0 ? 0 : (span / (stepCount_ * 100.0)) * 100;
  // Without steps (or range) no value converts; the slider goes to its lowest step.
  double step = perStep == 0 ? 0 : value / perStep;
  if (!std::isfinite(step)) step = 0;
  step = std::max<double>(rangeMin_, std::min<double>(step, rangeMax_));
  stepPos_ = static_cast<int32_t>(step);
  if (redraw) update();
}

void StepSlider::setRange(int32_t minimum, int32_t maximum) {
  rangeMin_ = minimum;
  rangeMax_ = maximum;
  stepPos_ = std::max(rangeMin_, std::min(stepPos_, rangeMax_));
  decideOrientation();
  update();
}

void StepSlider::setStepCount(int32_t steps) {
  stepCount_ = steps;
  decideOrientation();
  update();
}

void StepSlider::setMargin(int32_t logicalPixels) {
  margin_ = logicalPixels;
  update();
}

void StepSlider::setShowTicks(bool on) {
  showTicks_ = on;
  update();
}

void StepSlider::setZoom(int zoom) {
  zoom_ = std::max(1, zoom);
  update();
}

void StepSlider::setBackgroundImage(const QImage& image, StepSlider* redraw) {
  sharedBackground() = image;
  if (redraw) redraw->update();
}

QSize StepSlider::logicalSize() const { return {width() / zoom_, height() / zoom_}; }

void StepSlider::decideOrientation() {
  const QSize size = logicalSize();
  horizontal_ = size.height() < size.width();
}

void StepSlider::moveStep(int delta) { setStepByUser(static_cast<int64_t>(stepPos_) + delta); }

void StepSlider::setStepByUser(int64_t step) {
  const int32_t next = static_cast<int32_t>(std::max<int64_t>(rangeMin_, std::min<int64_t>(step, stepCount_)));
  if (next == stepPos_) return;
  stepPos_ = next;
  update();
  emit stepChanged(stepPos_);
}

// The nearest step to the pointer along the track: the inverse of where
// paintEvent puts the bar's end for a step.
void StepSlider::setStepFromPointer(QPointF devicePosition) {
  const Track t = trackOf(logicalSize(), horizontal_, margin_);
  const double span = static_cast<double>(rangeMax_) - rangeMin_;
  const double stepValue = stepCount_ == 0 ? 0 : std::trunc(span / stepCount_ + 0.5);
  double step;
  if (horizontal_) {
    step = (devicePosition.x() / zoom_ - t.left) * span / (t.width * stepValue);
  } else {
    const double denominator = stepCount_ * stepValue - rangeMin_;
    step = (devicePosition.y() / zoom_ - t.top) * denominator / (t.height * stepValue);
  }
  if (!std::isfinite(step)) return;
  setStepByUser(static_cast<int64_t>(std::clamp(std::round(step), -4e9, 4e9)));
}

void StepSlider::moveFocus(bool next) {
  QWidget* scope = window();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<Page*>(w)) {
      scope = w;
      break;
    }
  }
  QWidget* candidate = this;
  while (true) {
    candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (candidate == this || candidate == nullptr) return;
    if (candidate != scope && scope->isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus) &&
        !candidate->focusProxy() && candidate->isVisibleTo(scope) && candidate->isEnabled()) {
      candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void StepSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.scale(zoom_, zoom_);
  const QSize size = logicalSize();

  const QImage& background = sharedBackground();
  if (!background.isNull()) painter.drawImage(QPoint(0, 0), background, QRect(QPoint(0, 0), size));

  if (hasFocus()) paintFocusFrame(painter, size);

  const Track t = trackOf(size, horizontal_, margin_);
  const double span = static_cast<double>(rangeMax_) - rangeMin_;
  const double stepValue = stepCount_ == 0 ? 0 : std::trunc(span / stepCount_ + 0.5);
  const QColor bar = QColor::fromRgb(kBarColor);

  if (!horizontal_) {
    if (span != 0) {
      const double barTop = t.top + t.height * stepPos_ * stepValue / (stepCount_ * stepValue - rangeMin_);
      if (std::isfinite(barTop)) {
        const double x = t.centre - kVerticalBarLeft;
        fillSpan(painter, x, barTop, x + kVerticalBarWidth, t.top + t.height, bar);
      }
    }
    return;
  }

  if (span != 0 && stepPos_ != 0) {
    fillSpan(painter, t.left, t.centre, t.left + t.width * stepPos_ * stepValue / span,
             t.centre + kHorizontalBarThickness, bar);
  }

  if (showTicks_ && stepCount_ > 0) {
    const double tickTop = t.centre + kTickTop, tickBottom = t.centre + kTickBottom;
    const auto tickAt = [&](double x) { fillSpan(painter, x, tickTop, std::trunc(x) + 1, tickBottom, Qt::black); };
    if (span != 0) {
      const double perStep = t.width * stepValue / span;
      const double last = t.left + t.width * (stepCount_ - 1.0) * stepValue / span;
      if (!(perStep > 0) || !std::isfinite(perStep)) {
        tickAt(t.left);
      } else if (perStep < 1) {
        // Closer than a pixel apart: every column up to the last one has a tick.
        fillSpan(painter, t.left, tickTop, std::trunc(std::min(last, t.left + t.width)) + 1, tickBottom, Qt::black);
      } else {
        for (int32_t i = 0; i < stepCount_; ++i) {
          const double x = t.left + t.width * i * stepValue / span;
          if (x > size.width()) break;
          tickAt(x);
        }
      }
    }
    tickAt(std::trunc(t.left + t.width) - 1);
  }
}

void StepSlider::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  switch (key) {
    case Qt::Key_Left: horizontal_ ? moveStep(-1) : moveFocus(false); break;
    case Qt::Key_Right: horizontal_ ? moveStep(1) : moveFocus(true); break;
    case Qt::Key_Up: horizontal_ ? moveFocus(false) : moveStep(-1); break;
    case Qt::Key_Down: horizontal_ ? moveFocus(true) : moveStep(1); break;
    // Back, the soft keys and the action key belong to the page around the slider.
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return;
    default: break;
  }
  event->accept();
}

bool StepSlider::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QWidget::event(event);
}

void StepSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setStepFromPointer(event->position());
}

void StepSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  setStepFromPointer(event->position());
}

// Turning the wheel away from the user moves the bar's end up or to the
// right, the way the Up key does on a vertical slider and Right on a horizontal one.
void StepSlider::wheelEvent(QWheelEvent* event) {
  const int64_t angle = static_cast<int64_t>(wheelAngle_) + event->angleDelta().y();
  const int64_t notches = angle / kWheelNotch;
  wheelAngle_ = static_cast<int>(angle % kWheelNotch);
  if (notches != 0) setStepByUser(static_cast<int64_t>(stepPos_) + (horizontal_ ? notches : -notches));
  event->accept();
}

void StepSlider::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void StepSlider::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void StepSlider::resizeEvent(QResizeEvent* event) {
  decideOrientation();
  QWidget::resizeEvent(event);
}

}  // namespace cadenzo::dialogs
