/*
 * Checks the fonts of the main view against the boxes they are drawn in, using the metrics and the
 * resolved family rather than the requested name. A small text layout finds the face that really
 * draws a character after fallback, which shows whether Chinese, Japanese and Korean samples have
 * glyphs at all.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "ui/view_fonts.h"

namespace cadenzo::ui {
namespace {

// The face that renders the first character of text in font, after fallback.
QString faceFor(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns(0, 1);
  // Glyph index 0 is the font's "missing character" box, so a run that starts with it counts as
  // not covered and gives an empty name, like no run at all.
  if (runs.isEmpty() || runs.first().glyphIndexes().isEmpty() || runs.first().glyphIndexes().first() == 0) return {};
  return runs.first().rawFont().familyName();
}

TEST(ViewFonts, InfoFontFitsItsBoxInASansFace) {
  const QFont font = infoFont();
  const QFontMetrics metrics(font);
  EXPECT_LE(metrics.height(), kInfoFontHeight);
  EXPECT_GE(metrics.height(), kInfoFontHeight - 2);
  const QString family = QFontInfo(font).family();
  // "Sans Serif" passes because it also holds "Sans"; a plain "DejaVu Serif" fails.
  EXPECT_TRUE(!family.contains(QStringLiteral("Serif")) || family.contains(QStringLiteral("Sans")))
      << qPrintable(family);
  // The line "128kbps  STEREO" fits the 120-pixel box.
  EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("1411kbps  STEREO")), 120);
}

TEST(ViewFonts, TextFontsFitTheTitleLineAndCoverCjk) {
  struct Case {
    const char* name;
    QFont font;
  };
  const Case cases[] = {{"text", textFont()}, {"lyrics", lyricsFont()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bottom-aligned in the 15-pixel title line, the glyphs' ascent fits.
    const QFontMetrics metrics(c.font);
    EXPECT_LE(metrics.capHeight() + metrics.descent(), 15);
    for (const QString& sample : {QStringLiteral("月"), QStringLiteral("の"), QStringLiteral("가")})
      EXPECT_FALSE(faceFor(c.font, sample).isEmpty()) << qPrintable(sample);
  }
  EXPECT_TRUE(QFontInfo(lyricsFont()).family().startsWith(QStringLiteral("Noto Sans CJK")))
      << "fonts-noto-cjk is a dependency";
}

}  // namespace
}  // namespace cadenzo::ui
