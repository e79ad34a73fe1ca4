/*
 * Checks how a text too wide for its area scrolls, first as plain arithmetic and then in drawn
 * pixels. Measuring compares the text with the area and decides whether a timer is wanted; ticks
 * then move the offset, and drawing maps the offset onto a loop made of the text and a gap. A new
 * width starts the marquee over and raises a restart flag that is cleared by reading it, so the
 * order of measure, take and tick matters in these tests. The last two tests go through the main
 * view's painter, which does the measuring as it paints.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "cadenzo/map.h"
#include "tests/ui/view_test_skin.h"
#include "ui/main_view_painter.h"
#include "ui/marquee.h"
#include "ui/view_fonts.h"

namespace cadenzo::ui {
namespace {

using namespace cadenzo::ui::test;

constexpr int kArea = 124;  // the title area on a 176-pixel-wide screen

// One timer tick. The defaults describe the ordinary case, scrolling on and nothing holding the
// text, so a vector of default steps simply scrolls.
struct Step {
  bool scrollOn = true;
  bool held = false;
};

// Ticks a marquee measured once; the offsets after each tick.
std::vector<int> offsetsAfterTicks(Marquee& marquee, int textWidth, const std::vector<Step>& steps) {
  std::vector<int> offsets;
  for (const Step& step : steps) {
    marquee.tick(step.scrollOn, step.held);
    marquee.measure(textWidth, kArea);  // the redraw a tick asks for measures again
    offsets.push_back(marquee.offset());
  }
  return offsets;
}

TEST(Marquee, WhenTheTextMoves) {
  struct Case {
    const char* name;
    int textWidth;
    std::vector<Step> steps;
    // Whether a timer is wanted follows from the widths alone: the "scrolling off" case expects
    // true although its offset never moves.
    bool timer;
    std::vector<int> offsets;
  };
  const Step on{}, off{false, false}, held{true, true};
  // Text exactly as wide as the area stays still; it has to be wider. The first tick after a start
  // only uses up the pause, and each later one moves 8 pixels, giving 0, 8, 16, 24. A held tick
  // keeps the offset, so the text goes on from 8 to 16 afterwards and does not jump.
  const std::vector<Case> cases = {
      {"narrower than the area", 100, {on, on, on, on}, false, {0, 0, 0, 0}},
      {"as wide as the area", kArea, {on, on, on}, false, {0, 0, 0}},
      {"narrow, volume shown and gone", 100, {held, held, on, on}, false, {0, 0, 0, 0}},
      {"30 wider: second tick starts", kArea + 30, {on, on, on, on}, true, {0, 8, 16, 24}},
      {"scrolling off", kArea + 30, {off, off, off}, true, {0, 0, 0}},
      {"held while the volume shows", kArea + 30, {on, on, held, held, on}, true, {0, 8, 8, 8, 16}},
      {"first tick does nothing even when held", kArea + 30, {held, on}, true, {0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Marquee marquee;
    marquee.measure(c.textWidth, kArea);
    EXPECT_EQ(marquee.loopWidth(), c.textWidth + Marquee::kGapPx);
    EXPECT_EQ(marquee.wantsTimer(), c.timer);
    EXPECT_TRUE(marquee.takeTimerRestart());
    // The first call has cleared the flag, so one start restarts the timer once.
    EXPECT_FALSE(marquee.takeTimerRestart());
    EXPECT_EQ(offsetsAfterTicks(marquee, c.textWidth, c.steps), c.offsets);
    // Every tick above was followed by a measure with the same width, and none of them may count
    // as a new start.
    EXPECT_FALSE(marquee.takeTimerRestart());
  }
}

TEST(Marquee, WrapsRoundTheLoopAndStartsOverForOtherText) {
  Marquee marquee;
  const int text = kArea + 30;  // loop of 179 pixels
  marquee.measure(text, kArea);
  ASSERT_TRUE(marquee.takeTimerRestart());
  // The first of the 24 ticks does nothing, so offsets[i] is 8 * i until the loop wraps. The loop
  // is 124 + 30 pixels of text plus the gap of 25.
  std::vector<Step> steps(24);
  const std::vector<int> offsets = offsetsAfterTicks(marquee, text, steps);
  // 22 moves of 8 pixels: 176, then 184 mod 179.
  EXPECT_EQ(offsets[22], 176);
  EXPECT_EQ(offsets[23], 5);
  EXPECT_TRUE(marquee.scrolls(true));
  EXPECT_FALSE(marquee.scrolls(false));

  marquee.measure(text, kArea);
  EXPECT_FALSE(marquee.takeTimerRestart()) << "same text: no start over";
  EXPECT_EQ(marquee.offset(), 5);

  // A different width drops the old offset of 5, and 60 pixels fit the area, so no timer is
  // wanted.
  marquee.measure(60, kArea);
  EXPECT_TRUE(marquee.takeTimerRestart());
  EXPECT_FALSE(marquee.wantsTimer());
  EXPECT_EQ(marquee.offset(), 0);
  // Two ticks are needed: the first after a start never moves anything, so only the second shows
  // that a narrow text stays put.
  EXPECT_FALSE(marquee.tick(true, false));
  EXPECT_FALSE(marquee.tick(true, false));
}

// Full blocks (U+2588) fill their advance, so the ink's columns are known.
TEST(Marquee, DrawingWrapsWithTheGap) {
  const QFont font = textFont();
  const QString text = QString(20, QChar(0x2588));
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  ASSERT_GT(textWidth, kArea);
  const int loop = textWidth + Marquee::kGapPx;
  const QRect area(10, 5, kArea, 15);
  const QColor back(0, 0, 0), ink(255, 255, 255);
  // These offsets put the wrap in different places: 8 and 40 cut into the start of the text,
  // textWidth - 20 leaves 20 pixels of it before the gap, and textWidth + 5 begins inside the gap
  // with 20 of its 25 pixels left.
  for (int offset : {8, 40, textWidth - 20, textWidth + 5}) {
    SCOPED_TRACE(offset);
    QImage image(160, 30, QImage::Format_RGB32);
    image.fill(back);
    {
      QPainter painter(&image);
      drawMarqueeText(painter, area, text, font, ink, offset, loop);
    }
    const int row = area.bottom() - QFontMetrics(font).descent() - 2;  // inside the blocks
    for (int x = 0; x < image.width(); ++x) {
      const int u = x - area.x();
      // The % operator keeps the sign of a negative number, and u is negative left of the area. At
      // x = 0 with offset 8 the sum is -2, which the added loop turns into loop - 2.
      const int strip = ((u + offset) % loop + loop) % loop;  // where the strip maps to this column
      const bool inArea = u >= 0 && u < area.width();
      const bool wantInk = inArea && strip >= 1 && strip < textWidth - 1;
      // Columns within a pixel or so of an edge between text and gap fall under neither test,
      // since antialiasing may blend them. Outside the area every column must be background.
      const bool wantGap = !inArea || (strip > textWidth + 1 && strip < loop - 1);
      if (wantInk) {
        // Blocks at fractional advances leave faint seams.
        EXPECT_TRUE(near(at(image, x, row), ink, 64)) << x;
      }
      if (wantGap) {
        EXPECT_EQ(at(image, x, row), back) << x;
      }
    }
    EXPECT_EQ(countInk(image, QRect(0, 0, 160, area.top()), back), 0);
    // area.bottom() is the last row inside, 5 + 15 - 1 = 19, so this covers rows 20 to 29.
    EXPECT_EQ(countInk(image, QRect(0, area.bottom() + 1, 160, 30 - area.bottom() - 1), back), 0);
  }
}

TEST(Marquee, PaintMeasuresTheTitleForTheWindowsTimer) {
  const Skin skin = loadTestSkin();
  MainViewPainter view;
  view.createDrawingObjects(skin, kViewSize);
  QImage image(kViewSize, QImage::Format_RGB32);
  QPainter painter(&image);
  MainViewState state;
  state.scrollTitle = true;
  state.title = QStringLiteral("Short");
  state.secondLine = QString(60, QLatin1Char('W'));
  view.paint(painter, image.rect(), state, skin);
  EXPECT_TRUE(view.titleMarquee().takeTimerRestart());
  EXPECT_FALSE(view.titleMarquee().wantsTimer());
  EXPECT_TRUE(view.secondLineMarquee().takeTimerRestart());
  EXPECT_TRUE(view.secondLineMarquee().wantsTimer());

  state.title = QString(60, QLatin1Char('W'));
  // Only the track number's rectangle is painted, so the new title is not measured yet. Its
  // restart has to wait for the paint that covers the title.
  view.paint(painter, kTrackNumberRect, state, skin);
  EXPECT_FALSE(view.titleMarquee().takeTimerRestart()) << "the title was not drawn";
  view.paint(painter, titleRect(kScreenWidth), state, skin);
  EXPECT_TRUE(view.titleMarquee().takeTimerRestart());
  EXPECT_TRUE(view.titleMarquee().wantsTimer());

  // The volume display holds the title's marquee instead of starting it over.
  state.volumeShown = true;
  view.paint(painter, titleRect(kScreenWidth), state, skin);
  EXPECT_FALSE(view.titleMarquee().takeTimerRestart());
  EXPECT_TRUE(view.titleMarquee().wantsTimer());
}

TEST(Marquee, ScrolledTitleIsDrawnShifted) {
  const Skin skin = loadTestSkin();
  const QRect area = titleRect(kScreenWidth);
  MainViewPainter view;
  view.createDrawingObjects(skin, kViewSize);
  const QFontMetrics metrics(view.fonts().text);
  MainViewState state;
  state.drawPeek = false;
  state.scrollTitle = true;
  // Just wider than the area.
  while (metrics.horizontalAdvance(state.title) <= area.width()) state.title += QChar(0x2588);
  const int textWidth = metrics.horizontalAdvance(state.title);
  QImage image(kViewSize, QImage::Format_RGB32);
  QPainter painter(&image);
  view.paint(painter, image.rect(), state, skin);
  const int row = area.bottom() - metrics.descent() - 2;
  EXPECT_EQ(at(image, area.x() + 1, row), kTitleColor);
  EXPECT_EQ(at(image, area.x() - 1, row), kBackColor);
  constexpr int kMoves = 6;
  // One tick more than the moves wanted, because the first only uses up the pause: seven ticks
  // give 6 * 8 = 48 pixels.
  for (int i = 0; i <= kMoves; ++i) view.titleMarquee().tick(true, false);
  view.paint(painter, area, state, skin);
  // The text's end has moved left, then comes the gap and the text again.
  const int end = area.x() + textWidth - kMoves * Marquee::kStepPx;
  // Makes sure that the end of the text, the whole gap and the start of the next copy all lie
  // within the area; otherwise the pixels checked below would be outside it.
  ASSERT_LT(end + Marquee::kGapPx + 2, area.right());
  EXPECT_EQ(at(image, end - 2, row), kTitleColor);
  EXPECT_EQ(at(image, end + 2, row), kBackColor);
  EXPECT_EQ(at(image, end + Marquee::kGapPx - 2, row), kBackColor);
  EXPECT_EQ(at(image, end + Marquee::kGapPx + 2, row), kTitleColor);
  EXPECT_EQ(at(image, area.x() - 1, row), kBackColor);
}

}  // namespace
}  // namespace cadenzo::ui
