// A label that can draw its text with a one-pixel relief and can act as a
// hyperlink: while the pointer is over it, a hand cursor, the hover colour and
// an underline. The skin builder uses it for its colour swatches (the font
// colour is the chosen colour) and for the link in its About box.
#pragma once

#include <QColor>
#include <QLabel>

namespace cadenzo::skinforge {

enum class TDrawType { dtNone, dtLowered, dtRaised };

class TKvLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TKvLabel(QWidget* parent = nullptr);
  TKvLabel(const QString& text, QWidget* parent = nullptr);

  TDrawType drawType() const { return drawType_; }
  void setDrawType(TDrawType type);

  // A transparent label leaves what lies under it; otherwise it fills itself
  // with the palette's Window colour before the text.
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);

  // Single line, vertically centred; without it the text wraps at words.
  bool vCenter() const { return vCenter_; }
  void setVCenter(bool on);

  bool linkType() const { return linkType_; }
  void setLinkType(bool on);

  // Font colour while the pointer is over a link label.
  QColor aboveColor() const { return aboveColor_; }
  void setAboveColor(const QColor& color) { aboveColor_ = color; }

  // Resting font colour: saved on hover, restored when the pointer leaves.
  QColor oldColor() const { return oldColor_; }
  void setOldColor(const QColor& color) { oldColor_ = color; }

  bool mouseMoveNoUnderLine() const { return mouseMoveNoUnderLine_; }
  void setMouseMoveNoUnderLine(bool on) { mouseMoveNoUnderLine_ = on; }

  // The colour the text is drawn in (the palette's WindowText).
  QColor fontColor() const;
  void setFontColor(const QColor& color);

  bool hovered() const { return hovered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int textFlags() const;

  TDrawType drawType_ = TDrawType::dtLowered;
  bool transparent_ = false;
  bool vCenter_ = false;
  bool linkType_ = false;
  QColor aboveColor_ = Qt::blue;
  QColor oldColor_;
  bool mouseMoveNoUnderLine_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace cadenzo::skinforge
