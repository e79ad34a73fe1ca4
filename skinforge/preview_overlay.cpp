/*
 * Draws a sample of the player's display straight into the given image: symbols from the three
 * cell lists first, then solid bars in the overlay's colours. Positions are fixed pixels, and a
 * cell index that a list doesn't have draws nothing.
 */
#include "skinforge/preview_overlay.h"

#include <QPainter>
#include <QRect>
#include <utility>

namespace cadenzo::skinforge {
namespace {

// A rectangle given by its edges, the right and bottom ones outside it.
QRect edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

void paintPreviewOverlay(QImage& picture, const ImageList& status, const ImageList& number, const ImageList& repeat,
                         const PreviewOverlay& overlay) {
  // A painter can't begin on a null image.
  if (picture.isNull()) return;
  QPainter painter(&picture);
  status.draw(painter, 5, 6, overlay.statusIndex);

  // Track number 567, then the time 12:49 with the colon cell 10.
  constexpr std::pair<int, int> kDigits[] = {{30, 5}, {38, 6}, {46, 7}, {60, 1}, {68, 2}, {76, 10}, {80, 4}, {88, 9}};
  // Digits are 8 pixels apart, but the one after the colon follows by 4 (76 to 80).
  for (const auto& [x, cell] : kDigits) number.draw(painter, x, 8, cell);

  // Repeat all wins if both flags are set; shuffle has its own place 8 pixels lower.
  if (overlay.repeatAll) {
    repeat.draw(painter, 106, 8, kRepeatAllImage);
  } else if (overlay.repeatOne) {
    repeat.draw(painter, 106, 8, kRepeatOneImage);
  }
  if (overlay.shuffle) repeat.draw(painter, 106, 16, kShuffleImage);

  painter.fillRect(edges(118, 10, 148, 12), overlay.peekAbove);
  painter.fillRect(edges(118, 13, 158, 15), overlay.peekBelow);
  painter.fillRect(edges(31, 38, 143, 41), overlay.seek);
  // The order matters: the mark covers x 51 to 101 of the seek bar, then the highlight covers 51
  // to 81, leaving 20 pixels of mark visible.
  painter.fillRect(edges(51, 38, 101, 41), overlay.mark);
  painter.fillRect(edges(51, 38, 81, 41), overlay.highlightMark);
}

}  // namespace cadenzo::skinforge
