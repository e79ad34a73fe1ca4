#include "ui/view_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace cadenzo::ui {

namespace {

const QStringList kSansFallbacks = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")};
const QStringList kCjkFaces = {QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Noto Sans CJK TC"),
                               QStringLiteral("Noto Sans CJK JP"),    QStringLiteral("Noto Sans CJK KR"),
                               QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};

QFont withPixelSize(const QStringList& families, int pixelSize) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QFont infoFont() {
  const QString tahoma = QStringLiteral("Tahoma");
  // Font matching hands out some face for any name; only a real Tahoma is
  // kept, so that the stand-in is a known sans face rather than whatever the
  // matcher picks (which may be a serif).
  const QStringList families =
      QFontInfo(withPixelSize({tahoma}, kInfoFontHeight)).family().compare(tahoma, Qt::CaseInsensitive) == 0
          ? QStringList{tahoma}
          : kSansFallbacks;
  // The height is the line's (ascent plus descent), as the phone's font
  // height means, so the text fits the info box however large the face's
  // glyphs are for their size.
  for (int size = kInfoFontHeight; size > 1; --size) {
    QFont font = withPixelSize(families, size);
    if (QFontMetrics(font).height() <= kInfoFontHeight) return font;
  }
  return withPixelSize(families, kInfoFontHeight);
}

QFont textFont() {
  QStringList families{QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
  families += kSansFallbacks;
  families += kCjkFaces;
  return withPixelSize(families, kTextFontPixelSize);
}

QFont lyricsFont() {
  QStringList families = kCjkFaces;
  families += kSansFallbacks;
  return withPixelSize(families, kLyricsFontPixelSize);
}

}  // namespace cadenzo::ui
