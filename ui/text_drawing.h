// Text in the two layouts the main view uses: one line bottom-aligned in an
// area (title, second line, info text), and text wrapped to a width (lyrics
// panes). Drawn through the caller's painter, so under the window's zoom the
// glyphs are rendered at the zoomed size, never scaled up from a bitmap.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

namespace cadenzo::ui {

// One line, left-aligned and bottom-aligned in area and clipped to
// bottomLineBox(), the text starting xShift pixels right of the area's left
// edge (negative: cut off at the left). Transparent: only the glyphs are
// painted.
void drawBottomLine(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                    int xShift = 0);

// The top of a line drawn by drawBottomLine in area: the area's bottom minus
// the font's line height.
int bottomLineTop(const QRect& area, const QFont& font);
// Where drawBottomLine may paint: the area, reaching up to the line's top
// when the font's line is taller than the area, so no glyph loses its top.
QRect bottomLineBox(const QRect& area, const QFont& font);

// Horizontal placement of wrapped lines; the values of "LyricsAlign".
enum class TextAlign : int { Left = 0, Centre = 1, Right = 2 };
// "LyricsAlign": 1 centre, 2 right, anything else left.
TextAlign textAlignFromSetting(int32_t lyricsAlign);

// Text broken into lines of at most width pixels: at word boundaries, between
// CJK characters, and inside a word only when the word alone is wider than
// the width. Line feeds start new lines. A line is the font's line height,
// or taller where a fallback font's glyphs need more.
// The height of the wrapped text in pixels; 0 for an empty text.
int wrappedTextHeight(const QString& text, const QFont& font, int width);

// A part of a text drawn in a colour of its own: characters (UTF-16 units)
// from start, length of them.
struct ColorRun {
  int start = 0;
  int length = 0;
  QColor color;
};

// Draws the wrapped text from the top of rect (its width is the wrap width;
// its height does not limit the drawing, the painter's clip does), in color
// but for the runs. The runs only recolour: the text is laid out and shaped
// as one, so a run boundary inside a word moves no glyph.
void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                     TextAlign align, const std::vector<ColorRun>& runs = {});

}  // namespace cadenzo::ui
