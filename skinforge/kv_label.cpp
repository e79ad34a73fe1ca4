/*
 * Paints a label's text itself, with flags that textFlags() derives from the alignment and the
 * vCenter_ setting and that sizeHint() shares, so measuring and drawing agree. Hovering over a
 * link label swaps the font colour, cursor and underline and saves the resting colour for the way
 * back. A click is a left press followed by a release inside the label.
 */
#include "skinforge/kv_label.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace cadenzo::skinforge {

TKvLabel::TKvLabel(QWidget* parent) : TKvLabel(QString(), parent) {}

// Word wrap on matches vCenter_ being false at the start; plain text keeps markup in the text from
// being interpreted.
TKvLabel::TKvLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
}

void TKvLabel::setDrawType(TDrawType type) {
  drawType_ = type;
  // The relief changes sizeHint(), so layouts have to ask again.
  updateGeometry();
  update();
}

void TKvLabel::setTransparent(bool on) {
  transparent_ = on;
  update();
}

void TKvLabel::setVCenter(bool on) {
  vCenter_ = on;
  setWordWrap(!on);
  update();
}

void TKvLabel::setLinkType(bool on) {
  // Turning the link off while hovered leaves the label as the leave would.
  if (!on && hovered_) leaveEvent(nullptr);
  // Changed last, because leaveEvent() does nothing once linkType_ is false.
  linkType_ = on;
}

QColor TKvLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void TKvLabel::setFontColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
  update();
}

// Only the horizontal part of alignment() counts; the vertical place follows vCenter_.
int TKvLabel::textFlags() const {
  int flags = 0;
  const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
  if (horizontal & Qt::AlignRight) {
    flags |= Qt::AlignRight;
  } else if (horizontal & Qt::AlignHCenter) {
    flags |= Qt::AlignHCenter;
  } else {
    flags |= Qt::AlignLeft;
  }
  flags |= vCenter_ ? (Qt::TextSingleLine | Qt::AlignVCenter) : (Qt::TextWordWrap | Qt::AlignTop);
  return flags | Qt::TextExpandTabs;
}

QSize TKvLabel::sizeHint() const {
  // An empty text is measured as one space; relief needs one pixel more each way.
  const QString measured = text().isEmpty() ? QStringLiteral(" ") : text();
  // The 10000-pixel box is wide enough that ordinary text wraps only at its own line breaks.
  QSize size = fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), textFlags(), measured).size();
  if (isEnabled() && drawType_ != TDrawType::dtNone) size += QSize(1, 1);
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TKvLabel::minimumSizeHint() const { return sizeHint(); }

void TKvLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setFont(font());
  const QRect r = contentsRect();
  const int flags = textFlags();
  const QString shown = text();
  // Disabled text has no relief, which is why sizeHint() adds no pixel for it.
  if (!isEnabled()) {
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(r, flags, shown);
    return;
  }
  switch (drawType_) {
    case TDrawType::dtLowered:
      painter.setPen(Qt::white);
      painter.drawText(r.translated(1, 1), flags, shown);
      painter.setPen(fontColor());
      painter.drawText(r, flags, shown);
      break;
    case TDrawType::dtRaised:
      painter.setPen(Qt::white);
      painter.drawText(r.translated(-1, -1), flags, shown);
      painter.setPen(fontColor());
      painter.drawText(r.translated(1, 1), flags, shown);
      break;
    case TDrawType::dtNone:
      painter.setPen(fontColor());
      painter.drawText(r, flags, shown);
      break;
  }
}

void TKvLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  // A second enter without a leave must not save the hover colour as the resting one.
  if (!linkType_ || hovered_) return;
  hovered_ = true;
  setCursor(Qt::PointingHandCursor);
  oldColor_ = fontColor();
  setFontColor(aboveColor_);
  if (!mouseMoveNoUnderLine_) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
  }
}

void TKvLabel::leaveEvent(QEvent* event) {
  if (event != nullptr) QLabel::leaveEvent(event);
  if (!linkType_ || !hovered_) return;
  hovered_ = false;
  unsetCursor();
  // A colour given to setOldColor() during the hover takes effect here.
  setFontColor(oldColor_);
  QFont f = font();
  f.setUnderline(false);
  setFont(f);
}

// The label takes its own clicks: a press never reaches the widget under it.
void TKvLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

void TKvLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = pressed_;
  // Cleared for a release of any button and before the signal, since a slot may open a modal
  // dialog.
  pressed_ = false;
  event->accept();
  // Qt sends the release to the label that got the press, so dragging off it before letting go
  // cancels the click.
  if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace cadenzo::skinforge
