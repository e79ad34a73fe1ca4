// The fonts of the main view, sized in view pixels so that they scale with
// the window's zoom like everything else. Made once per set of drawing
// objects; user-interface thread only (they need the application's font
// database).
#pragma once

#include <QFont>

namespace cadenzo::ui {

inline constexpr int kInfoFontHeight = 11;  // line height, not the em size
// The lyrics face has smaller glyphs for its size than the system sans faces;
// these sizes give both about the same x-height.
inline constexpr int kTextFontPixelSize = 11;
inline constexpr int kLyricsFontPixelSize = 12;

// Bit rate and channel text: "Tahoma" where it is installed, else a plain
// sans face, at the largest size whose line is at most kInfoFontHeight.
QFont infoFont();
// Title, second line and volume text: the system font's face at the view's
// text size, with a CJK face behind it for titles in Chinese, Japanese or
// Korean.
QFont textFont();
// Lyrics panes: a face that covers CJK first, since lyrics are often Chinese,
// Japanese or Korean, then plain sans faces.
QFont lyricsFont();

struct ViewFonts {
  QFont info = infoFont();
  QFont text = textFont();
  QFont lyrics = lyricsFont();
};

}  // namespace cadenzo::ui
