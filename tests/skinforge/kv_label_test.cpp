/*
 * Drives a TKvLabel through synthetic enter and leave events and through off-screen painting. The
 * hover tests follow the font colour, cursor and underline: entering swaps in the hover colour
 * while oldColor holds the resting one, and leaving puts that back. The paint tests grab the
 * widget into an image and look for red text and white relief on a black background, so the three
 * colours can't be confused.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include "skinforge/kv_label.h"

namespace cadenzo::skinforge {
namespace {

// sendEvent delivers the event before it returns, so the tests can check the label's state right
// away without running an event loop or moving a real pointer.
void hover(TKvLabel& label) {
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(&label, &enter);
}
void leave(TKvLabel& label) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(&label, &event);
}

TEST(KvLabelHover, WithoutLinkTypeNothingChanges) {
  TKvLabel label(QStringLiteral("Swatch"));
  label.setFontColor(Qt::darkGreen);
  hover(label);
  EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(label.fontColor(), QColor(Qt::darkGreen));
  EXPECT_FALSE(label.font().underline());
  leave(label);
  EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(label.fontColor(), QColor(Qt::darkGreen));
  EXPECT_FALSE(label.font().underline());
}

TEST(KvLabelHover, LinkShowsHandHoverColourAndUnderlineThenRestores) {
  TKvLabel label(QStringLiteral("https://example.net"));
  label.setLinkType(true);
  label.setFontColor(Qt::darkGreen);
  label.setAboveColor(Qt::red);
  hover(label);
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(label.fontColor(), QColor(Qt::red));
  EXPECT_EQ(label.oldColor(), QColor(Qt::darkGreen));
  EXPECT_TRUE(label.font().underline());
  leave(label);
  EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(label.fontColor(), QColor(Qt::darkGreen));
  EXPECT_FALSE(label.font().underline());
}

TEST(KvLabelHover, MouseMoveNoUnderLineKeepsTheFontPlain) {
  TKvLabel label(QStringLiteral("Swatch"));
  label.setLinkType(true);
  label.setMouseMoveNoUnderLine(true);
  hover(label);
  EXPECT_EQ(label.fontColor(), QColor(Qt::blue));  // the default hover colour
  EXPECT_FALSE(label.font().underline());
}

TEST(KvLabelHover, OldColorChangedWhileHoveringAppliesWhenThePointerLeaves) {
  TKvLabel label(QStringLiteral("Swatch"));
  label.setLinkType(true);
  label.setFontColor(Qt::darkGreen);
  hover(label);
  // During a hover this sets the colour to return to, not the one on show: the font stays blue
  // until the leave event brings in magenta instead of dark green.
  label.setOldColor(Qt::magenta);
  EXPECT_EQ(label.fontColor(), QColor(Qt::blue));
  leave(label);
  EXPECT_EQ(label.fontColor(), QColor(Qt::magenta));
}

// The leftmost and topmost pixel drawn in the font colour.
QPoint firstTextPixel(TKvLabel& label) {
  label.setTransparent(false);
  QPalette p = label.palette();
  p.setColor(QPalette::Window, Qt::black);
  label.setPalette(p);
  label.setFontColor(QColor(255, 0, 0));
  const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Starts one past the last column and row, so an image without matching pixels returns its own
  // size. The caller's check that x is below 80 catches that case.
  QPoint first(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Text pixels: red clearly above green and blue (the white relief is not).
      if (c.red() > 100 && c.green() < 60 && c.blue() < 60) {
        // The two minima are kept apart and may come from different pixels; together they give the
        // top left corner of the text's bounds.
        first.setX(std::min(first.x(), x));
        first.setY(std::min(first.y(), y));
      }
    }
  return first;
}

TEST(KvLabelPaint, ReliefShiftsTheTextByOnePixel) {
  // Builds a new label for each draw type with the same text, size and font, so a difference in
  // the result comes from the relief alone.
  const auto textAt = [](TDrawType type) {
    TKvLabel label(QStringLiteral("Wow"));
    label.resize(80, 30);
    QFont f = label.font();
    f.setPixelSize(16);
    label.setFont(f);
    label.setDrawType(type);
    return firstTextPixel(label);
  };
  const QPoint none = textAt(TDrawType::dtNone);
  ASSERT_LT(none.x(), 80);
  // Lowered: the text at its own place, the white shadow below right.
  EXPECT_EQ(textAt(TDrawType::dtLowered), none);
  // Raised: the text one pixel right and down, the white highlight above left.
  EXPECT_EQ(textAt(TDrawType::dtRaised), none + QPoint(1, 1));
}

TEST(KvLabelPaint, LoweredDrawsAWhiteShadowBelowRight) {
  TKvLabel label(QStringLiteral("Wow"));
  label.resize(80, 30);
  label.setTransparent(false);
  QPalette p = label.palette();
  p.setColor(QPalette::Window, Qt::black);
  label.setPalette(p);
  label.setFontColor(QColor(255, 0, 0));
  label.setDrawType(TDrawType::dtLowered);
  const QImage image = label.grab().toImage();
  bool white = false;
  for (int y = 0; y < image.height() && !white; ++y)
    for (int x = 0; x < image.width() && !white; ++x) white = image.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_TRUE(white);
  // The same label without relief must hold no pure white, which shows that the white found above
  // came from the lowered style and not from the text or background.
  label.setDrawType(TDrawType::dtNone);
  const QImage plain = label.grab().toImage();
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) ASSERT_NE(plain.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST(KvLabelProperties, VCenterTurnsWordWrapOff) {
  TKvLabel label;
  EXPECT_EQ(label.drawType(), TDrawType::dtLowered);
  EXPECT_TRUE(label.wordWrap());
  label.setVCenter(true);
  EXPECT_FALSE(label.wordWrap());
  label.setVCenter(false);
  EXPECT_TRUE(label.wordWrap());
}

}  // namespace
}  // namespace cadenzo::skinforge
