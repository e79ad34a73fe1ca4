/*
 * Draws single lines straight through the painter and wrapped text through a QTextLayout.
 * Measuring and drawing wrapped text share forLayout() and layOut(), so the measured height
 * matches what is painted for the same text, font and width. The single-line functions share
 * bottomLineTop(), which keeps the clip box in step with the line's position. Painter state is
 * saved and restored around each drawing.
 */
#include "ui/text_drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include "commands/player_modes.h"

namespace cadenzo::ui {

namespace {

Qt::Alignment toQt(TextAlign align) {
  switch (align) {
    case TextAlign::Centre: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
  }
  return Qt::AlignLeft;
}

// Each control character becomes one space, so a CR LF pair leaves two.
QString asOneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// Lays the text out in layout at the given width; returns the height.
int layOut(QTextLayout& layout, const QFont& font, int width, TextAlign align) {
  QTextOption option(toQt(align));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const int fontLineHeight = QFontMetrics(font).height();
  int y = 0;
  layout.beginLayout();
  // createLine() returns an invalid line once the text is used up, which ends the loop.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(width, 0));
    line.setPosition(QPointF(0, y));
    // Rounding up keeps lines on whole pixels without overlap: with a font height of 14, a line of
    // 16.2 advances y by 17.
    y += std::max(fontLineHeight, qCeil(line.height()));
  }
  layout.endLayout();
  return y;
}

// QTextLayout breaks lines at the Unicode line separator, not at a line feed.
QString forLayout(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('\r'));
  out.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return out;
}

}  // namespace

void drawBottomLine(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                    int xShift) {
  if (text.isEmpty() || area.isEmpty()) return;
  painter.save();
  // Intersecting keeps the caller's own clip in force.
  painter.setClipRect(bottomLineBox(area, font), Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(color);
  // With y 10, height 20 and descent 3 the baseline is 27, so descenders end at the area's bottom
  // edge, 30.
  const int baseline = area.y() + area.height() - QFontMetrics(font).descent();
  painter.drawText(QPoint(area.x() + xShift, baseline), asOneLine(text));
  painter.restore();
}

int bottomLineTop(const QRect& area, const QFont& font) {
  return area.y() + area.height() - QFontMetrics(font).height();
}

// For an area at y 10 of height 8 and a font height of 14, the top moves up to 4 and the box
// becomes 14 high; the bottom stays at 18.
QRect bottomLineBox(const QRect& area, const QFont& font) {
  const int top = std::min(area.y(), bottomLineTop(area, font));
  return QRect(area.x(), top, area.width(), area.y() + area.height() - top);
}

TextAlign textAlignFromSetting(int32_t lyricsAlign) {
  switch (lyricsAlign) {
    case commands::kAlignCentre: return TextAlign::Centre;
    case commands::kAlignRight: return TextAlign::Right;
    default: return TextAlign::Left;
  }
}

int wrappedTextHeight(const QString& text, const QFont& font, int width) {
  if (text.isEmpty()) return 0;
  QTextLayout layout(forLayout(text), font);
  // Alignment moves lines only sideways, so Left gives the height for the other alignments too.
  return layOut(layout, font, width, TextAlign::Left);
}

void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                     TextAlign align, const std::vector<ColorRun>& runs) {
  if (text.isEmpty()) return;
  QTextLayout layout(forLayout(text), font);
  layOut(layout, font, rect.width(), align);
  // Drawn as selections: each is the same layout painted again, clipped to
  // its characters, over text left out there.
  QList<QTextLayout::FormatRange> selections;
  for (const ColorRun& run : runs) {
    QTextLayout::FormatRange range;
    range.start = run.start;
    range.length = run.length;
    // Only the foreground is set; the font stays that of the layout.
    range.format.setForeground(run.color);
    selections.append(range);
  }
  painter.save();
  painter.setPen(color);
  layout.draw(&painter, rect.topLeft(), selections);
  painter.restore();
}

}  // namespace cadenzo::ui
