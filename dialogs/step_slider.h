// The effect pages' slider: no thumb, a thin coloured bar, moved one whole
// step at a time by the arrow keys (and, on this player, by the pointer).
// It reports a value scaled to its range, truncated. Orientation comes from
// its own size: lower than wide is horizontal. Painted in logical pixels at
// the zoom its page sets, so it stays sharp at every zoom. User-interface
// thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

namespace cadenzo::dialogs {

class StepSlider : public QWidget {
  Q_OBJECT

 public:
  // COLORREF 0x3C982A, which stores blue, green, red: red 0x2A, green 0x98, blue 0x3C.
  static constexpr QRgb kBarColor = 0xFF2A983C;

  explicit StepSlider(QWidget* parent = nullptr);

  // step × (max − min) ÷ steps in double precision, truncated; 0 without steps.
  int32_t value() const;
  // step = value ÷ ((max − min) ÷ steps), clamped to min..max, truncated.
  void setValue(int32_t value, bool redraw = true);
  int32_t rangeMin() const { return rangeMin_; }
  int32_t rangeMax() const { return rangeMax_; }
  // Clamps the step into min..max; decides the orientation again.
  void setRange(int32_t minimum, int32_t maximum);
  int32_t stepCount() const { return stepCount_; }
  void setStepCount(int32_t steps);  // decides the orientation again
  int32_t step() const { return stepPos_; }
  // Logical pixels left free at both ends of the track.
  void setMargin(int32_t logicalPixels);
  void setShowTicks(bool on);
  // Logical pixels become zoom device pixels.
  void setZoom(int zoom);
  int zoom() const { return zoom_; }
  bool horizontal() const { return horizontal_; }

  // One picture behind every slider of the program (the equalizer's); a null
  // image removes it. Redraws the given slider.
  static void setBackgroundImage(const QImage& image, StepSlider* redraw = nullptr);

 signals:
  // A key (or the pointer) changed the step; never sent for an unchanged one.
  void stepChanged(int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Tab and Backtab are keys like any other: swallowed.
  bool event(QEvent* event) override;

 private:
  QSize logicalSize() const;
  void decideOrientation();
  // Moves by delta steps within rangeMin..stepCount; reports a change.
  void moveStep(int delta);
  void setStepByUser(int64_t step);
  void setStepFromPointer(QPointF devicePosition);
  // To the previous or next control of the enclosing page, never out of it.
  void moveFocus(bool next);

  int32_t stepPos_ = 0;
  int32_t rangeMin_ = 0;
  int32_t rangeMax_ = 0;
  int32_t stepCount_ = 0;
  int32_t margin_ = 0;
  bool showTicks_ = true;
  bool horizontal_ = true;
  int zoom_ = 1;
  int wheelAngle_ = 0;  // eighths of a degree not yet turned into a step
};

}  // namespace cadenzo::dialogs
