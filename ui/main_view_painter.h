// Paints the main view's top zone from a MainViewState and the skin: a
// background layer (the skin's background and display panel, made once per
// set of drawing objects) and, over it, each element whose area a paint
// covers. Owned by the main window; user-interface thread only.
//
// The window paints through a QPainter that carries its zoom, in view
// pixels: skin bitmaps are drawn without smoothing, text is rendered at the
// zoomed size.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "ui/main_view_state.h"
#include "ui/marquee.h"
#include "ui/view_fonts.h"

class QPainter;

namespace cadenzo::ui {

class Skin;

// Light grey where the view has no skin background.
inline constexpr QRgb kNoBackgroundGrey = 0xffc0c0c0;

// The view's background: the skin's background at (0, 0), clipped to the
// view, light grey where it does not reach (or when there is none); with the
// skin's "Disp" flag, the display panel in "DispColor" with a sunken edge.
// Format_RGB32, viewSize; null for an empty size.
QImage buildBackgroundLayer(const Skin& skin, QSize viewSize);

class MainViewPainter {
 public:
  MainViewPainter() = default;

  // The drawing objects for a view of viewSize with this skin: the
  // background layer and the fonts. Called at window creation, on a resize
  // and after a skin change; the marquees start over.
  void createDrawingObjects(const Skin& skin, QSize viewSize);
  // Drops the background layer; paint() does nothing until the next
  // createDrawingObjects().
  void releaseDrawingObjects();

  const QImage& backgroundLayer() const { return background_; }
  const ViewFonts& fonts() const { return fonts_; }
  QSize viewSize() const { return background_.size(); }

  // Composes the part invalid of the view (view pixels): the background
  // layer, then every element whose area intersects invalid, in this order:
  // track number, time, seek bar, info text, play options, title line, status
  // symbol, peak meter, second line. Nothing outside invalid is touched.
  // Drawing the title or second line measures its text for its marquee;
  // afterwards the window asks takeTimerRestart() of both.
  void paint(QPainter& painter, const QRect& invalid, const MainViewState& state, const Skin& skin);

  // The title timer drives the title's marquee, the second-line timer the second line's.
  Marquee& titleMarquee() { return titleMarquee_; }
  Marquee& secondLineMarquee() { return secondLineMarquee_; }

 private:
  void drawTitle(QPainter& painter, const MainViewState& state, const Skin& skin);
  void drawSecondLine(QPainter& painter, const MainViewState& state, const Skin& skin);

  QImage background_;  // view-sized, at zoom 1; null until createDrawingObjects()
  ViewFonts fonts_;
  Marquee titleMarquee_;
  Marquee secondLineMarquee_;
};

}  // namespace cadenzo::ui
