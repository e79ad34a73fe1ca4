// What the skin builder paints over its preview picture: the symbols and the
// filled bars of the player's top zone, at the player's pixel places.
#pragma once

#include <QColor>
#include <QImage>

#include "skinforge/image_list.h"

namespace cadenzo::skinforge {

struct PreviewOverlay {
  int statusIndex = 0;  // the status cell shown
  bool repeatAll = false;
  bool repeatOne = false;
  bool shuffle = false;
  QColor peekAbove, peekBelow, seek, mark, highlightMark;
};

// Cells of the repeat list: repeat all, shuffle, repeat one.
inline constexpr int kRepeatAllImage = 0;
inline constexpr int kShuffleImage = 1;
inline constexpr int kRepeatOneImage = 2;

// Paints into picture itself, in this order: the status cell at (5, 6); the
// track number 567 and the time 12:49 from the number cells; the repeat and
// shuffle symbols; the two peak bars, the seek bar and the two repeat marks.
// Nothing is cleared first, so a symbol painted earlier stays where nothing
// covers it.
void paintPreviewOverlay(QImage& picture, const ImageList& status, const ImageList& number, const ImageList& repeat,
                         const PreviewOverlay& overlay);

}  // namespace cadenzo::skinforge
