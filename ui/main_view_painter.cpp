/*
 * Draws the top zone in two layers: a background image built once for a skin and size, and the
 * elements painted over it from the current state. Elements are not erased one by one; paint
 * copies back the background of the invalid area, which wipes them, and then redraws those that
 * touch it. The element functions say what to show and the geometry constants say where.
 * createDrawingObjects must run before paint can draw anything, and the two marquees keep their
 * scroll state from one paint to the next.
 */
#include "ui/main_view_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "commands/player_modes.h"
#include "ui/main_view_elements.h"
#include "ui/main_view_geometry.h"
#include "ui/skin.h"
#include "ui/text_drawing.h"

namespace cadenzo::ui {

namespace {

using skinfile::SkinColorKey;

// The text is aligned to the bottom of its box, so a taller font would reach above kInfoLineRect,
// and those rows would be left out when the line is invalidated.
static_assert(kInfoLineHeight >= kInfoFontHeight, "the info text's redraw area holds its whole line");

// The sunken edge around the display panel: shadow above and left, light
// below and right, one pixel inside the panel.
const QColor kEdgeShadow(64, 64, 64);
const QColor kEdgeLight(223, 223, 223);

void drawSunkenEdge(QPainter& painter, const QRect& rect) {
  // With a width or height of 1, the light line would fall on the shadow line.
  if (rect.width() < 2 || rect.height() < 2) return;
  painter.fillRect(rect.x(), rect.y(), rect.width(), 1, kEdgeShadow);
  painter.fillRect(rect.x(), rect.y(), 1, rect.height(), kEdgeShadow);
  // The light lines start one pixel in, which leaves the bottom-left and top-right corners to the
  // shadow.
  painter.fillRect(rect.x() + 1, rect.y() + rect.height() - 1, rect.width() - 1, 1, kEdgeLight);
  painter.fillRect(rect.x() + rect.width() - 1, rect.y() + 1, 1, rect.height() - 1, kEdgeLight);
}

void drawCell(QPainter& painter, const Skin& skin, int stripIndex, QPoint at, int cell) {
  // Without that strip in the skin the element is left out and the background shows.
  if (const ImageStrip* strip = skin.strip(stripIndex)) strip->draw(painter, at.x(), at.y(), cell);
}

void drawTrackNumber(QPainter& painter, const MainViewState& state, const Skin& skin) {
  const auto cells = trackNumberCells(state);
  for (size_t i = 0; i < cells.size(); ++i) drawCell(painter, skin, kNumberStrip, {kTrackDigitX[i], kDigitY}, cells[i]);
}

void drawTime(QPainter& painter, const MainViewState& state, const Skin& skin) {
  const auto cells = timeCells(displaySeconds(state));
  // Must run left to right: the colon's cell covers x 76 to 83 and the next digit, starting at 80,
  // has to paint over its right half.
  for (size_t i = 0; i < cells.size(); ++i) drawCell(painter, skin, kNumberStrip, {kTimeCellX[i], kDigitY}, cells[i]);
}

void drawSeekBar(QPainter& painter, const MainViewState& state, const Skin& skin) {
  const SeekBarSpans spans = seekBarSpans(state);
  auto span = [&](int begin, int end, SkinColorKey key) {
    // Cuts each span at copyWidth, which matters once the position is past marker B: with x 80 and
    // B 70, the played part ends at 70.
    end = std::min(end, spans.copyWidth);
    if (begin < end)
      painter.fillRect(kSeekBarRect.x() + begin, kSeekBarRect.y(), end - begin, kSeekBarRect.height(), skin.color(key));
  };
  span(0, spans.playedEnd, SkinColorKey::Seek);
  // Painted after the played span because it lies on top of it; the other order would hide the
  // mark.
  span(spans.markBegin, spans.markEnd, SkinColorKey::BMark);
  span(spans.backBegin, spans.backEnd, SkinColorKey::BMarkBack);
}

void drawPlayOptions(QPainter& painter, const MainViewState& state, const Skin& skin) {
  const ImageStrip* strip = skin.strip(kPlayOptionStrip);
  if (strip == nullptr) return;
  // Both repeat modes use the same place and at most one of them matches; with repeat off neither
  // draws, and the background already copied there shows.
  if (state.repeat == commands::kRepeatAll)
    strip->draw(painter, kRepeatCellPos.x(), kRepeatCellPos.y(), kRepeatAllCell);
  if (state.repeat == commands::kRepeatOne)
    strip->draw(painter, kRepeatCellPos.x(), kRepeatCellPos.y(), repeatOneCell(*strip));
  if (state.shuffle) strip->draw(painter, kShuffleCellPos.x(), kShuffleCellPos.y(), kShuffleCell);
}

void drawPeakMeter(QPainter& painter, const MainViewState& state, const Skin& skin) {
  // Nothing to erase when the meter is off, since paint has already restored the background under
  // it.
  if (!state.drawPeek) return;
  const int left = peakBarLength(state.peakLeft);
  const int right = peakBarLength(state.peakRight);
  if (left > 0)
    painter.fillRect(kPeakLeftBar.x(), kPeakLeftBar.y(), left, kPeakLeftBar.height(), skin.color(SkinColorKey::PeekL));
  if (right > 0)
    painter.fillRect(kPeakRightBar.x(), kPeakRightBar.y(), right, kPeakRightBar.height(),
                     skin.color(SkinColorKey::PeekR));
}

// A line of the title kind, scrolled as its marquee says.
void drawScrolledLine(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                      Marquee& marquee, bool scrollOn) {
  // Measured before the marquee is asked anything, so that its answers fit this text, font and
  // width.
  marquee.measure(QFontMetrics(font).horizontalAdvance(text), area.width());
  if (marquee.scrolls(scrollOn))
    drawMarqueeText(painter, area, text, font, color, marquee.offset(), marquee.loopWidth());
  else
    drawBottomLine(painter, area, text, font, color);
}

}  // namespace

QImage buildBackgroundLayer(const Skin& skin, QSize viewSize) {
  if (viewSize.isEmpty()) return {};
  QImage layer(viewSize, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and a skin background smaller than the view leaves part
  // of them uncovered.
  layer.fill(kNoBackgroundGrey);
  QPainter painter(&layer);
  if (!skin.background().isNull()) painter.drawImage(0, 0, skin.background());
  if (skin.displayPanel()) {
    // displayPanelRect expects the screen's height, but the view's height already lacks the menu
    // and the title strip. Adding the strip back and passing menu height 0 gives the same panel:
    // for a screen 320 high with a menu of 26, the view is 281, and 281 + 13 equals 320 - 26.
    const QRect panel = displayPanelRect(viewSize.width(), viewSize.height() + kWindowTitleStripHeight, 0);
    painter.fillRect(panel, skin.color(SkinColorKey::Disp));
    drawSunkenEdge(painter, panel);
  }
  return layer;
}

void MainViewPainter::createDrawingObjects(const Skin& skin, QSize viewSize) {
  // This image also fixes the view size that paint and the title lines work with.
  background_ = buildBackgroundLayer(skin, viewSize);
  fonts_ = ViewFonts();
  titleMarquee_.reset();
  secondLineMarquee_.reset();
}

// The null image is what paint tests; fonts and marquees stay until the next createDrawingObjects.
void MainViewPainter::releaseDrawingObjects() { background_ = QImage(); }

void MainViewPainter::paint(QPainter& painter, const QRect& invalid, const MainViewState& state, const Skin& skin) {
  const QRect area = invalid & background_.rect();
  if (background_.isNull() || area.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Elements are drawn whole even when only part of them is invalid. Without the clip they would
  // paint over pixels whose background was not restored, and smoothed text drawn twice grows
  // heavier. Intersecting keeps a clip the caller has already set.
  painter.setClipRect(area, Qt::IntersectClip);
  painter.drawImage(area, background_, area);

  const int width = background_.width();
  if (area.intersects(kTrackNumberRect)) drawTrackNumber(painter, state, skin);
  if (area.intersects(kTimeRect)) drawTime(painter, state, skin);
  if (area.intersects(kSeekBarRect)) drawSeekBar(painter, state, skin);
  // Tested against the whole line but drawn in kInfoRect, because the text rises two rows above
  // that box.
  if (area.intersects(kInfoLineRect))
    drawBottomLine(painter, kInfoRect, infoText(state), fonts_.info, skin.color(SkinColorKey::Info));
  if (area.intersects(kPlayOptionsRect)) drawPlayOptions(painter, state, skin);
  if (area.intersects(titleRect(width))) drawTitle(painter, state, skin);
  if (area.intersects(kStatusRect)) drawCell(painter, skin, kStatusStrip, kStatusCellPos, statusCell(state));
  if (area.intersects(kPeakRect)) drawPeakMeter(painter, state, skin);
  if (area.intersects(secondLineRect(width))) drawSecondLine(painter, state, skin);
  painter.restore();
}

void MainViewPainter::drawTitle(QPainter& painter, const MainViewState& state, const Skin& skin) {
  const QRect area = titleRect(background_.width());
  const QColor color = skin.color(SkinColorKey::Title);
  // The marquee follows the title (or the failure shown in its place)
  // alone, so the volume display holds it where it was rather than starting
  // it over.
  const QString& text = titleLineText(state);
  if (!state.volumeShown) {
    drawScrolledLine(painter, area, text, fonts_.text, color, titleMarquee_, state.scrollTitle);
    return;
  }
  // Measures the hidden title, not the volume text, whose different width would disturb the
  // title's scrolling.
  titleMarquee_.measure(QFontMetrics(fonts_.text).horizontalAdvance(text), area.width());
  drawBottomLine(painter, area, volumeText(state.volumePercent), fonts_.text, color);
  const int bar = volumeBarLength(state.volumePercent);
  if (bar > 0) {
    const int top = bottomLineTop(area, fonts_.text) + 1;
    // The intersection shortens the bar on a narrow view: at width 150 the area ends before x 136,
    // so a 50 pixel bar from 108 keeps 28.
    const QRect barRect = QRect(kVolumeBarX, top, bar, area.y() + area.height() - top) & area;
    painter.fillRect(barRect, color);
  }
}

void MainViewPainter::drawSecondLine(QPainter& painter, const MainViewState& state, const Skin& skin) {
  // An empty text goes through as well, so the marquee learns that the line has been cleared.
  drawScrolledLine(painter, secondLineRect(background_.width()), secondLineText(state), fonts_.text,
                   skin.color(SkinColorKey::Title), secondLineMarquee_, state.scrollTitle);
}

}  // namespace cadenzo::ui
